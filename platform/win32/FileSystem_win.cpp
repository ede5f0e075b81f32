// Files and folders through the kernel's W functions with WidePath, which
// reach files deeper than 260 characters; the shell's file operations
// through SHFileOperationA, which knows no such path: a move or a deletion
// that asks for no undo is made by the kernel where a path is that long.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>

#include "common/Text.h"
#include "platform/win32/CheckedFiles_win.h"
#include "platform/win32/FolderRights_win.h"
#include "platform/win32/WidePath_win.h"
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

// A move or deletion of one file whose path is too long for the shell, as
// the shell would make it: a move onto a folder puts the file inside, one
// onto a file replaces it only where no question was to be asked, and a move
// to another drive copies and deletes. Nothing (the shell is asked) for a
// folder, a pattern or another operation.
std::optional<int> LongPathOperation(ShellOp op, const std::string& from, const std::string& to, uint32_t flags) {
  if (op != ShellOp::Move && op != ShellOp::Delete) return std::nullopt;
  if (from.find_first_of("*?") != std::string::npos) return std::nullopt;
  const std::wstring source = WidePath(from);
  const DWORD attributes = GetFileAttributesW(source.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return static_cast<int>(GetLastError());
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
  if (op == ShellOp::Delete) return ::DeleteFileW(source.c_str()) ? 0 : static_cast<int>(GetLastError());
  std::wstring target = WidePath(to);
  const DWORD into = GetFileAttributesW(target.c_str());
  if (into != INVALID_FILE_ATTRIBUTES && (into & FILE_ATTRIBUTE_DIRECTORY)) {
    const size_t slash = from.find_last_of("\\/");
    target = WidePath(to + (to.ends_with('\\') ? "" : "\\") + from.substr(slash == std::string::npos ? 0 : slash + 1));
  }
  DWORD how = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
  if (flags & ShellFlag::NoConfirmation) how |= MOVEFILE_REPLACE_EXISTING;
  return MoveFileExW(source.c_str(), target.c_str(), how)
             ? 0
             : static_cast<int>(GetLastError());
}

class Win32FileSystem final : public FileSystem {
 public:
  std::vector<FileEntry> FindFiles(const std::string& mask) override {
    RequireNoNulPath(mask);
    std::vector<FileEntry> entries;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WidePath(mask).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
      entries.push_back({NarrowText(found.cFileName), found.dwFileAttributes,
                         (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
  }

  std::optional<uint32_t> Attributes(const std::string& path) override {
    RequireNoNulPath(path);
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
  }

  bool SetAttributes(const std::string& path, uint32_t attributes) override {
    RequireNoNulPath(path);
    return SetFileAttributesW(WidePath(path).c_str(), attributes & ~FileAttr::Directory) != 0;
  }

  std::optional<uint64_t> FileSize(const std::string& path) override {
    RequireNoNulPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  }

  std::optional<FileStamp> Stamp(const std::string& path) override {
    RequireNoNulPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    return FileStamp{(static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
                     (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime};
  }

  std::vector<std::string> ReadLines(const std::string& path) override {
    return SplitLines(ReadBytes(path, kMaxTextFile));
  }

  CreateResult CreateNewFile(const std::string& path, std::string_view bytes) override {
    RequireNoNulPath(path);
    // CREATE_NEW never opens an existing file, so nothing is overwritten.
    const std::wstring wide = WidePath(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A folder of that name gives "access denied" rather than "exists".
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
          GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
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
    ::DeleteFileW(wide.c_str());
    return CreateResult::Failed;
  }

  bool AppendToFile(const std::string& path, std::string_view bytes) override {
    RequireNoNulPath(path);
    // Refused as Windows refuses it (Wine running as root would write).
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      return false;
    // Write rights too (not append-only), so a short write can be cut off
    // again: a failed append leaves the file as it was.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
    return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
           0;
  }

  std::string ReadBytes(const std::string& path, uint64_t limit) override {
    RequireNoNulPath(path);
    HANDLE file = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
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
    return CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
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
    return ::DeleteFileW(WidePath(path).c_str()) != 0;
  }

  bool RemoveFolder(const std::string& path) override {
    RequireNoNulPath(path);
    return RemoveDirectoryW(WidePath(path).c_str()) != 0;
  }

  int ShellOperation(ShellOp op, const std::string& from, const std::string& to, uint32_t flags) override {
    RequireNoNulPath(from);
    RequireNoNulPath(to);
    // An empty source would be an empty list, which the shell may take for
    // "nothing" or for the current folder.
    if (from.empty()) return ERROR_FILE_NOT_FOUND;
    if ((from.size() > kWin32ShortPathLimit || to.size() > kWin32ShortPathLimit) && !(flags & ShellFlag::AllowUndo))
      if (const auto done = LongPathOperation(op, from, to, flags)) return *done;
    const std::string source = NameList(from);
    const std::string target = NameList(to);
    SHFILEOPSTRUCTA operation{};
    // The window that is active on this thread owns the shell's questions.
    operation.hwnd = GetActiveWindow();
    operation.wFunc = static_cast<UINT>(op);
    operation.pFrom = source.c_str();
    operation.pTo = op == ShellOp::Delete ? nullptr : target.c_str();
    // The shell never puts up an error box of its own: the caller tells the
    // user what failed (or, run by a scheduled task, nobody is there to
    // answer one). With no window to own it, it shows no progress either.
    operation.fFlags = static_cast<FILEOP_FLAGS>(flags | FOF_NOERRORUI | (operation.hwnd ? 0 : FOF_SILENT));
    const int result = SHFileOperationA(&operation);
    // A question answered with No leaves the file where it was.
    if (result == 0 && operation.fAnyOperationsAborted) return ERROR_CANCELLED;
    return result;
  }

  CheckedOutcome CheckedOpen(const std::string& path, FileIdentity* identity) override {
    return Win32CheckedOpen(path, identity);
  }

  CheckedOutcome CheckedMove(const std::string& from, const std::string& to,
                             std::optional<FileIdentity> expected) override {
    return Win32CheckedMove(from, to, expected);
  }

  CheckedOutcome CheckedRemove(const std::string& path, std::optional<FileIdentity> expected) override {
    return Win32CheckedRemove(path, expected);
  }

  FileLock LockState(const std::string& path) override {
    RequireNoNulPath(path);
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return FileLock::Free;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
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
