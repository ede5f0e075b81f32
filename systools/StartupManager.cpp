#include "systools/StartupManager.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "common/Text.h"
#include "pagekit/Quarantine.h"
#include "routines/CommandPath.h"
#include "routines/FileRoutines.h"
#include "routines/OpenDirectory.h"
#include "routines/RegistryRoutines.h"
#include "routines/ShellRoutines.h"

namespace tw {

namespace {

constexpr RegRoot kUser = RegRoot::CurrentUser;
constexpr char kUserRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr int kCopyOperation = 1;

// Record fields are kept apart by "|"; "%", "|" and control characters are
// written as "%" and two hex digits so no field can split the record or the
// line, and so is a blank at either end, which the INI reader would trim.
std::string EncodeField(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '%' || c == '|' || byte < 32 || (c == ' ' && (i == 0 || i + 1 == text.size()))) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string DecodeField(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string> SplitFields(const std::string& record) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t bar = record.find('|', start);
    fields.push_back(DecodeField(std::string_view(record).substr(start, bar - start)));
    if (bar == std::string::npos) return fields;
    start = bar + 1;
  }
}

// The view field of a record, as the backups' index spells views.
const char* ViewFieldText(RegView view) { return ResolveView(view) == RegView::Bits32 ? "32-bit" : "64-bit"; }

std::optional<RegView> StoredView(const std::string& field) {
  for (const RegView view : {RegView::Bits32, RegView::Bits64})
    if (field == ViewFieldText(view)) return view == kBuildView ? RegView::Native : view;
  return std::nullopt;
}

// A set-aside value of a key per program is named after its program again.
std::string ItemNameOf(RegRoot root, const std::string& path, const std::string& valueName) {
  const size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return valueName;
  for (const TStartupLocation& location : StartupLocations())
    if (location.Values == TStartupLocation::Take::PerProgram && location.Root == root &&
        AsciiEqualsNoCase(path.substr(0, cut), location.Path) && AsciiEqualsNoCase(valueName, location.Value))
      return path.substr(cut + 1);
  return valueName;
}

std::string KeyOfLine(const std::string& line) { return line.substr(0, line.find('=')); }

std::string ShortcutFile(const std::string& folder, const std::string& itemName) {
  return folder + "\\" + itemName + ".lnk";
}

bool FileExists(FileSystem& files, const std::string& path) { return files.Attributes(path).has_value(); }

// The name of a registry row's value in its key.
const std::string& ValueNameOf(const TStartupRow& row) { return row.ValueName.empty() ? row.ItemName : row.ValueName; }

// An error's text as a sentence another one may follow.
std::string AsSentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace

std::string AnalyseStartupCommand(const std::string& command, const std::string& windowsDir,
                                  const SignatureTable& processDb) {
  return ClassifyName(StartupCommandFileName(command, windowsDir), processDb);
}

StartupMarker MarkerOf(std::string_view analysis) {
  // Spyware's category text begins with "S" like a system process's: test
  // the verdicts first, as the scanners do.
  if (IsVirusVerdict(analysis) || IsSpywareVerdict(analysis)) return StartupMarker::Stop;
  if (analysis.size() < 2) return StartupMarker::None;
  switch (analysis[1]) {
    case 'U': case 'V': return StartupMarker::Stop;
    case 'G': case 'S': return StartupMarker::Good;
    default: return StartupMarker::None;
  }
}


std::string RunCommandFor(const std::string& path) {
  // Unquoted, Windows would try C:\Program.exe before C:\Program Files\...
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

TStartupManager::TStartupManager(Platform& platform, TBackups& backups, TQuarantine& quarantine, IniFile& ini,
                                 std::string dataPath, const SignatureTable& processDb, Prompter& prompter,
                                 TElevation* elevation)
    : platform_(platform),
      backups_(backups),
      quarantine_(quarantine),
      ini_(ini),
      dataPath_(std::move(dataPath)),
      processDb_(processDb),
      prompter_(prompter),
      elevation_(elevation) {}

std::string TStartupManager::ChangeFailure(const std::string& keyPath, RegStatus status) {
  if (status == RegStatus::Refused) refusedRights_ = true;
  return RegistryChangeFailure(keyPath, status);
}

void TStartupManager::Warn(const std::string& text) {
  if (refusedRights_ && elevation_)
    elevation_->TellRefused(text, kStartupManagerTitle);
  else
    prompter_.Message(text, kStartupManagerTitle, PromptIcon::Warning, PromptButtons::Ok);
}

std::string TStartupManager::UserBakFolder() const { return dataPath_ + "Bak"; }
std::string TStartupManager::CommonBakFolder() const { return dataPath_ + "Bak\\Common_Startup"; }

void TStartupManager::Refresh1Click() {
  StartupList.clear();
  Selected = -1;
  AddRegistryRows();
  AddIniRows();
  AddFolderRows(StartupSource::UserFolder, false);
  AddFolderRows(StartupSource::CommonFolder, false);
  AddStoredRows();
  AddFolderRows(StartupSource::UserFolder, true);
  AddFolderRows(StartupSource::CommonFolder, true);
  Analyse();
}

void TStartupManager::AddRegistryRows() {
  for (TStartupPoint& point : ReadStartupPoints(platform_.registry, platform_.system)) {
    TStartupRow row;
    row.ItemName = std::move(point.ItemName);
    row.ValueName = std::move(point.ValueName);
    row.Value = std::move(point.Data);
    row.Location = std::move(point.LocationText);
    row.Key = std::move(point.Key);
    row.Type = point.Type;
    row.LogonValue = point.LogonValue;
    row.WindowsDefault = point.WindowsDefault;
    row.Default = std::move(point.Default);
    StartupList.push_back(std::move(row));
  }
}

void TStartupManager::AddIniRows() {
  const std::string windows = platform_.system.WindowsDir();
  const struct {
    const char* file;
    const char* section;
    const char* key;
    const char* location;
  } lines[] = {{"Win.ini", "Windows", "Run", "Win.ini"},
               {"Win.ini", "Windows", "Load", "Win.ini"},
               {"System.ini", "boot", "shell", "System.ini"}};
  for (const auto& line : lines) {
    const std::string text = platform_.profiles.ReadString(windows + "\\" + line.file, line.section, line.key, "");
    if (text.empty()) continue;
    TStartupRow row;
    row.ItemName = text;
    row.Value = text;
    row.Location = line.location;
    row.Source = StartupSource::IniFile;
    StartupList.push_back(std::move(row));
  }
}

std::string TStartupManager::FolderOf(StartupSource source, bool disabled) const {
  if (disabled) return source == StartupSource::UserFolder ? UserBakFolder() : CommonBakFolder();
  std::string folder =
      GetSpecialFolderPath(platform_.shell, source == StartupSource::UserFolder ? Csidl::Startup : Csidl::CommonStartup);
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

void TStartupManager::AddFolderRows(StartupSource source, bool disabled) {
  const std::string folder = FolderOf(source, disabled);
  if (folder.empty()) return;
  for (const FileEntry& entry : platform_.files.FindFiles(folder + "\\*.lnk")) {
    if (entry.attributes & (FileAttr::Directory | FileAttr::Hidden | FileAttr::System)) continue;
    if (entry.name.size() <= 4) continue;
    // Each shortcut is read once, here, so a row always carries its own command.
    const ShortcutInfo link = platform_.shell.ReadShortcut(folder + "\\" + entry.name);
    TStartupRow row;
    row.ItemName = entry.name.substr(0, entry.name.size() - 4);
    row.Value = link.target + " " + link.arguments;
    row.Location = source == StartupSource::UserFolder ? kUserStartupLocation : kCommonStartupLocation;
    row.Source = source;
    row.Disabled = disabled;
    row.Checked = !disabled;
    StartupList.push_back(std::move(row));
  }
}

void TStartupManager::AddStoredRows() {
  // The records are read in one go, not one call per entry: keys compare
  // without letter case, as the INI reader compares them.
  std::map<std::string, std::string> records;
  for (const std::string& line : ini_.ReadSectionValues(kStartupOriginSection)) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) records.emplace(AsciiUpper(TrimAtOrBelow(line.substr(0, equals), ' ')), line.substr(equals + 1));
  }
  // A line's command as the line holds it (read as a value, one in quotes
  // from end to end would lose them); of two lines with one key, the first,
  // as the INI reader sees them.
  const std::vector<std::string> lines = ini_.ReadSectionValues(kStartupSection);
  std::map<std::string, std::string> commands;
  for (const std::string& line : lines) {
    const std::string key = KeyOfLine(line);
    commands.emplace(AsciiUpper(TrimAtOrBelow(key, ' ')),
                     key.size() < line.size() ? TrimAtOrBelow(line.substr(key.size() + 1), ' ') : std::string());
  }
  for (const std::string& line : lines) {
    const std::string key = KeyOfLine(line);
    if (key.empty()) continue;
    TStartupRow row;
    row.StoreKey = key;
    row.Disabled = true;
    row.Checked = false;
    const auto found = records.find(AsciiUpper(TrimAtOrBelow(key, ' ')));
    const std::vector<std::string> record = SplitFields(found == records.end() ? std::string() : found->second);
    std::optional<RegRoot> root;
    std::optional<RegView> view = RegView::Native;
    // The record's key is its own field, written whole and without a view's
    // suffix; the view, when not the build's own, is a field after it.
    if (record.size() == 4 || record.size() == 5) root = RootOfFullPath(record[1]);
    if (record.size() == 5) view = StoredView(record[4]);
    if (root && view && record[1].find('\\') != std::string::npos) {
      row.Type = record[0] == "2" ? RegType::ExpandString : RegType::String;
      row.Key = {*root, record[1].substr(record[1].find('\\') + 1), *view};
      row.ValueName = record[2];
      row.ItemName = ItemNameOf(row.Key.root, row.Key.path, record[2]);
      row.Value = record[3];
      row.Location = record[1] + ViewSuffix(*view);
    } else {
      // A line without its record (written by hand or by an older version)
      // comes back as a current-user run value.
      row.ItemName = key;
      row.Value = commands[AsciiUpper(TrimAtOrBelow(key, ' '))];
      row.Key = {kUser, kUserRunKey};
      row.Location = FullKeyName(kUser, kUserRunKey);
    }
    StartupList.push_back(std::move(row));
  }
}

void TStartupManager::Analyse() {
  const std::string windows = platform_.system.WindowsDir();
  for (TStartupRow& row : StartupList) {
    row.Analysis =
        row.WindowsDefault ? kStartupWindowsDefault : AnalyseStartupCommand(row.Value, windows, processDb_);
    row.Marker = MarkerOf(row.Analysis);
    row.File.reset();
  }
}

const std::string& TStartupManager::FileOf(const TStartupRow& row) const {
  if (!row.File) row.File = ProgramFileOf(platform_, row.Value);
  return *row.File;
}

std::vector<std::string> TStartupManager::SignerFiles() const {
  return FilesOfRows(StartupList, [this](const TStartupRow& row) { return FileOf(row); });
}

bool TStartupManager::HideSigned(const TSignerColumn& signers) {
  return EraseHiddenRows(StartupList, Selected, signers, [this](const TStartupRow& row) { return FileOf(row); });
}

std::string TStartupManager::NewStoreKey(const std::string& name) const {
  // A key in the INI file ends at "=", loses blanks at its ends and compares
  // without letter case: the stored key is made safe and unique, the true
  // name lives in the record.
  std::string base;
  for (const char c : name) base += (c == '=' || static_cast<unsigned char>(c) < 32) ? '_' : c;
  base = TrimAtOrBelow(base, ' ');
  if (base.empty() || base[0] == '[' || base[0] == ';') base = "_" + base;
  std::vector<std::string> taken;
  for (const std::string& line : ini_.ReadSectionValues(kStartupSection)) taken.push_back(AsciiUpper(KeyOfLine(line)));
  auto isTaken = [&](const std::string& key) {
    for (const std::string& t : taken)
      if (t == AsciiUpper(key)) return true;
    return false;
  };
  std::string key = base;
  for (int n = 2; isTaken(key); ++n) key = base + " (" + std::to_string(n) + ")";
  return key;
}

std::string TStartupManager::DeleteRegistryValue(const TStartupRow& row) {
  const std::string keyPath = row.Key.FullName();
  RegStatus status;
  try {
    status = DeleteRegValue(platform_.registry, backups_, row.Key, ValueNameOf(row), kStartupManagerTitle,
                            row.ItemName + "=" + row.Value);
  } catch (const BackupError& error) {
    return std::string(error.what()) + " The value was not deleted.";
  }
  if (status == RegStatus::Ok || status == RegStatus::Missing) return {};
  return ChangeFailure(keyPath, status);
}

std::string TStartupManager::RepairLogonValue(TStartupRow& row) {
  const std::string keyPath = row.Key.FullName();
  if (row.WindowsDefault)
    return row.ItemName + " of " + keyPath +
           " holds Windows' own value and was not removed: Windows cannot log on without it.";
  if (row.Default.empty()) return DeleteRegistryValue(row);
  RegStatus status;
  try {
    status = OverwriteRegString(platform_.registry, backups_, row.Key, ValueNameOf(row), row.Default,
                                kStartupManagerTitle, row.ItemName + "=" + row.Value);
  } catch (const BackupError& error) {
    return std::string(error.what()) + " The value was not changed.";
  }
  if (status != RegStatus::Ok) return ChangeFailure(keyPath, status);
  row.Value = row.Default;
  row.Type = RegType::String;
  row.WindowsDefault = true;
  return {};
}

std::string TStartupManager::QuarantineShortcut(const std::string& file) {
  const std::string quoted = "\"" + file + "\"";
  switch (quarantine_.QuarantineFile(file)) {
    case QuarantineResult::Moved:
    case QuarantineResult::NotFound:  // gone already: nothing starts it any more
      return {};
    case QuarantineResult::CopyLeft:
      return "Could not remove " + quoted + ". A copy of it is kept in the quarantine.";
    default:
      return "Could not move " + quoted + " into the quarantine; it was left in its place.";
  }
}

std::string TStartupManager::DisableRegistryEntry(TStartupRow& row) {
  const std::string key = NewStoreKey(row.ItemName);
  std::string record = std::string(row.Type == RegType::ExpandString ? "2" : "1") + "|" +
                       EncodeField(FullKeyName(row.Key.root, row.Key.path)) + "|" +
                       EncodeField(ValueNameOf(row)) + "|" +
                       EncodeField(row.Value);
  if (row.Key.view != RegView::Native) record += std::string("|") + ViewFieldText(row.Key.view);
  // Line and record first: once the value is gone, they are all that is left
  // of it. The record before the line, since a line without its record
  // would come back as a current-user run value.
  try {
    const auto held = ini_.Lock();
    ini_.WriteString(kStartupOriginSection, key, record);
    ini_.WriteString(kStartupSection, key, row.Value.find_first_of("\r\n") == std::string::npos ? row.Value : "");
  } catch (const ProfileError& error) {
    ForgetRecord(key);
    return AsSentence(error.what()) + " The entry was not disabled.";
  }
  const std::string failure = DeleteRegistryValue(row);
  if (!failure.empty()) {
    try {
      ForgetStoredEntry(key);
    } catch (const ProfileError& error) {
      return failure + "\n" + AsSentence(error.what()) + " The entry is listed twice until its line is removed.";
    }
    return failure;
  }
  row.Disabled = true;
  row.StoreKey = key;
  return {};
}

std::string TStartupManager::EnableRegistryEntry(TStartupRow& row) {
  const std::string keyPath = row.Key.FullName();
  auto key = platform_.registry.CreateKey(row.Key.root, row.Key.path, row.Key.view);
  if (!key) return ChangeFailure(keyPath, key.status);
  try {
    // A value of that name put there since is written over: saved first.
    backups_.SaveValue(row.Key.root, row.Key.path, row.Key.view, ValueNameOf(row), kStartupManagerTitle,
                       row.ItemName + "=" + row.Value);
    key->WriteString(ValueNameOf(row), row.Value, row.Type);
  } catch (const BackupError& error) {
    return std::string(error.what()) + " The entry was not enabled.";
  } catch (const RegistryError& error) {
    return error.Status() == RegStatus::Refused ? ChangeFailure(keyPath, error.Status()) : error.what();
  }
  row.Disabled = false;
  try {
    ForgetStoredEntry(row.StoreKey);
  } catch (const ProfileError& error) {
    return AsSentence(error.what()) +
           " The entry was enabled; it is also listed as set aside until that line is removed.";
  }
  row.StoreKey.clear();
  return {};
}

void TStartupManager::ForgetStoredEntry(const std::string& key) {
  // The line before its record: if the record stayed alone it would never
  // be read, while a line alone would come back as a current-user run value.
  ini_.DeleteKey(kStartupSection, key);
  ForgetRecord(key);
}

void TStartupManager::ForgetRecord(const std::string& key) {
  try {
    ini_.DeleteKey(kStartupOriginSection, key);
  } catch (const ProfileError&) {
    // Without its line a record is never read; the next entry set aside
    // under that key writes over it.
  }
}

std::string TStartupManager::MoveShortcut(TStartupRow& row, bool disable) {
  const std::string from = ShortcutFile(FolderOf(row.Source, !disable), row.ItemName);
  const std::string toFolder = FolderOf(row.Source, disable);
  const std::string to = ShortcutFile(toFolder, row.ItemName);
  const std::string quoted = "\"" + from + "\"";
  if (toFolder.empty()) return "Could not move " + quoted + ": the Startup folder is unknown.";
  if (FileExists(platform_.files, to))
    return "Could not move " + quoted + ": \"" + to + "\" already exists.";
  platform_.files.CreateFolder(toFolder);
  // Copied first and removed only once the copy is there, so a failed copy
  // never loses the shortcut.
  if (ShellFileOperation(platform_.files, from, to, kCopyOperation) != 0 || !FileExists(platform_.files, to))
    return "Could not copy " + quoted + " to \"" + to + "\".";
  if (!platform_.files.RemoveFile(from)) {
    platform_.files.RemoveFile(to);
    return "Could not remove " + quoted + ".";
  }
  row.Disabled = disable;
  return {};
}

void TStartupManager::ToolButton4Click() {
  refusedRights_ = false;
  std::vector<std::string> failures;
  for (TStartupRow& row : StartupList) {
    // Only a change of state does anything: a row set aside earlier and
    // still unchecked is left alone, as is an enabled row still checked.
    if (row.Checked != row.Disabled) continue;
    std::string failure;
    try {
      switch (row.Source) {
        case StartupSource::Registry:
          if (row.LogonValue && !row.Checked) {
            // Without it Windows cannot log on: the box goes back.
            row.Checked = true;
            failure = row.ItemName + " of " + row.Key.FullName() +
                      " was not set aside: Windows cannot log on without it." +
                      (row.WindowsDefault ? "" : " Remove it to put Windows' own value back.");
            break;
          }
          failure = row.Checked ? EnableRegistryEntry(row) : DisableRegistryEntry(row);
          break;
        case StartupSource::UserFolder:
        case StartupSource::CommonFolder:
          failure = MoveShortcut(row, !row.Checked);
          break;
        case StartupSource::IniFile:
          // The page never changes these lines: the box goes back to
          // what the file still says.
          row.Checked = true;
          failure = "The line of " + row.Location + " was not changed: change it in the file itself.";
          break;
      }
    } catch (const ProfileError& error) {
      // Common.ini could not be written: the entry stays as it was.
      failure = error.what();
    }
    if (!failure.empty()) failures.push_back(failure);
  }
  if (!failures.empty()) {
    Warn(FailureSummary(failures));
    return;
  }
  prompter_.Message(kStartupSavedText, kStartupManagerTitle, PromptIcon::Information, PromptButtons::Ok);
}

void TStartupManager::ToolButton11Click() {
  const auto picked = prompter_.PickOpenFile(kAddProgramFilter);
  if (!picked || picked->empty()) return;
  const size_t slash = picked->find_last_of("\\/");
  const std::string name = slash == std::string::npos ? *picked : picked->substr(slash + 1);
  const std::string keyPath = FullKeyName(kUser, kUserRunKey);
  auto key = platform_.registry.CreateKey(kUser, kUserRunKey, RegView::Native);
  try {
    if (!key) throw RegistryError(RegistryChangeFailure(keyPath, key.status), key.status);
    backups_.SaveValue(kUser, kUserRunKey, RegView::Native, name, kStartupManagerTitle, "Add Program: " + name);
    key->WriteString(name, RunCommandFor(*picked));
  } catch (const BackupError& error) {
    prompter_.Message(error.what(), kStartupManagerTitle, PromptIcon::Warning, PromptButtons::Ok);
    return;
  } catch (const RegistryError& error) {
    prompter_.Message(error.what(), kStartupManagerTitle, PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  Refresh1Click();
}

bool TStartupManager::RemoveItem(size_t index) {
  if (index >= StartupList.size()) return true;
  if (prompter_.Message(kStartupRemoveQuestion, kStartupManagerTitle, PromptIcon::Question,
                        PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  TStartupRow& row = StartupList[index];
  refusedRights_ = false;
  std::string failure;
  switch (row.Source) {
    case StartupSource::Registry:
      if (row.Disabled) {
        try {
          ForgetStoredEntry(row.StoreKey);
        } catch (const ProfileError& error) {
          failure = AsSentence(error.what()) + " The entry was not removed.";
        }
      } else if (row.LogonValue) {
        failure = RepairLogonValue(row);
        if (failure.empty() && !row.Default.empty()) {
          // Repaired, the value is still there, now Windows' own.
          Analyse();
          PMStartupPopup();
          return true;
        }
      } else {
        failure = DeleteRegistryValue(row);
      }
      break;
    case StartupSource::UserFolder:
    case StartupSource::CommonFolder:
      failure = QuarantineShortcut(ShortcutFile(FolderOf(row.Source, row.Disabled), row.ItemName));
      break;
    case StartupSource::IniFile:
      failure = "The line of " + row.Location + " was not removed: change it in the file itself.";
      break;
  }
  if (!failure.empty()) {
    Warn(failure);
    return true;
  }
  StartupList.erase(StartupList.begin() + static_cast<std::ptrdiff_t>(index));
  Selected = -1;
  PMStartupPopup();
  return true;
}

void TStartupManager::PMStartupPopup() {
  const bool any = Selected >= 0 && static_cast<size_t>(Selected) < StartupList.size();
  Menu = {any, any, any, any, any, any};
}

void TStartupManager::DeleteFile1Click() {
  if (Selected < 0 || static_cast<size_t>(Selected) >= StartupList.size()) return;
  const std::string path = NormalizeCommandPath(StartupList[Selected].Value, platform_.system);
  if (FileExists(platform_.files, path)) ShowFileProperties(platform_.shell, path);
}

void TStartupManager::OpenFolder1Click() {
  if (Selected < 0 || static_cast<size_t>(Selected) >= StartupList.size()) return;
  OpenDirectoryOf(platform_, StartupList[Selected].Value);
}

std::pair<std::string, std::string> TStartupManager::Property1Click() {
  if (Selected < 0 || static_cast<size_t>(Selected) >= StartupList.size()) return {};
  const TStartupRow& row = StartupList[Selected];
  if (row.Source == StartupSource::Registry && !row.Disabled) {
    // The editor shows the 64-bit layout, where the 32-bit view's keys lie apart.
    const bool apart = ResolveView(row.Key.view) == RegView::Bits32 && platform_.registry.KeepsTwoViews();
    return {FullKeyName(row.Key.root, apart ? Bits32LayoutPath(row.Key.root, row.Key.path) : row.Key.path),
            ValueNameOf(row)};
  }
  if (row.Source == StartupSource::UserFolder || row.Source == StartupSource::CommonFolder)
    OpenDirectoryOf(platform_, row.Value);
  return {};
}

void TStartupManager::ColumnClick(TListSortState& state, int column, const TextCollation& collation,
                                  const TSignerColumn* signers) {
  constexpr int kSignerColumn = 4;
  const TListSortOrder order = ListColumnClick(state, column);
  if (signers && column == kSignerColumn)
    return SortRowsBySigner(StartupList, Selected, *signers, collation, order.Descending,
                            [this](const TStartupRow& row) { return FileOf(row); });
  SortListRows(StartupList, Selected, collation, order, [](const TStartupRow& row, int key) -> const std::string& {
    switch (key) {
      case 0: return row.Value;
      case 1: return row.Location;
      case 2: return row.Analysis;
      default: return row.ItemName;
    }
  });
}

}  // namespace tw
