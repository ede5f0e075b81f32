#pragma once
// The hijack scan's rows of the hosts file (routines/HostsFile.h): a line
// that sends a well-known host (a search engine, Windows Update, a security
// vendor) or a site of the signature tables' site table elsewhere, and a
// line that blocks the updates of Windows or of a security program. A line
// blocking any other host (an advertiser's) is the user's protection, not a
// hijack. The repair comments the line out, after saving the file in the
// backups; the file is the machine's, so a program not run as administrator
// is refused and told.
#include <string>
#include <string_view>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/HijackList.h"
#include "signatures/SignatureSet.h"

namespace tw {

inline constexpr char kHostsRedirectHijack[] = "Hosts File Redirect";
inline constexpr char kHostsBlockHijack[] = "Hosts File Block";
inline constexpr int kHostsHijackImage = 20;

// What a hosts line mapping `name` to `address` is: a hijack code (nullptr
// for none) and why, in words ("a search engine", "listed site X").
struct THostsVerdict {
  const char* Code = nullptr;
  std::string Why;
};
THostsVerdict JudgeHostsName(std::string_view address, std::string_view name, const SignatureTable& sites);

// One line worth a row, per hijack code.
struct THostsFinding {
  const char* Code = nullptr;
  size_t Line = 0;
  std::string Text;                // the line as the scan read it
  std::string Address;
  std::vector<std::string> Names;  // those of the line the row is about
  std::string Why;
};
std::vector<THostsFinding> FindHostsHijacks(std::string_view bytes, const SignatureTable& sites);
// The row's item: "C:\...\hosts line 3: 6.6.6.6 www.example.com (why)".
std::string HostsFindingItem(const std::string& file, const THostsFinding& finding);

class THostsHijacks {
 public:
  explicit THostsHijacks(TAppContext& context) : context_(context) {}

  // Reads the file and appends its rows; a row's Index is its place among
  // them. A file that is missing adds nothing; one larger than
  // kHostsFileLimit, or that cannot be read, throws the reason.
  void AddRows(THijackList& list);
  // Whether the row is one of these, from the last AddRows.
  bool Repairs(const THijackRow& row) const;
  // Asks, then comments out the row's names on lines that still read as
  // the scan found them, after saving the file in the backups. True when
  // done, or when no such line is left; every outcome is told, in boxes
  // titled `page`.
  bool Repair(const THijackRow& row, const std::string& page);

 private:
  TAppContext& context_;
  std::string file_;
  std::vector<THostsFinding> found_;
};

}  // namespace tw
