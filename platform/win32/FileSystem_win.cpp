// Files and folders through the kernel's A functions; the shell's file
// operations through SHFileOperationA.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "common/Text.h"
#include "platform/win32/FolderRights_win.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// Text files the program reads are INI and list files; anything larger is no such file.
constexpr uint64_t kMaxTextFile = 256u << 20;

// A name list as the shell expects it: each name NUL-ended, one more NUL at
// the end. Built at the length of the text, so no path is cut.
std::string NameList(const std::string& path) {
  std::string list = path;
  list.push_back('\0');
  list.push_back('\0');
  return list;
}

class Win32FileSystem final : public FileSystem {
 public:
  std::vector<FileEntry> FindFiles(const std::string& mask) override {
    RequireNoNulPath(mask);
    std::vector<FileEntry> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(mask.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
      entries.push_back({found.cFileName, found.dwFileAttributes,
                         (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
  }

  std::optional<uint32_t> Attributes(const std::string& path) override {
    RequireNoNulPath(path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
  }

  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    RequireNoNulPath(path);
    return SetFileAttributesA(path.c_str(), attributes & ~FileAttr::Directory) != 0;
  }

  std::optional<uint64_t> FileSize(const std::string& path) override {
    RequireNoNulPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  std::vector<std::string> ReadLines(const std::string& path) override {
    return SplitLines(ReadBytes(path, kMaxTextFile));
  }

  CreateResult CreateNewFile(const std::string& path, std::string_view bytes) override {
    RequireNoNulPath(path);
    // CREATE_NEW never opens an existing file, so nothing is overwritten.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A folder of that name gives "access denied" rather than "exists".
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return CreateResult::NameTaken;
      return CreateResult::Failed;
    }
    DWORD written = 0;
    bool ok = bytes.size() <= 0xFFFFFFFFu &&
              (bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) &&
              written == bytes.size();
    ok = CloseHandle(file) && ok;
    if (ok) return CreateResult::Created;
    // The file is the one just made here: taking it away touches nothing else.
    ::DeleteFileA(path.c_str());
    return CreateResult::Failed;
  }

  bool AppendToFile(const std::string& path, std::string_view bytes) override {
    RequireNoNulPath(path);
    // Refused as Windows refuses it (Wine running as root would write).
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      return false;
    // Write rights too (not append-only), so a short write can be cut off
    // again: a failed append leaves the file as it was.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{}, end{};
    bool ok = GetFileSizeEx(file, &size) && SetFilePointerEx(file, size, &end, FILE_BEGIN);
    DWORD written = 0;
    ok = ok && bytes.size() <= 0xFFFFFFFFu &&
         (bytes.empty() || WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) &&
         written == bytes.size();
    if (!ok && SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) SetEndOfFile(file);
    ok = CloseHandle(file) && ok;
    return ok;
  }

  bool MoveReplacing(const std::string& from, const std::string& to) override {
    RequireNoNulPath(from);
    RequireNoNulPath(to);
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  std::string ReadBytes(const std::string& path, uint64_t limit) override {
    RequireNoNulPath(path);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw FileError("Cannot open file \"" + path + "\"");
    LARGE_INTEGER size{};
    std::string bytes;
    bool ok = GetFileSizeEx(file, &size);
    const bool tooLarge = ok && static_cast<uint64_t>(size.QuadPart) > std::min<uint64_t>(limit, 0xFFFFFFFFu);
    ok = ok && !tooLarge;
    if (ok) {
      bytes.resize(static_cast<size_t>(size.QuadPart));
      DWORD got = 0;
      ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
      bytes.resize(got);
    }
    CloseHandle(file);
    if (tooLarge) throw FileError("Cannot read file \"" + path + "\". The file is too large.");
    if (!ok) throw FileError("Cannot read file \"" + path + "\"");
    return bytes;
  }

  bool CreateFolder(const std::string& path) override {
    RequireNoNulPath(path);
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
  }

  bool WritableByStandardUsers(const std::string& folder) override {
    RequireNoNulPath(folder);
    return Win32FolderWritableByStandardUsers(folder);
  }

  bool CreateAdminOnlyFolder(const std::string& folder) override {
    RequireNoNulPath(folder);
    return Win32CreateAdminOnlyFolder(folder);
  }

  bool RemoveFile(const std::string& path) override {
    RequireNoNulPath(path);
    return ::DeleteFileA(path.c_str()) != 0;
  }

  bool RemoveFolder(const std::string& path) override {
    RequireNoNulPath(path);
    return RemoveDirectoryA(path.c_str()) != 0;
  }

  int ShellOperation(ShellOp op, const std::string& from, const std::string& to, uint32_t flags) override {
    RequireNoNulPath(from);
    RequireNoNulPath(to);
    // An empty source would be an empty list, which the shell may take for
    // "nothing" or for the current folder.
    if (from.empty()) return ERROR_FILE_NOT_FOUND;
    const std::string source = NameList(from);
    const std::string target = NameList(to);
    SHFILEOPSTRUCTA operation{};
    // The window that is active on this thread owns the shell's questions.
    operation.hwnd = GetActiveWindow();
    operation.wFunc = static_cast<UINT>(op);
    operation.pFrom = source.c_str();
    operation.pTo = op == ShellOp::Delete ? nullptr : target.c_str();
    operation.fFlags = static_cast<FILEOP_FLAGS>(flags);
    const int result = SHFileOperationA(&operation);
    // A question answered with No leaves the file where it was.
    if (result == 0 && operation.fAnyOperationsAborted) return ERROR_CANCELLED;
    return result;
  }

  FileLock LockState(const std::string& path) override {
    RequireNoNulPath(path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FileLock::Free;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return FileLock::Free;
    }
    // A read-only file is refused too, but no administrator could write it
    // either: that is the file's own state, not this user's rights.
    if (GetLastError() == ERROR_ACCESS_DENIED && !(attributes & FILE_ATTRIBUTE_READONLY)) return FileLock::Refused;
    return FileLock::InUse;
  }

  bool MoveAtRestart(const std::string& from, const std::string& to, uint32_t flags) override {
    RequireNoNulPath(from);
    RequireNoNulPath(to);
    return MoveFileExA(from.c_str(), to.empty() ? nullptr : to.c_str(), flags) != 0;
  }

  std::string ShortPath(const std::string& path) override {
    RequireNoNulPath(path);
    std::string buffer(MAX_PATH + 1, '\0');
    while (true) {
      const DWORD length = GetShortPathNameA(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
      if (length == 0) return {};
      if (length < buffer.size()) {
        buffer.resize(length);
        return buffer;
      }
      buffer.assign(length + 1, '\0');
    }
  }
};

}  // namespace

std::unique_ptr<FileSystem> CreateWin32FileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace tw
