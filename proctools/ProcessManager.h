#pragma once
// The Process Manager page's logic: the list ProList of the running
// processes (name, identifier, size of the program's image, the verdict of
// the process table), the list ModuleList of the modules the selected
// process had loaded at the latest refresh (each judged "Windows System
// File" by IsWindowsSystemFile, with its signature's verdict where one is
// known), and the page's operations. With the signer column's option, the
// processes and modules whose file Microsoft signed are left out.
//
// Every process of the system's snapshot is listed but the kernel's (the
// idle and the system process). One this program may not open (a service's,
// another user's or an elevated program's, when it does not run as
// administrator; a protected one even when it does) keeps the snapshot's
// name and identifier, and its size and modules read "Access denied"; every
// operation on it tells why it cannot be done.
//
// Every operation acts on the selected row's own process and file. A process
// is ended only while it is still the one listed: it is opened once, its
// start and program file are checked on that handle against the listing's
// (an identifier is reused once its process ends, and another copy of the
// program has the same file), and it is ended through that handle. A process
// whose end stops Windows (marked critical, or one of Windows' own programs
// in the system folder) is never ended. "Kill Process" asks first; "Delete
// File" refuses a file of Windows (a system file or one in the Windows
// folder), asks, ends that process and moves its program file into the
// quarantine. Whatever could not be done is told.
#include <cstdint>
#include <string>
#include <vector>

#include "common/ListSort.h"
#include "common/Prompter.h"
#include "pagekit/OutsideLinks.h"
#include "pagekit/Quarantine.h"
#include "pagekit/SignerColumn.h"
#include "pagekit/UOperateProcess.h"
#include "platform/Platform.h"
#include "platform/Processes.h"
#include "signatures/SignatureTables.h"

namespace tw {

inline constexpr char kProcessManagerTitle[] = "Process Manager";
inline constexpr char kRemoveFileTitle[] = "Remove File";
inline constexpr char kRemoveFileQuestion[] = "Are you sure to remove this file?";
inline constexpr char kKillProcessTitle[] = "Kill Process";
inline constexpr char kKillProcessQuestion[] = "Are you sure to kill this process?";
// What a process that refused to be opened shows where its details would be.
inline constexpr char kAccessDenied[] = "Access denied";
inline constexpr char kProcessDictionaryCaption[] = "Process Dictionary";
inline constexpr char kProcessDictionaryPrompt[] =
    "\"Process Dictionary\" is used to identify the running program.Just input the filename,you will know what is "
    "running in your computer including general program,spyware,adware and virus.\r\n(eg \"smss.exe\","
    "\"winamp.exe\")";

// What the process table says of a program, for the marker beside the text.
enum class TProcessVerdict {
  None,     // a text without a known category
  Unknown,  // "(Unknown)"
  Threat,   // "(Virus/Trojan/Worm) " and "(Spyware/Adware) "
  Trusted,  // "(System Process) " and "(General Software) "
};

TProcessVerdict VerdictOf(std::string_view analysis);

struct TProcessRow {
  // The program's file name: its first module's, else the snapshot's.
  std::string Name;
  uint32_t ProcessId = 0;
  std::string ProcessIdText;
  std::string Size;  // the program's image in KB: "1234 KB"; kAccessDenied when not readable
  std::string Analysis;
  TProcessVerdict Verdict = TProcessVerdict::None;
  // False when the process refused to be opened: nothing below is known.
  bool Readable = true;
  // The modules at the latest refresh, the program first.
  std::vector<ModuleEntry> Modules;
  // The program file: the first module's path, else (a process of the other
  // width lists none to a 32-bit program) the path the system gives for it;
  // "" when unknown.
  std::string Program;
  std::string File;  // Program as a file's path, for its signature
  // What the listing saw of the process, to end it only while it is that one.
  ProcessIdentity Listed;
};

struct TModuleRow {
  std::string Path;
  std::string Size;     // "12 KB"
  std::string Address;  // the entry point in upper-case hexadecimal, eight digits at least
  std::string Analysis;
  std::string File;  // Path as a file's path, for its signature
  bool SystemFile = false;
  TProcessVerdict Verdict = TProcessVerdict::None;  // the process's, for a module that is not a system file
};

// "N KB": bytes divided by 1024, rounded down.
std::string KilobyteText(uint64_t bytes);
// Upper-case hexadecimal, at least eight digits: a 64-bit address in full.
std::string AddressText(uint64_t address);

class TProcessManager {
 public:
  // With `signers`, a file's signature decides whether it belongs to Windows
  // (the lists take the verdicts known, "Delete File" verifies).
  TProcessManager(Platform& platform, Processes& processes, TQuarantine& quarantine, const SignatureTable& processDb,
                  Prompter& prompter, const LinkSettings& links, TSignerColumn* signers = nullptr);

