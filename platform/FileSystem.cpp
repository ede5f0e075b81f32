#include "platform/FileSystem.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace tw {
namespace {

// How many names a write tries for its new file before it gives up.
constexpr int kTemporaryNameTries = 200;

// "tw" + four hex digits + ".tmp": short, so the new file's path is hardly
// longer than the file's. Each process starts at a place of its own, so two
// programs writing into one folder seldom try the same name first.
std::string TemporaryName() {
  static std::atomic<uint32_t> next{
      static_cast<uint32_t>(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) *
                            2654435761u)};
  char name[16];
  std::snprintf(name, sizeof name, "tw%04X.tmp", static_cast<unsigned>(next++ & 0xFFFF));
  return name;
}

}  // namespace

void FileSystem::WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes.append(line).append("\r\n");
  WriteBytes(path, bytes);
}

void FileSystem::WriteBytes(const std::string& path, std::string_view bytes) {
  RequireNoNulPath(path);
  const auto old = Attributes(path);
  if (old && (*old & (FileAttr::ReadOnly | FileAttr::Directory)))
    throw FileError("Cannot create file \"" + path + "\". Access is denied.");
  // Written beside the file, then put in its place: a failure on the way
  // leaves the old file whole. The new file's name is one nothing has, so the
  // only file this ever removes is the one it made.
  const size_t slash = path.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const std::string temporary = folder + TemporaryName();
    switch (CreateNewFile(temporary, bytes)) {
      case CreateResult::NameTaken:
        continue;
      case CreateResult::Failed:
        throw FileError("Cannot create file \"" + path + "\"");
      case CreateResult::Created:
        break;
    }
    if (!MoveReplacing(temporary, path)) {
      RemoveFile(temporary);
      throw FileError("Cannot write file \"" + path + "\"");
    }
    // The file takes the new file's attributes; hidden and system stay.
    if (old && (*old & (FileAttr::Hidden | FileAttr::System))) SetAttributes(path, *old);
    return;
  }
  throw FileError("Cannot create file \"" + path + "\": every name for a temporary file beside it is taken.");
}

std::optional<FileIdentity> FileSystem::CheckedIdentity(const std::string& path) {
  FileIdentity identity;
  if (CheckedOpen(path, &identity) != CheckedOutcome::Done) return std::nullopt;
  return identity;
}

bool FileSystem::FileExists(const std::string& path) {
  const auto attributes = Attributes(path);
  return attributes && !(*attributes & FileAttr::Directory);
}

bool FileSystem::FolderExists(const std::string& path) {
  const auto attributes = Attributes(path);
  return attributes && (*attributes & FileAttr::Directory);
}

void RequireNoNulPath(std::string_view path) {
  if (path.find('\0') != std::string_view::npos)
    throw FileError("Invalid file name (holds a NUL character): " + std::string(path.substr(0, path.find('\0'))));
}

}  // namespace tw
