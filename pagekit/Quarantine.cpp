#include "pagekit/Quarantine.h"

#include <unordered_set>

#include "common/Text.h"

namespace tw {

namespace {

// Length of the root of an absolute path: "C:\" (3) or "\\server\share\";
// 0 when the path has no such root.
size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':' && path[2] == '\\')
    return 3;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const size_t server = path.find('\\', 2);
    if (server == std::string_view::npos || server == 2) return 0;
    const size_t share = path.find('\\', server + 1);
    if (share == std::string_view::npos || share == server + 1) return 0;
    return share + 1;
  }
  return 0;
}

// A name the register can hold as a key and read back unchanged: no "=" or
// control character, nothing the profile reader trims or takes for a
// comment or a section.
std::string RegisterSafeName(std::string_view name) {
  std::string safe(name);
  for (char& c : safe)
    if (c == '=' || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (!safe.empty() && (safe.front() == ';' || safe.front() == '[' || safe.front() == ' ')) safe = "_" + safe;
  while (!safe.empty() && safe.back() == ' ') safe.back() = '_';
  return safe;
}

// "x.exe" and n -> "x(n).exe"; a name without an extension gets "(n)" at the end.
std::string NumberedName(const std::string& name, int n) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  std::string numbered(name, 0, dot);
  numbered.append("(").append(std::to_string(n)).append(")");
  numbered.append(name, dot, std::string::npos);
  return numbered;
}

// A step Windows keeps as it is written: not a device name ("CON",
// "NUL.txt", "COM1"), which opens the device in every folder, and not ending
// in a dot or a blank, which Windows drops, reaching another file.
bool IsPlainName(std::string_view step) {
  if (step.back() == '.' || step.back() == ' ') return false;
  std::string stem(step.substr(0, step.find('.')));
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  stem = AsciiUpper(stem);
  static constexpr const char* kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : kDevices)
    if (stem == device) return false;
  // COM1..COM9 and LPT1..LPT9 (also with the superscript digits ¹²³, which
  // arrive here as their UTF-8 bytes).
  if (stem.size() >= 4 && (stem.starts_with("COM") || stem.starts_with("LPT"))) {
    const std::string_view digit = std::string_view(stem).substr(3);
    if ((digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" || digit == "\xC2\xB2" ||
        digit == "\xC2\xB3")
      return false;
  }
  return true;
}

}  // namespace

std::string FailureSummary(const std::vector<std::string>& failures) {
  constexpr size_t kNamed = 15;
  std::string text;
  for (size_t i = 0; i < failures.size() && i < kNamed; ++i) text += (i ? "\r\n" : "") + failures[i];
  if (failures.size() > kNamed) text += "\r\n(and " + std::to_string(failures.size() - kNamed) + " more)";
  return text;
}

