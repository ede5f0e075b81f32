#include "systools/FileAssociations.h"

#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/CommandPath.h"
#include "routines/OpenDirectory.h"
#include "routines/ShellRoutines.h"

namespace tw {

namespace {

constexpr char kCommandTail[] = "\\shell\\open\\command";
constexpr char kOpenFilter[] = "Application(*.exe;*.dll)|*.exe;*.dll";

// The check groups: which texts count as the default.
enum class Check { Regedit, Program, Notepad, Help, HelpViewer, Own };

Check CheckOf(int index) {
  switch (index) {
    case 0: return Check::Regedit;
    case 7:
    case 8: return Check::Notepad;
    case 9: return Check::Help;
    case 10: return Check::HelpViewer;
    default: return index <= 10 ? Check::Program : Check::Own;
  }
}

// Whether the upper-cased command runs the system's own `program` on the
// file: the program by its name, or in the Windows or system folder (by
// path or through %SYSTEMROOT%), quoted or not, followed by %1 quoted or not.
// Present-day systems spell their defaults so.
bool RunsSystemProgram(const std::string& c, const std::string& program, const std::string& windowsDir) {
  std::string path, arguments;
  if (!c.empty() && c.front() == '"') {
    const size_t close = c.find('"', 1);
    if (close == std::string::npos) return false;
    path = c.substr(1, close - 1);
    arguments = c.substr(close + 1);
  } else {
    const size_t blank = c.find(' ');
    path = c.substr(0, blank);
    arguments = blank == std::string::npos ? "" : c.substr(blank);
  }
  arguments = TrimAtOrBelow(arguments, ' ');
  if (arguments != "%1" && arguments != "\"%1\"") return false;
  const std::string windows = AsciiUpper(windowsDir);
  for (const std::string& folder : {std::string(), windows + "\\", windows + "\\SYSTEM32\\",
                                    std::string("%SYSTEMROOT%\\"), std::string("%SYSTEMROOT%\\SYSTEM32\\"),
                                    std::string("%WINDIR%\\"), std::string("%WINDIR%\\SYSTEM32\\")})
    if (path == folder + program) return true;
  return false;
}

bool IsDefault(Check check, const std::string& command, const std::string& defaultCommand,
               const std::string& windowsDir) {
  // Windows treats commands without regard to letter case, and the help
  // viewer's default holds the Windows folder as the system spells it.
  const std::string c = AsciiUpper(command);
  if (c == AsciiUpper(defaultCommand)) return true;
  switch (check) {
    case Check::Regedit: return RunsSystemProgram(c, "REGEDIT.EXE", windowsDir);
    case Check::Program: return false;
    case Check::Notepad: return RunsSystemProgram(c, "NOTEPAD.EXE", windowsDir);
    case Check::Help: return RunsSystemProgram(c, "WINHLP32.EXE", windowsDir);
    case Check::HelpViewer: return RunsSystemProgram(c, "HH.EXE", windowsDir);
    case Check::Own: return false;
  }
  return false;
}

// The class key: the command key without "\shell\open\command" (any case).
std::string ClassKeyOf(const std::string& commandKey) {
  const size_t tail = sizeof kCommandTail - 1;
  return commandKey.size() > tail ? commandKey.substr(0, commandKey.size() - tail) : commandKey;
}

enum class Read { Ok, Missing, Unreadable };

// The key's default value, without creating anything.
Read ReadDefault(Registry& registry, const std::string& path, std::string& text) {
  text.clear();
  OpenedKey key = registry.OpenKey(RegRoot::ClassesRoot, path, RegAccess::Read);
  if (!key) return key.status == RegStatus::Missing ? Read::Missing : Read::Unreadable;
  try {
    if (!key->ValueExists("")) return Read::Missing;
    text = key->ReadString("");
    return Read::Ok;
  } catch (const RegistryError&) {
    return Read::Unreadable;
  }
}

}  // namespace

void TFileAssociations::Refresh4Click() {
  FileSList.clear();
  Selected = -1;
  Menu = {};
  Registry& registry = context_.platform.registry;
  const AssociationTables& tables = context_.Associations;
  for (int i = 0; i < kAssocTypeCount; ++i) {
    const std::string& commandKey = tables.AssocKeyPaths[static_cast<size_t>(i)];
    const std::string classKey = ClassKeyOf(commandKey);
    TAssocRow row;
    if (ReadDefault(registry, classKey, row.Name) != Read::Ok || row.Name.empty()) row.Name = classKey.substr(1);
    const Read read = ReadDefault(registry, commandKey, row.Command);
    const Check check = CheckOf(i);
    const std::string defaultCommand =
        i < kAssocDefaultCount ? tables.AssocDefaultCommands[static_cast<size_t>(i)] : std::string();
    if (check == Check::Own) {
      row.Analysis = kOwnVerdict;
    } else if (read == Read::Unreadable) {
      row.Analysis = kUnreadable;
    } else if (read == Read::Missing) {
      row.Analysis = kNotSet;
    } else if (IsDefault(check, row.Command, defaultCommand, context_.platform.system.WindowsDir())) {
      row.Analysis = kAllRight;
      row.Marker = kRightMarker;
    } else {
      row.Analysis = kDistrustful;
      row.Marker = kHazardMarker;
      if (check == Check::Program || check == Check::HelpViewer)
        context_.HijackList.Append(kSystemAssociation, row.Name, i, kAssociationImage);
    }
    FileSList.push_back(std::move(row));
  }
}

void TFileAssociations::PMFileAssPopup() {
  const bool any = Selected >= 0 && Selected < static_cast<int>(FileSList.size());
  Menu.RestoreDefaults = any && Selected < kAssocDefaultCount;
  Menu.CustomSet = any && Selected >= kAssocDefaultCount;
  Menu.FileItems = any;
}

std::string TFileAssociations::SelectedKeyName() const {
  if (Selected < 0 || Selected >= kAssocTypeCount) return {};
  const std::string& path = context_.Associations.AssocKeyPaths[static_cast<size_t>(Selected)];
  return std::string(RegRootName(RegRoot::ClassesRoot)) + path;
}

void TFileAssociations::WriteCommand(const std::string& command) {
  const std::string& path = context_.Associations.AssocKeyPaths[static_cast<size_t>(Selected)];
  WriteDefaultString(context_, RegRoot::ClassesRoot, path, command, kAssociationsTitle,
                     FileSList[static_cast<size_t>(Selected)].Name, kAssociationsTitle);
  Refresh4Click();
}

void TFileAssociations::Reset1Click() {
  if (Selected < 0 || Selected >= kAssocDefaultCount) return;
  WriteCommand(context_.Associations.AssocDefaultCommands[static_cast<size_t>(Selected)]);
}

void TFileAssociations::SetFile1Click() {
  if (Selected < kAssocDefaultCount || Selected >= kAssocTypeCount) return;
  const auto program = context_.prompter.PickOpenFile(kOpenFilter);
  if (!program) return;
  WriteCommand("\"" + *program + "\" %1");
}

void TFileAssociations::FilePoperty2Click() {
  if (Selected < 0 || Selected >= static_cast<int>(FileSList.size())) return;
  ShowFileProperties(context_.platform.shell,
                     NormalizeCommandPath(FileSList[static_cast<size_t>(Selected)].Command, context_.platform.system));
}

void TFileAssociations::FileFolder1Click() {
  if (Selected < 0 || Selected >= static_cast<int>(FileSList.size())) return;
  OpenDirectoryOf(context_.platform, FileSList[static_cast<size_t>(Selected)].Command);
}

}  // namespace tw
