#include "routines/Backups.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <tuple>

#include "common/Text.h"
#include "platform/TaskDefinition.h"
#include "routines/FileRoutines.h"

namespace tw {

namespace {

// A backup of one fix is a key tree; anything larger is no file of ours.
constexpr uint64_t kMaxBackupFile = 64u << 20;
// Windows nests keys at most 512 deep; a deeper walk is going round a link.
constexpr int kMaxKeyDepth = 512;
constexpr int kIndexFields = 8;
constexpr char kHexDigits[] = "0123456789ABCDEF";
// A key tree too large to hold in memory is not saved, and so not removed.
constexpr char kNoMemory[] = "there is not enough memory to save it.";

// Names in messages are shown escaped: a line break in one must not break
// the message, nor a NUL cut it.
std::string Quoted(std::string_view text) { return std::string("\"").append(ShownName(text)).append("\""); }

// These words are stored in the index and compared exactly when it is read back, so they are part
// of the file format.
constexpr char kView64[] = "64-bit";
constexpr char kView32[] = "32-bit";

void ExportInto(Registry& registry, RegRoot root, const std::string& path, RegView view, int depth,
                std::vector<TRegFileKey>& out) {
  if (depth > kMaxKeyDepth)
    throw BackupError("the key " + ShownName(FullKeyName(root, path, view)) + " lies too deep.");
  auto key = registry.OpenKey(root, path, RegAccess::Read, view);
  if (!key) throw BackupError("the key " + ShownName(FullKeyName(root, path, view)) + " can not be read.");
  TRegFileKey section{root, path, {}};
  for (const std::string& name : key->ValueNames()) {
    // A value listed but not read (a name the system hands out in a form
    // that reaches no value) would be deleted with its key and be missing
    // from the backup: the backup, and so the fix, is refused instead.
    auto value = key->ReadValue(name);
    if (!value)
      throw BackupError("the value " + Quoted(name) + " of " + ShownName(FullKeyName(root, path, view)) +
                        " can not be read.");
    if (value->TooLarge())
      throw BackupError("the value " + Quoted(name) + " of " + ShownName(FullKeyName(root, path, view)) +
                        " is too large to save: " + ValueSizeText(value->tooLargeBytes) + ".");
    section.values.push_back({name, std::move(*value)});
  }
  out.push_back(std::move(section));
  for (const std::string& sub : key->SubkeyNames())
    ExportInto(registry, root, path + "\\" + sub, view, depth + 1, out);
}

// ---- the index ----

std::string Escaped(std::string_view field) {
  // Control characters and the escape sign itself become "%" and two hex digits: a tab turns into
  // "%09" and "50%" into "50%25". This keeps a tab or line break in a name from splitting the
  // index line. Bytes from 0x80 up pass unchanged.
  std::string out;
  for (char c : field) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '%' || byte < 0x20) {
      out.push_back('%');
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0x0F]);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Reverses Escaped, and also takes lower-case digits. A "%" without two hex digits after it makes
// the whole field invalid instead of being kept as text.
std::optional<std::string> Unescaped(std::string_view field) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out.push_back(field[i]);
      continue;
    }
    // Both digits must lie inside the field: "%4" has size 2 and is refused, as 0 + 2 >= 2, while
    // "%41" has size 3 and passes.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = digit(field[i + 1]), low = digit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

// Ids are made of digits and "-" only, so an id never names a file outside
// the folder.
bool IsBackupId(std::string_view id) {
  // Save makes ids of 19 characters (8 + 1 + 6 + 1 + 3), or up to 21 once the counter needs five
  // digits, so 32 leaves room.
  if (id.empty() || id.size() > 32) return false;
  for (char c : id)
    if (!(c >= '0' && c <= '9') && c != '-') return false;
  return true;
}

constexpr const char* kKindNames[] = {"key", "value", "values", "file", "task"};