bool IsPlainFilePath(std::string_view path) {
  const size_t root = RootLength(path);
  if (root == 0 || root == path.size()) return false;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|' || c == '/')
      return false;
  }
  if (path.find(':', 2) != std::string_view::npos) return false;  // streams and second drives
  // "\\.\" and "\\?\" open devices and the raw name space, not a share.
  if (root > 3 && (path[2] == '.' || path[2] == '?') && path[3] == '\\') return false;
  std::string_view rest = path.substr(root);
  while (true) {
    const size_t slash = rest.find('\\');
    const std::string_view step = rest.substr(0, slash);
    if (step.empty() || step == "." || step == ".." || !IsPlainName(step)) return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string OriginalFileName(const TQuarantineEntry& entry) {
  if (entry.OriginalPath.empty() || entry.OriginalPath.back() == '\\') return entry.StoredName;
  return FileNameOf(entry.OriginalPath);
}

std::string OriginalFullPath(const TQuarantineEntry& entry) {
  if (entry.OriginalPath.empty() || entry.OriginalPath.back() == '\\') return entry.OriginalPath + entry.StoredName;
  return entry.OriginalPath;
}

TQuarantine::TQuarantine(FileSystem& files, IniFile& ini, std::string appPath)
    : files_(files), ini_(ini), appPath_(std::move(appPath)) {}

std::string TQuarantine::PathOf(std::string_view storedName) const {
  return Folder() + "\\" + std::string(storedName);
}

std::vector<TQuarantineEntry> TQuarantine::ReadRegister() const {
  std::vector<TQuarantineEntry> entries;
  for (const std::string& line : ini_.ReadSectionValues(kQuarantineSection)) {
    const size_t eq = line.find('=');
    TQuarantineEntry entry;
    entry.StoredName = line.substr(0, eq);
    if (eq != std::string::npos) entry.OriginalPath = line.substr(eq + 1);
    if (!entry.StoredName.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

TQuarantine::FolderState TQuarantine::EnsureFolder(std::string folder) {
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const size_t root = RootLength(folder + "\\");
  if (root == 0) return FolderState::Failed;
  if (root > folder.size()) return files_.FolderExists(folder + "\\") ? FolderState::Ready : FolderState::Failed;
  // Each step from the root down: one that is there must be a folder of its
  // own, not a link to another; a missing one is made.
  size_t at = root;
  while (at <= folder.size()) {
    size_t slash = folder.find('\\', at);
    if (slash == std::string::npos) slash = folder.size();
    const std::string step = folder.substr(0, slash);
    const auto attributes = files_.Attributes(step);
    if (attributes && (*attributes & FileAttr::ReparsePoint)) return FolderState::Redirected;
    if (!attributes) {
      files_.CreateFolder(step);
      if (!files_.FolderExists(step)) return FolderState::Failed;
    } else if (!(*attributes & FileAttr::Directory)) {
      return FolderState::Failed;  // a file stands in the way
    }
    at = slash + 1;
  }
  return FolderState::Ready;
}

bool TQuarantine::IsStoredNameSafe(std::string_view storedName) const {
  return storedName.find('\\') == std::string_view::npos && IsPlainFilePath(PathOf(storedName));
}

std::optional<std::string> TQuarantine::FreeName(const std::string& wanted) const {
  std::unordered_set<std::string> keys;
  for (const TQuarantineEntry& entry : ReadRegister()) keys.insert(AsciiLower(entry.StoredName));
  const std::string base = RegisterSafeName(wanted);
  for (int n = 1; n < 100000; ++n) {
    const std::string candidate = n == 1 ? base : NumberedName(base, n);
    if (!keys.count(AsciiLower(candidate)) && !files_.Attributes(PathOf(candidate))) return candidate;
  }
  return std::nullopt;
}

QuarantineResult TQuarantine::QuarantineFile(const std::string& path, std::string* storedName,
                                             std::optional<FileIdentity> expected) {
  if (!IsPlainFilePath(path)) return QuarantineResult::NotAFile;
  const std::string inside = AsciiLower(Folder() + "\\");
  if (AsciiLower(path).starts_with(inside)) return QuarantineResult::InQuarantine;
  const auto attributes = files_.Attributes(path);
  if (!attributes) return QuarantineResult::NotFound;
  if (*attributes & FileAttr::Directory) return QuarantineResult::NotAFile;
  switch (EnsureFolder(Folder())) {
    case FolderState::Ready: break;
    case FolderState::Redirected: return QuarantineResult::FolderRedirected;
    case FolderState::Failed: return QuarantineResult::NoFolder;
  }

  // The line is written before the move: a file in the folder without its
  // line would be lost to the user, while a line without its file only shows
  // as missing. The register keeps the original folder; a renamed file keeps
  // its whole path. Choosing the name and writing its line is one change
  // under the register's lock, so another program quarantining a file of the
  // same name at the same time takes another name.
  const std::string name = FileNameOf(path);
  std::optional<std::string> stored;
  try {
    const auto held = ini_.Lock();
    stored = FreeName(name);
    if (!stored) return QuarantineResult::MoveFailed;
    ini_.WriteString(kQuarantineSection, *stored, *stored == name ? FolderOf(path) : path);
  } catch (const ProfileError&) {
    return QuarantineResult::RegisterFailed;
  }
  const std::string target = PathOf(*stored);
  const CheckedOutcome moved = files_.CheckedMove(path, target, expected);
  if (moved == CheckedOutcome::Done) {
    if (storedName) *storedName = *stored;
    return QuarantineResult::Moved;
  }
  // A copy to another drive whose original could not be removed, and whose
  // copy could not be taken away again either, keeps its line.
  if (moved == CheckedOutcome::Failed && files_.FileExists(target) && files_.Attributes(path)) {
    if (storedName) *storedName = *stored;
    return QuarantineResult::CopyLeft;
  }
  try {
    ini_.DeleteKey(kQuarantineSection, *stored);
  } catch (const ProfileError&) {
    // The line stays and shows as missing; the file is untouched.
  }
  switch (moved) {
    case CheckedOutcome::Missing: return QuarantineResult::NotFound;
    case CheckedOutcome::Redirected: return QuarantineResult::Redirected;
    case CheckedOutcome::TargetRedirected: return QuarantineResult::FolderRedirected;
    default: return QuarantineResult::MoveFailed;
  }
}

RestoreResult TQuarantine::Restore(const TQuarantineEntry& entry) {
  if (!IsStoredNameSafe(entry.StoredName)) return RestoreResult::Failed;
  const std::string source = PathOf(entry.StoredName);
  if (!files_.FileExists(source)) return RestoreResult::Missing;
  std::string target = OriginalFullPath(entry);
  // A hand-written line may name the folder without its backslash.
  if (!entry.OriginalPath.empty() && entry.OriginalPath.back() != '\\' && files_.FolderExists(entry.OriginalPath))
    target = entry.OriginalPath + "\\" + entry.StoredName;
  if (!IsPlainFilePath(target)) return RestoreResult::Failed;
  if (files_.Attributes(target)) return RestoreResult::TargetTaken;
  switch (EnsureFolder(FolderOf(target))) {
    case FolderState::Ready: break;
    case FolderState::Redirected: return RestoreResult::TargetRedirected;
    case FolderState::Failed: return RestoreResult::Failed;
  }
  switch (files_.CheckedMove(source, target)) {
    case CheckedOutcome::Done: break;
    case CheckedOutcome::Missing: return RestoreResult::Missing;
    case CheckedOutcome::TargetTaken: return RestoreResult::TargetTaken;
    case CheckedOutcome::TargetRedirected: return RestoreResult::TargetRedirected;
    default: return RestoreResult::Failed;
  }
  ini_.DeleteKey(kQuarantineSection, entry.StoredName);
  return RestoreResult::Restored;
}

bool TQuarantine::Delete(const TQuarantineEntry& entry) {
  // A hand-written key must not lead the delete out of the folder.
  if (!IsStoredNameSafe(entry.StoredName)) return false;
  const std::string path = PathOf(entry.StoredName);
  if (files_.Attributes(path)) {
    const CheckedOutcome removed = files_.CheckedRemove(path);
    if (removed != CheckedOutcome::Done && removed != CheckedOutcome::Missing) return false;
  }
  ini_.DeleteKey(kQuarantineSection, entry.StoredName);
  return true;
}

}  // namespace tw