  std::vector<TProcessRow> ProList;
  std::vector<TModuleRow> ModuleList;
  int Selected = -1;
  // The items that need a selected row: "&Terminate Process", "Kill
  // Process", "Delete File", "File Property", "&Open Directory".
  bool MenuEnabled = false;

  // Rebuilds the process list; the selection stays on its process, whose
  // modules are shown again (the module list is emptied when it has gone).
  void Refresh3Click();
  // A click into the process list: the menu state, then the modules.
  void ProListClick();
  void PMProcessPopup();
  void ShowProcessModules();
  // The processes' program files.
  std::vector<std::string> SignerFiles() const;
  // The verdicts known now taken in: the modules judged again, the rows
  // the option hides taken out of both lists (true when a process went).
  bool TakeVerdicts();
  // "&Terminate Process" and "Kill Process": asks, ends the selected
  // process, then rebuilds the list. True when it was ended.
  bool erminate1Click();
  // Asks, ends the selected process and moves its program file into the
  // quarantine; rebuilds the list either way. True when the file was moved.
  bool DeleteFile2Click();
  void FilePoperty1Click();
  void OpenFolder2Click();
  // "Process Online Search" and F3: asks for a program name and opens its
  // page on the look-up site, the name escaped for the address.
  void Dictionary1Click();
  void ProListColumnClick(TListSortState& state, int column, const TextCollation& collation);
  void ModuleListColumnClick(TListSortState& state, int column, const TextCollation& collation);

 private:
  const TProcessRow* SelectedRow() const;
  // The program file of a process as a row keeps it (see TProcessRow::Program).
  static std::string ProgramOf(const ProcessModules& modules);
  // "spy.exe (ID 8)", or "with the ID 8" for a nameless row.
  static std::string Named(const TProcessRow& row);
  // Tells, for an operation on a row that refused to be opened, why it
  // cannot be done and that `nothingDone` ("nothing was ended.").
  void TellNotReadable(const TProcessRow& row, const std::string& nothingDone,
                       const std::string& caption = kProcessManagerTitle);
  // The row's process, opened to be ended; told, with `nothingDone`, when it
  // may not be ended (TListedProcess::State is then not Listed).
  TListedProcess OpenToEnd(const TProcessRow& row, const std::string& nothingDone, const std::string& caption);
  // Asks `question`; ends the opened process when the answer is yes. True
  // when it was ended; told when it stayed.
  bool AskAndEnd(TListedProcess& process, const TProcessRow& row, const char* question, const char* caption);
  // The selected row, for an operation on its program file; nullptr (told
  // when a row is selected) when that file is not known.
  const TProcessRow* KnownFileRow();
  // A module's path as a file the shell and the file system take.
  std::string FileOf(const std::string& modulePath);
  void Tell(const std::string& text, const std::string& caption = kProcessManagerTitle);

  Platform& platform_;
  Processes& processes_;
  TQuarantine& quarantine_;
  const SignatureTable& processDb_;
  Prompter& prompter_;
  const LinkSettings& links_;
  TSignerColumn* signers_;
  // Whether the debug privilege was granted at the latest refresh: then this
  // program runs as administrator, and a process that refuses it is protected.
  bool administrator_ = false;
};

}  // namespace tw
