#include "routines/FileRoutines.h"

#include <optional>
#include <stdexcept>

#include "common/Text.h"
#include "routines/SystemFolders.h"

namespace tw {
namespace {

constexpr uint32_t kErrorNotSupported = 50;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr int kErrorInvalidName = 123;

// Checks a new name that wininit.ini takes unchanged: its file-name part must
// be an 8.3 name, and no part of it may hold a character that would break
// the "new=old" line or start another (control characters, "=", "[", "]").
void Check83Name(const std::string& name) {
  const size_t cut = name.find_last_of("\\:");
  const std::string part = cut == std::string::npos ? name : name.substr(cut + 1);
  const size_t dot = part.find('.');
  bool valid = dot == std::string::npos ? part.size() <= 8 : dot <= 8 && part.size() - dot - 1 <= 3;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '=' || c == '[' || c == ']') valid = false;
  if (!valid)
    throw std::runtime_error(dot == std::string::npos ? "Invalid 8.3 format filename."
                                                      : "Invalid 8.3 format short filename.");
}

bool MoveFileOnRestartWin9x(FileSystem& files, SystemInfo& system, const std::string& fileName,
                            const std::string& newName, int mode) {
  std::string iniPath = GetWindowsDir(system);
  if (iniPath.empty() || iniPath.back() != '\\') iniPath += '\\';
  iniPath += "wininit.ini";

  std::vector<std::string> lines;
  if (files.FileExists(iniPath)) lines = files.ReadLines(iniPath);
  size_t renameLine = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (AsciiEqualsNoCase(lines[i], "[rename]")) {
      renameLine = i;
      break;
    }
  }
  if (renameLine == lines.size()) lines.push_back("[rename]");

  const std::string shortFile = files.ShortPath(fileName);
  std::string shortNew;
  if (!newName.empty() && files.FileExists(newName)) {
    shortNew = files.ShortPath(newName);
  } else {
    Check83Name(newName);
    shortNew = newName;
  }
  const std::string line = mode == 1 ? "NUL=" + shortFile : shortNew + "=" + shortFile;
  lines.insert(lines.begin() + static_cast<long>(renameLine) + 1, line);
  files.WriteLines(iniPath, lines);
  return true;
}

}  // namespace

int64_t GetFolderSize(FileSystem& files, const std::string& mask) {
  const size_t slash = mask.find_last_of('\\');
  const std::string folder = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
  int64_t total = 0;
  std::vector<FileEntry> entries;
  try {
    entries = files.FindFiles(mask);
  } catch (const FileError&) {
    return 0;
  }
  for (const FileEntry& entry : entries) {
    total += static_cast<int64_t>(entry.size);
    // Only plain folders: a junction or link carries more bits and is not
    // followed, so a loop in the tree cannot recurse for ever.
    if (entry.attributes == FileAttr::Directory && !entry.name.empty() && entry.name[0] != '.')
      total += GetFolderSize(files, folder + entry.name + "\\*.*");
  }
  return total;
}

bool IsFileLocked(FileSystem& files, const std::string& fileName) {
  try {
    return files.IsLocked(fileName);
  } catch (const FileError&) {
    return false;
  }
}

int ShellFileOperation(FileSystem& files, const std::string& source, const std::string& target, int operation) {
  static constexpr ShellOp kOps[] = {ShellOp::Move, ShellOp::Copy, ShellOp::Delete, ShellOp::Rename, ShellOp::Delete};
  if (operation < 0 || operation > 4) return static_cast<int>(kErrorInvalidParameter);
  const uint32_t flags =
      operation == 4 ? ShellFlag::AllowUndo : ShellFlag::NoConfirmation | ShellFlag::FilesOnly;
  try {
    return files.ShellOperation(kOps[operation], source, target, flags);
  } catch (const FileError&) {
    return kErrorInvalidName;
  }
}

bool DeleteToRecycleBin(FileSystem& files, const std::string& fileName) {
  try {
    return files.ShellOperation(ShellOp::Delete, fileName, "", ShellFlag::AllowUndo) == 0;
  } catch (const FileError&) {
    return false;
  }
}

bool MoveFileOnRestart(FileSystem& files, SystemInfo& system, const std::string& fileName, const std::string& newName,
                       int mode) {
  const OsVersion version = system.Version();
  if (version.platform == OsPlatform::Win32s) {
    system.SetLastError(kErrorNotSupported);
    return false;
  }
  // Mode 2 without a new name would turn the rename into a delete.
  if ((mode != 1 && mode != 2) || (mode == 2 && newName.empty())) {
    system.SetLastError(kErrorInvalidParameter);
    return false;
  }
  if (version.platform == OsPlatform::WindowsNT) {
    try {
      return files.MoveAtRestart(fileName, mode == 1 ? std::string() : newName,
                                 RestartFlag::DelayUntilReboot | RestartFlag::ReplaceExisting);
    } catch (const FileError&) {
      system.SetLastError(kErrorInvalidParameter);
      return false;
    }
  }
  return MoveFileOnRestartWin9x(files, system, fileName, newName, mode);
}

void WriteBytesKeepingAttributes(FileSystem& files, const std::string& path, std::string_view bytes) {
  const std::optional<uint32_t> attributes = files.Attributes(path);
  const bool readOnly = attributes && (*attributes & FileAttr::ReadOnly);
  if (readOnly && !files.SetAttributes(path, *attributes & ~FileAttr::ReadOnly))
    throw FileError("Cannot write file \"" + path + "\". Access is denied.");
  try {
    files.WriteBytes(path, bytes);
  } catch (const FileError&) {
    if (readOnly) files.SetAttributes(path, *attributes);
    throw;
  }
  if (attributes && files.Attributes(path) != attributes) files.SetAttributes(path, *attributes);
}

}  // namespace tw
