#pragma once
// Registry export files: the text that the Registry Editor writes and that it
// and "reg import" read back. The writer produces what a version 5.00 export
// holds (UTF-16LE with a byte order mark, CR LF line ends); the reader takes
// version 5.00 files in UTF-16LE, UTF-8 or the program's own code page, and
// the older REGEDIT4 files.
//
// How each value is written, so that reading it back gives the same type and
// the same bytes:
//   @=...                the default value (the value named "")
//   "name"="text"        REG_SZ holding one text ending in its only NUL,
//                        with no line break in it; "\" and a double quote are
//                        written "\\" and "\"" (in value names too)
//   dword:0000abcd       REG_DWORD of exactly four bytes
//   hex:01,02            REG_BINARY
//   "name"=-             no value: the fix made one where there was none,
//                        so merging the file takes it away again
//   hex(N):...           every other type and every value the forms above
//                        cannot carry (N in hexadecimal: hex(2) expandable
//                        text, hex(7) multi-text, hex(b) QWORD, hex(0) none;
//                        hex(1) a REG_SZ without its NUL or with a line
//                        break). In version 5.00 the bytes of the text types
//                        1, 2 and 7 are their UTF-16LE form, in REGEDIT4
//                        the program's own bytes.
// Long hex lines are cut after a comma with a "\" and go on on the next line
// after two blanks, no line wider than the Registry Editor makes it.
//
// Text inside the program is UTF-8; names and texts that are not cannot be
// written and are refused.
//
// A name holding a line break or a NUL (which the registry allows) has no
// form in an export file: the Registry Editor's files have no escape for
// them. Such keys are written in the program's own form instead
// (RegFileForm::Own): the same lines under the header kOwnRegFileHeader, with
// "%" and every character below 32 in key and value names written as "%" and
// two hex digits ("%0A", "%00", "%25"). The reader takes both forms; the
// Registry Editor and "reg import" refuse the own form for its header, so
// such a file can never be merged with its names cut.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

namespace tw {

inline constexpr char kRegFileHeader5[] = "Windows Registry Editor Version 5.00";
inline constexpr char kRegFileHeader4[] = "REGEDIT4";
inline constexpr char kOwnRegFileHeader[] = "Tidewall Registry Backup 1";

enum class RegFileForm { Export, Own };

// A file that cannot be read (the message gives the line and what is wrong
// there) or a key that cannot be written as one.
class RegFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TRegFileValue {
  std::string name;  // "" for the default value
  RegValue value;
  // The value was not there: written "name"=-, which an import (and a
  // restore) deletes. `value` is then empty.
  bool deleted = false;
};

// One section: a key below a root, with the values it sets. A section names
// a key below the root ("Software\Vendor"), never a root alone.
struct TRegFileKey {
  RegRoot root = RegRoot::CurrentUser;
  std::string path;
  std::vector<TRegFileValue> values;
};

// Whether an export file can carry every name of the keys: no key or value
// name holds a line break or a NUL.
bool ExportFileCarriesNames(const std::vector<TRegFileKey>& keys);

// The whole file as the Registry Editor writes it: header, a blank line,
// then each section followed by a blank line (in the own form, with its
// header and its names written as above).
std::string WriteRegFile(const std::vector<TRegFileKey>& keys, RegFileForm form = RegFileForm::Export);

// The sections of a file, in file order (a key named twice gives two
// sections; a value named twice in a section is kept twice, and the last
// one is what an import leaves). Refuses a file that deletes a key
// ("[-...]"): undoing a fix only ever takes away single values the fix made.
std::vector<TRegFileKey> ReadRegFile(std::string_view bytes);

}  // namespace tw