// A file backup names its file by a full path ("C:\..."), with no "." or
// ".." step that would lead its restore elsewhere.
bool IsPlainFullPath(std::string_view path) {
  if (path.size() < 4 || !std::isalpha(static_cast<unsigned char>(path[0])) || path.substr(1, 2) != ":\\")
    return false;
  for (size_t start = 3; start <= path.size();) {
    const size_t end = std::min(path.find('\\', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

// The key field: a batch across roots names its key of each root, a line
// break between them (which Escaped writes as "%0A").
std::string KeysField(const TBackupEntry& entry) {
  std::string field = std::string(RegRootName(entry.Root)) + "\\" + entry.Path;
  for (const auto& [root, path] : entry.MoreKeys) field.append("\n").append(RegRootName(root)).append("\\").append(path);
  return field;
}

// "HKEY_CURRENT_USER\Software\Vendor" as a root and the path below it.
std::optional<std::pair<RegRoot, std::string>> ParseKeyName(std::string_view key) {
  const size_t slash = key.find('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  for (RegRoot root : kRegRoots)
    if (AsciiEqualsNoCase(key.substr(0, slash), RegRootName(root))) {
      std::string path = NormalizeKeyPath(key.substr(slash));
      if (path.empty()) return std::nullopt;
      return std::make_pair(root, std::move(path));
    }
  return std::nullopt;
}

std::string IndexLine(const TBackupEntry& entry) {
  const bool file = entry.Kind == BackupKind::File || entry.Kind == BackupKind::Task;
  const std::string fields[kIndexFields] = {
      entry.Id,
      entry.When,
      entry.Page,
      entry.What,
      kKindNames[static_cast<size_t>(entry.Kind)],
      file ? entry.Path : KeysField(entry),
      file ? "" : entry.View == RegView::Bits32 ? kView32 : kView64,
      entry.Kind == BackupKind::Values ? std::to_string(entry.Count) : entry.ValueName};
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line.push_back('\t');
    line.append(Escaped(field));
  }
  return line;
}

std::optional<TBackupEntry> ParseIndexLine(std::string_view line) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t tab = line.find('\t', start);
    auto field = Unescaped(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != kIndexFields || !IsBackupId(fields[0])) return std::nullopt;
  TBackupEntry entry{fields[0], fields[1], fields[2], fields[3], BackupKind::Key, RegRoot::CurrentUser, {},
                     RegView::Bits64, fields[7], 0, {}};
  const auto kind = std::find(std::begin(kKindNames), std::end(kKindNames), fields[4]);
  if (kind == std::end(kKindNames)) return std::nullopt;
  entry.Kind = static_cast<BackupKind>(kind - std::begin(kKindNames));
  if (entry.Kind == BackupKind::File) {
    if (!IsPlainFullPath(fields[5]) || !fields[6].empty() || !fields[7].empty()) return std::nullopt;
    entry.Path = fields[5];
    return entry;
  }
  if (entry.Kind == BackupKind::Task) {
    if (!IsTaskPath(fields[5]) || !fields[6].empty() || !fields[7].empty()) return std::nullopt;
    entry.Path = fields[5];
    return entry;
  }
  if (entry.Kind == BackupKind::Values) {
    const std::string& count = fields[7];
    if (count.empty() || count.size() > 9 || count.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    entry.Count = std::stoul(count);
    entry.ValueName.clear();
  }
  if (fields[6] == kView32) entry.View = RegView::Bits32;
  else if (fields[6] != kView64) return std::nullopt;
  const std::string_view keys = fields[5];
  // A batch across roots names a key per root; a key whose own name holds a
  // line break is one key (older backups, and every other kind).
  if (entry.Kind == BackupKind::Values && keys.find('\n') != std::string_view::npos) {
    std::vector<std::pair<RegRoot, std::string>> split;
    for (size_t start = 0; start <= keys.size();) {
      const size_t end = std::min(keys.find('\n', start), keys.size());
      auto key = ParseKeyName(keys.substr(start, end - start));
      if (!key) break;
      split.push_back(std::move(*key));
      start = end + 1;
    }
    if (split.size() > 1 && split.size() == static_cast<size_t>(std::count(keys.begin(), keys.end(), '\n')) + 1) {
      std::tie(entry.Root, entry.Path) = std::move(split.front());
      entry.MoreKeys.assign(std::make_move_iterator(split.begin() + 1), std::make_move_iterator(split.end()));
      return entry;
    }
  }
  auto key = ParseKeyName(keys);
  if (!key) return std::nullopt;
  std::tie(entry.Root, entry.Path) = std::move(*key);
  return entry;
}

// Pads with zeros on the left and never cuts: 7 at width 2 gives "07", 1000 at width 3 stays
// "1000".
std::string Padded(int number, size_t width) {
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// Whether a section of a backup file lies where the index says the fix was.
// Whether the section is the key or one below it.
bool BelongsBelow(const TRegFileKey& section, RegRoot root, std::string_view key) {
  const std::string_view path = section.path;
  return section.root == root &&
         (AsciiEqualsNoCase(path, key) || (path.size() > key.size() && path[key.size()] == '\\' &&
                                           AsciiEqualsNoCase(path.substr(0, key.size()), key)));
}

bool BelongsTo(const TRegFileKey& section, const TBackupEntry& entry) {
  for (const auto& [root, key] : entry.MoreKeys)
    if (BelongsBelow(section, root, key)) return true;
  if (section.root != entry.Root) return false;
  const std::string_view path = section.path;
  if (entry.Kind == BackupKind::Value) {
    if (!AsciiEqualsNoCase(path, entry.Path)) return false;
    for (const TRegFileValue& value : section.values)
      if (!AsciiEqualsNoCase(value.name, entry.ValueName)) return false;
    return true;
  }
  // A key backup holds its subkeys, a batch values of keys below its key.
  return BelongsBelow(section, entry.Root, entry.Path);
}

}  // namespace

std::string BackupKeyName(const TBackupEntry& entry) {
  if (entry.Kind == BackupKind::File) return ShownName(entry.Path);
  if (entry.Kind == BackupKind::Task) return "scheduled task " + ShownName(entry.Path);
  std::string name = ShownName(FullKeyName(entry.Root, entry.Path, entry.View));
  for (const auto& [root, path] : entry.MoreKeys) name += " and " + ShownName(FullKeyName(root, path, entry.View));
  return name;
}

std::string BackupPlace(const TBackupEntry& entry) {
  std::string place = BackupKeyName(entry);
  if (entry.Kind == BackupKind::Value)
    place += entry.ValueName.empty() ? ", default value" : ", value " + Quoted(entry.ValueName);
  if (entry.Kind == BackupKind::Values)
    place += ", " + std::to_string(entry.Count) + (entry.Count == 1 ? " value" : " values");
  return place;
}

// An empty result means that the key does not exist; a key that exists but can not be read throws.
std::vector<TRegFileKey> ExportKeyTree(Registry& registry, RegRoot root, std::string_view path, RegView view) {
  const std::string key = NormalizeKeyPath(path);
  if (key.empty()) throw BackupError("a whole root key is never saved.");
  std::vector<TRegFileKey> sections;
  try {
    if (!registry.KeyExists(root, key, view)) return sections;
    ExportInto(registry, root, key, view, 0, sections);
  } catch (const RegistryError& e) {
    throw BackupError(e.what());
  }
  return sections;
}

TBackups::TBackups(Registry& registry, FileSystem& files, ProfileFile& locks, std::string appPath,
                   LocalTimeSource clock)
    : registry_(registry), files_(files), locks_(locks), appPath_(std::move(appPath)), clock_(std::move(clock)) {}

std::string TBackups::FileOf(std::string_view id) const {
  const std::string stem = Folder() + "\\" + std::string(id);
  for (const char* extension : {kBackupOwnExtension, kBackupFileExtension, kBackupTaskExtension})
    if (files_.Attributes(stem + extension)) return stem + extension;
  return stem + kBackupExportExtension;
}

std::string TBackups::SaveKey(RegRoot root, std::string_view path, RegView view, std::string_view page,
                              std::string_view what) {
  const std::string key = NormalizeKeyPath(path);
  view = ResolveView(view);
  try {
    const auto sections = ExportKeyTree(registry_, root, key, view);
    if (sections.empty()) return {};
    return Save({{}, {}, std::string(page), std::string(what), BackupKind::Key, root, key, view, {}, 0, {}}, sections);
  } catch (const BackupError& e) {
    throw BackupError("Can not back up " + ShownName(FullKeyName(root, key, view)) + ": " + e.what());
  } catch (const std::bad_alloc&) {
    throw BackupError("Can not back up " + ShownName(FullKeyName(root, key, view)) + ": " + kNoMemory);
  }
}

std::string TBackups::SaveValue(RegRoot root, std::string_view path, RegView view, std::string_view valueName,
                                std::string_view page, std::string_view what) {
  return SaveValueAs(root, path, view, valueName, page, what, false);
}

std::string TBackups::SaveValueBeforeWrite(RegRoot root, std::string_view path, RegView view,
                                           std::string_view valueName, std::string_view page, std::string_view what) {
  return SaveValueAs(root, path, view, valueName, page, what, true);
}

std::string TBackups::SaveValueAs(RegRoot root, std::string_view path, RegView view, std::string_view valueName,
                                  std::string_view page, std::string_view what, bool recordAbsence) {
  const std::string key = NormalizeKeyPath(path);
  view = ResolveView(view);
  const std::string where = "the value " + Quoted(valueName) + " of " + ShownName(FullKeyName(root, key, view));
  try {
    auto opened = registry_.OpenKey(root, key, RegAccess::Read, view);
    if (!opened && opened.status != RegStatus::Missing) throw BackupError("the key can not be read.");
    std::optional<RegValue> value;
    if (opened) value = opened->ReadValue(valueName);
    if (!value && !recordAbsence) return {};
    if (value && value->TooLarge())
      throw BackupError("it is too large to save: " + ValueSizeText(value->tooLargeBytes) + ".");
    // No value there: the file says so ("name"=-), and its restore takes
    // away what the fix is about to write.
    TRegFileKey section{root, key, {{std::string(valueName), value.value_or(RegValue{}), !value}}};
    return Save(
        {{}, {}, std::string(page), std::string(what), BackupKind::Value, root, key, view, std::string(valueName), 0, {}},
        {section});
  } catch (const BackupError& e) {
    throw BackupError("Can not back up " + where + ": " + e.what());
  } catch (const RegistryError& e) {
    throw BackupError("Can not back up " + where + ": " + e.what());
  } catch (const std::bad_alloc&) {
    throw BackupError("Can not back up " + where + ": " + kNoMemory);
  }
}

std::vector<std::string> TBackups::ReadIndex() {
  const std::string index = Folder() + "\\" + kBackupIndexName;
  // No index yet means no backups, but one that can not be read throws, so that it is not mistaken
  // for an empty list.
  if (!files_.Attributes(index)) return {};
  try {
    return files_.ReadLines(index);
  } catch (const FileError&) {
    throw BackupError("the backup index " + index + " can not be read.");
  }
}

std::string TBackups::Save(TBackupEntry entry, const std::vector<TRegFileKey>& keys) {
  // Names the export file cannot carry go into the program's own form, so
  // that such a key can still be removed and restored whole.
  const RegFileForm form = ExportFileCarriesNames(keys) ? RegFileForm::Export : RegFileForm::Own;
  std::string bytes;
  try {
    bytes = WriteRegFile(keys, form);
  } catch (const RegFileError& e) {
    throw BackupError(e.what());
  }
  return Store(std::move(entry), bytes, form == RegFileForm::Export ? kBackupExportExtension : kBackupOwnExtension);
}

std::string TBackups::Store(TBackupEntry entry, std::string_view bytes, const char* extension) {
  // Restore reads no larger file: a backup that could never be put back
  // would let the fix go ahead with nothing to undo it.
  if (bytes.size() > kMaxBackupFile)
    throw BackupError("the backup would take " + ValueSizeText(bytes.size()) + ", more than the " +
                      ValueSizeText(kMaxBackupFile) + " a backup may take to be restored.");
  const std::string folder = Folder();
  if (!files_.FolderExists(folder) && !files_.CreateFolder(folder))
    throw BackupError("the folder " + folder + " could not be made.");
  const std::string index = folder + "\\" + kBackupIndexName;
  std::shared_ptr<void> held;
  try {
    held = locks_.Lock(index, LockWait);
  } catch (const LockBusyError&) {
    throw BackupError("another program is saving a backup in " + folder + ". Please try again.");
  } catch (const ProfileError&) {
    throw BackupError("the lock file " + LockFileName(index) + " could not be made.");
  }
  // An index there is grows by one line; a missing one is made with the
  // header. (Rewriting it whole for each of thousands of fixes in one
  // Apply would cost time in the square of their number.)
  const bool indexExists = files_.Attributes(index).has_value();

  const LocalTime now = clock_();
  const std::string stem = Padded(now.Year, 4) + Padded(now.Month, 2) + Padded(now.Day, 2) + "-" +
                           Padded(now.Hour, 2) + Padded(now.Minute, 2) + Padded(now.Second, 2);
  entry.When = Padded(now.Year, 4) + "-" + Padded(now.Month, 2) + "-" + Padded(now.Day, 2) + " " +
               Padded(now.Hour, 2) + ":" + Padded(now.Minute, 2) + ":" + Padded(now.Second, 2);
  std::string file;
  try {
    // Backups of the same second take the next free counter; an existing
    // file is never written over.
    for (int counter = stem == lastStem_ ? lastCounter_ + 1 : 1;; ++counter) {
      if (counter > 99999) throw BackupError("no free name is left in " + folder + ".");
      entry.Id = stem + "-" + Padded(counter, 3);
      const std::string named = folder + "\\" + entry.Id;
      // An id is one backup's, whichever form its file has.
      bool taken = false;
      for (const char* other : {kBackupExportExtension, kBackupOwnExtension, kBackupFileExtension, kBackupTaskExtension})
        taken = taken || (other != extension && files_.Attributes(named + other));
      if (taken) continue;
      const auto made = files_.CreateNewFile(named + extension, bytes);
      if (made == FileSystem::CreateResult::Failed) throw FileError(named + extension);
      if (made == FileSystem::CreateResult::Created) {
        lastStem_ = stem;
        lastCounter_ = counter;
        file = named + extension;
        break;
      }
    }
    const std::string line = IndexLine(entry);
    if (!indexExists)
      files_.WriteLines(index, {"# Tidewall registry backups: one line per fix, fields separated by tabs.",
                                "# id\twhen\tpage\twhat\tkind\tkey\tview\tvalue", line});
    else if (!files_.AppendToFile(index, line + "\r\n"))
      throw FileError(index);
  } catch (const FileError&) {
    // A file not in the index is a backup nobody can find: take ours away.
    if (!file.empty()) files_.RemoveFile(file);
    throw BackupError("the backup could not be written in " + folder + ".");
  }
  return entry.Id;
}

std::vector<TBackupEntry> TBackups::List() {
  std::vector<TBackupEntry> entries;
  for (const std::string& line : ReadIndex()) {
    if (line.empty() || line.front() == '#') continue;
    // A line that can not be parsed is passed over, so the other backups stay listed.
    if (auto entry = ParseIndexLine(line)) entries.push_back(std::move(*entry));
  }
  return entries;
}

void TBackups::Restore(std::string_view id) {
  std::optional<TBackupEntry> entry;
  for (TBackupEntry& each : List())
    if (each.Id == id) entry = std::move(each);
  if (!entry) throw BackupError("There is no backup " + Quoted(id) + ".");
  if (entry->Kind == BackupKind::File) return RestoreFile(*entry);
  if (entry->Kind == BackupKind::Task) return RestoreTask(*entry);
  const std::string file = FileOf(entry->Id);
  const std::string refused = "The backup " + entry->Id + " of " + BackupKeyName(*entry) + " was not restored: ";

  std::vector<TRegFileKey> sections;
  try {
    sections = ReadRegFile(files_.ReadBytes(file, kMaxBackupFile));
  } catch (const FileError&) {
    throw BackupError(refused + "its file " + file + " can not be read.");
  } catch (const RegFileError& e) {
    throw BackupError(refused + "its file " + file + " is damaged. " + e.what());
  }
  if (sections.empty()) throw BackupError(refused + "its file " + file + " holds no key.");
  for (const TRegFileKey& section : sections)
    if (!BelongsTo(section, *entry))
      throw BackupError(refused + "its file " + file + " names " + ShownName(FullKeyName(section.root, section.path)) +
                        ", which the fix did not touch.");

  std::vector<std::string> failures;
  for (const TRegFileKey& section : sections) {
    const std::string name = ShownName(FullKeyName(section.root, section.path, entry->View));
    try {
      // A section that only takes values away makes no key for them: a
      // missing key holds none of them. (A key saved without values is made.)
      const bool writes = section.values.empty() ||
                          std::any_of(section.values.begin(), section.values.end(),
                                      [](const TRegFileValue& value) { return !value.deleted; });
      auto key = writes ? registry_.CreateKey(section.root, section.path, entry->View)
                        : registry_.OpenKey(section.root, section.path, RegAccess::Change, entry->View);
      if (!key) {
        if (!writes && key.status == RegStatus::Missing) continue;
        failures.push_back(RegistryChangeFailure(name, key.status));
        continue;
      }
      for (const TRegFileValue& value : section.values) {
        try {
          if (!value.deleted) {
            key->WriteValue(value.name, value.value);
            continue;
          }
          const RegStatus status = key->DeleteValue(value.name);
          if (status != RegStatus::Ok && status != RegStatus::Missing)
            failures.push_back(status == RegStatus::Refused
                                   ? RegistryChangeFailure(name, status)
                                   : "The value " + Quoted(value.name) + " of " + name + " could not be deleted.");
        } catch (const RegistryError& e) {
          failures.push_back(e.Status() == RegStatus::Refused
                                 ? std::string(e.what())
                                 : "The value " + Quoted(value.name) + " of " + name + " could not be written.");
        }
      }
    } catch (const RegistryError& e) {
      failures.push_back(RegistryChangeFailure(name, e.Status()));
    }
  }
  if (failures.empty()) return;
  std::string message = "The backup " + entry->Id + " of " + BackupKeyName(*entry) + " was restored only in part:";
  for (const std::string& failure : failures) message.append("\n").append(failure);
  throw BackupError(message);
}

TBackupBatch TBackups::BeginBatch(std::string_view page, std::string_view what, bool acrossRoots) {
  return TBackupBatch(*this, std::string(page), std::string(what), acrossRoots);
}

TBackupBatch::TBackupBatch(TBackups& backups, std::string page, std::string what, bool acrossRoots)
    : backups_(backups), page_(std::move(page)), what_(std::move(what)), acrossRoots_(acrossRoots) {}

void TBackupBatch::CheckRoot(RegRoot root, const std::string& where) const {
  if (!acrossRoots_ && !sections_.empty() && sections_.front().root != root)
    throw BackupError("Can not back up " + where + ": it lies under another root key than the values before it.");
}

size_t TBackupBatch::SectionFor(RegRoot root, const std::string& place) {
  const std::string lowered = std::to_string(static_cast<int>(root)) + ":" + AsciiLower(place);
  const auto known = sectionOf_.find(lowered);
  if (known != sectionOf_.end()) return known->second;
  sections_.push_back({root, place, {}});
  namesOf_.emplace_back();
  sectionOf_.emplace(lowered, sections_.size() - 1);
  return sections_.size() - 1;
}

void TBackupBatch::AddValue(RegRoot root, std::string_view path, RegView view, std::string_view valueName) {
  AddValueAs(root, path, view, valueName, false);
}

void TBackupBatch::AddValueBeforeWrite(RegRoot root, std::string_view path, RegView view,
                                       std::string_view valueName) {
  AddValueAs(root, path, view, valueName, true);
}

void TBackupBatch::AddValueAs(RegRoot root, std::string_view path, RegView view, std::string_view valueName,
                              bool recordAbsence) {
  const std::string key = NormalizeKeyPath(path);
  view = ResolveView(view);
  const std::string where = "the value " + Quoted(valueName) + " of " + ShownName(FullKeyName(root, key, view));
  CheckRoot(root, where);
  // The file is written, and restored, in the 64-bit view, where the 32-bit
  // one has a place of its own.
  Registry& registry = backups_.registry_;
  const std::string place = view == RegView::Bits32 && registry.KeepsTwoViews() ? Bits32LayoutPath(root, key) : key;
  const std::string lowered = std::to_string(static_cast<int>(root)) + ":" + AsciiLower(place);
  const auto known = sectionOf_.find(lowered);
  if (known != sectionOf_.end() && namesOf_[known->second].count(AsciiLower(valueName))) return;
  std::optional<RegValue> value;
  try {
    auto opened = registry.OpenKey(root, key, RegAccess::Read, view);
    if (!opened && opened.status != RegStatus::Missing) throw BackupError("the key can not be read.");
    if (opened) value = opened->ReadValue(valueName);
  } catch (const BackupError& e) {
    throw BackupError("Can not back up " + where + ": " + e.what());
  } catch (const RegistryError& e) {
    throw BackupError("Can not back up " + where + ": " + e.what());
  }
  if (!value && !recordAbsence) return;
  if (value && value->TooLarge())
    throw BackupError("Can not back up " + where + ": it is too large to save: " +
                      ValueSizeText(value->tooLargeBytes) + ".");
  const size_t section = SectionFor(root, place);
  sections_[section].values.push_back({std::string(valueName), value.value_or(RegValue{}), !value});
  namesOf_[section].insert(AsciiLower(valueName));
  ++count_;
}

void TBackupBatch::AddKey(RegRoot root, std::string_view path, RegView view) {
  const std::string key = NormalizeKeyPath(path);
  view = ResolveView(view);
  const std::string where = ShownName(FullKeyName(root, key, view));
  CheckRoot(root, where);
  Registry& registry = backups_.registry_;
  std::vector<TRegFileKey> tree;
  try {
    tree = ExportKeyTree(registry, root, key, view);
  } catch (const BackupError& e) {
    throw BackupError("Can not back up " + where + ": " + e.what());
  } catch (const std::bad_alloc&) {
    throw BackupError("Can not back up " + where + ": " + kNoMemory);
  }
  if (tree.empty()) return;
  const bool moved = view == RegView::Bits32 && registry.KeepsTwoViews();
  for (TRegFileKey& saved : tree) {
    const size_t section = SectionFor(root, moved ? Bits32LayoutPath(root, saved.path) : saved.path);
    for (TRegFileValue& value : saved.values) {
      // A value of the key added before keeps its first reading.
      if (!namesOf_[section].insert(AsciiLower(value.name)).second) continue;
      sections_[section].values.push_back(std::move(value));
    }
  }
  ++count_;
}

std::string TBackupBatch::Save() {
  if (sections_.empty()) return {};
  // The index names, per root, the deepest key that holds every section's
  // key, which is all a restore of this backup may write below.
  std::vector<std::pair<RegRoot, std::string>> commons;
  for (const TRegFileKey& section : sections_) {
    auto common = std::find_if(commons.begin(), commons.end(), [&](const auto& each) { return each.first == section.root; });
    if (common == commons.end()) {
      commons.emplace_back(section.root, section.path);
      continue;
    }
    std::string& key = common->second;
    while (!key.empty() && !BelongsBelow(section, section.root, key)) {
      const size_t slash = key.rfind('\\');
      key.resize(slash == std::string::npos ? 0 : slash);
    }
  }
  const RegView view = backups_.registry_.KeepsTwoViews() ? RegView::Bits64 : kBuildView;
  for (const auto& [root, key] : commons)
    if (key.empty())
      throw BackupError("Can not back up " + std::to_string(count_) + " values of " + RegRootName(root) +
                        ": they lie under no one key.");
    else if (commons.size() > 1 && key.find('\n') != std::string::npos)
      throw BackupError("Can not back up " + std::to_string(count_) + " values below " +
                        ShownName(FullKeyName(root, key, view)) + ": its name holds a line break.");
  const auto [root, common] = commons.front();
  TBackupEntry entry{{}, {}, page_, what_, BackupKind::Values, root, common, view, {}, count_,
                     {commons.begin() + 1, commons.end()}};
  try {
    return backups_.Save(entry, sections_);
  } catch (const BackupError& e) {
    throw BackupError("Can not back up " + std::to_string(count_) + " values below " + BackupKeyName(entry) + ": " +
                      e.what());
  }
}

std::string TBackups::SaveFile(std::string_view path, std::string_view bytes, std::string_view page,
                               std::string_view what) {
  TBackupEntry entry{{}, {}, std::string(page), std::string(what), BackupKind::File, RegRoot::CurrentUser,
                     std::string(path), kBuildView, {}, 0, {}};
  if (!IsPlainFullPath(path)) throw BackupError("Can not back up " + ShownName(path) + ": it is no full path.");
  if (bytes.size() > kMaxBackupFile)
    throw BackupError("Can not back up " + ShownName(path) + ": the file is too large to be restored.");
  try {
    return Store(std::move(entry), bytes, kBackupFileExtension);
  } catch (const BackupError& e) {
    throw BackupError("Can not back up " + ShownName(path) + ": " + e.what());
  }
}

void TBackups::RestoreFile(const TBackupEntry& entry) {
  const std::string file = Folder() + "\\" + entry.Id + kBackupFileExtension;
  const std::string refused = "The backup " + entry.Id + " of " + BackupKeyName(entry) + " was not restored: ";
  std::string bytes;
  try {
    bytes = files_.ReadBytes(file, kMaxBackupFile);
  } catch (const FileError&) {
    throw BackupError(refused + "its file " + file + " can not be read.");
  }
  try {
    WriteBytesKeepingAttributes(files_, entry.Path, bytes);
  } catch (const FileError&) {
    throw BackupError(refused + "the file could not be written.");
  }
}

std::string TBackups::SaveTask(std::string_view path, std::string_view xml, std::string_view page,
                               std::string_view what) {
  TBackupEntry entry{{}, {}, std::string(page), std::string(what), BackupKind::Task, RegRoot::CurrentUser,
                     std::string(path), kBuildView, {}, 0, {}};
  const std::string where = "Can not back up the scheduled task " + ShownName(path) + ": ";
  if (!IsTaskPath(path)) throw BackupError(where + "it is no task path.");
  if (xml.empty()) throw BackupError(where + "its definition can not be read.");
  if (xml.size() > kMaxTaskXml) throw BackupError(where + "its definition is too large to be restored.");
  try {
    return Store(std::move(entry), xml, kBackupTaskExtension);
  } catch (const BackupError& e) {
    throw BackupError(where + e.what());
  }
}

void TBackups::RestoreTask(const TBackupEntry& entry) {
  const std::string file = Folder() + "\\" + entry.Id + kBackupTaskExtension;
  const std::string refused = "The backup " + entry.Id + " of " + BackupKeyName(entry) + " was not restored: ";
  std::string xml;
  try {
    xml = files_.ReadBytes(file, kMaxTaskXml);
  } catch (const FileError&) {
    throw BackupError(refused + "its file " + file + " can not be read.");
  }
  if (!tasks_) throw BackupError(refused + "the Task Scheduler is not at hand.");
  try {
    tasks_->Register(entry.Path, xml);
  } catch (const TaskError& e) {
    std::string reason = e.Fault() == TaskFault::Invalid ? "its file " + file + " is damaged. " : std::string();
    reason += e.what();
    if (e.Fault() == TaskFault::Refused) reason += " It must be restored by a program run as administrator.";
    throw BackupError(refused + reason);
  }
}

}  // namespace tw
