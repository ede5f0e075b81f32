// Moves and deletions that act on the file the path named when it was
// opened. A path is opened with FILE_FLAG_OPEN_REPARSE_POINT, so a link at
// its end is opened itself (and refused), and the name the system gives the
// open file (GetFinalPathNameByHandleW) must be the path asked for: a
// junction or link on the way would give the name of the place it leads to.
// The rename goes through ntdll's NtSetInformationFile, relative to a handle
// of the target folder opened the same way: SetFileInformationByHandle
// takes no folder handle under Wine, and a folder swapped for a junction
// after its check can no longer send the file elsewhere.
#include "platform/win32/CheckedFiles_win.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

#include "platform/win32/WidePath_win.h"

namespace tw {
namespace {

using NtSetInformationFileFn = NTSTATUS(NTAPI*)(HANDLE, PIO_STATUS_BLOCK, PVOID, ULONG, ULONG);
using NtCreateFileFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                        ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);

constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035L);
constexpr NTSTATUS kNotSameDevice = static_cast<NTSTATUS>(0xC00000D4L);
constexpr ULONG kRenameInformation = 10;  // FileRenameInformation
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kCopyChunk = 1u << 20;

struct NativeCalls {
  NtSetInformationFileFn setInformation = nullptr;
  NtCreateFileFn createFile = nullptr;
};

// ntdll is in every process; its two calls are looked up once.
const NativeCalls& Native() {
  static const NativeCalls calls = [] {
    NativeCalls found;
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
      found.setInformation = reinterpret_cast<NtSetInformationFileFn>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
      found.createFile =
          reinterpret_cast<NtCreateFileFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
    }
    return found;
  }();
  return calls;
}

class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (Valid()) CloseHandle(handle_);
  }
  void Reset(HANDLE handle) {
    if (Valid()) CloseHandle(handle_);
    handle_ = handle;
  }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// "\\?\C:\x" and "\\?\UNC\server\share\x" as "C:\x" and "\\server\share\x",
// without a separator at the end (a drive's root keeps its own).
std::wstring Plain(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) path = L"\\\\" + path.substr(8);
  else if (path.starts_with(L"\\\\?\\")) path = path.substr(4);
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

// The path as the system names the file when it reaches it without a link:
// whole (GetFullPathNameW), with the long name of each step that has one.
std::wstring NamedAs(const std::wstring& wide) {
  std::wstring full(wide.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return Plain(wide);
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.assign(length + 1, L'\0');
  }
  std::wstring named(full.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetLongPathNameW(full.c_str(), named.data(), static_cast<DWORD>(named.size()));
    if (length == 0) return Plain(full);
    if (length < named.size()) {
      named.resize(length);
      return Plain(named);
    }
    named.assign(length + 1, L'\0');
  }
}

std::optional<std::wstring> FinalName(HANDLE file) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return std::nullopt;
    if (length < name.size()) {
      name.resize(length);
      return Plain(name);
    }
    name.assign(length + 1, L'\0');
  }
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The open file's name on its volume ("\dir\file"). Wine's
// GetFinalPathNameByHandleW answers ERROR_MORE_DATA for any name longer than
// MAX_PATH, whatever the buffer; this is what it is built on.
std::optional<std::wstring> NameOnVolume(HANDLE file) {
  std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 2 * MAX_PATH * sizeof(wchar_t));
  for (;;) {
    if (GetFileInformationByHandleEx(file, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size()))) break;
    if (GetLastError() != ERROR_MORE_DATA || buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
  std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
  while (name.size() > 1 && name.back() == L'\\') name.pop_back();
  return name;
}

// Whether the open file is the one `asked` ("C:\dir\file" or
// "\\server\share\dir\file") names: its final name is that path, or, where
// the system cannot give a final name that long, its name on its volume is
// the path after the root and the volume is the root's. Nothing when no
// name can be had: that is no proof either way.
std::optional<bool> IsNamed(HANDLE file, DWORD volumeSerial, const std::wstring& asked) {
  if (const auto final = FinalName(file)) return SameName(*final, asked);
  if (GetLastError() != ERROR_MORE_DATA) return std::nullopt;
  size_t root = 0;
  if (asked.size() >= 2 && asked[1] == L':') {
    root = 2;
  } else if (asked.starts_with(L"\\\\")) {
    const size_t server = asked.find(L'\\', 2);
    root = server == std::wstring::npos ? std::wstring::npos : asked.find(L'\\', server + 1);
  }
  if (root == 0 || root == std::wstring::npos) return false;
  const std::wstring rootFolder = asked.substr(0, root) + L"\\";
  DWORD serial = 0;
  if (!GetVolumeInformationW(rootFolder.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) ||
      serial != volumeSerial)
    return false;
  const auto onVolume = NameOnVolume(file);
  if (!onVolume) return std::nullopt;
  std::wstring rest = asked.substr(root);
  if (rest.empty()) rest = L"\\";
  return SameName(*onVolume, rest);
}

struct Opened {
  CheckedOutcome outcome = CheckedOutcome::Failed;
  Handle file;
  BY_HANDLE_FILE_INFORMATION info{};
};

// Opens the path without following a link, with the first of the rights
// that is granted (the later ones ask for less), and checks that it is what
// the path names: Done with the handle, or why not.
void OpenChecked(const std::string& path, std::initializer_list<DWORD> rights, Opened& opened) {
  RequireNoNulPath(path);
  opened.outcome = CheckedOutcome::Failed;
  const std::wstring wide = WidePath(path);
  DWORD error = ERROR_ACCESS_DENIED;
  for (DWORD access : rights) {
    opened.file.Reset(CreateFileW(wide.c_str(), access | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (opened.file.Valid()) break;
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED) break;
  }
  if (!opened.file.Valid()) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) opened.outcome = CheckedOutcome::Missing;
    return;
  }
  if (!GetFileInformationByHandle(opened.file.Get(), &opened.info)) return;
  if (opened.info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    opened.outcome = CheckedOutcome::Redirected;
    return;
  }
  const auto named = IsNamed(opened.file.Get(), opened.info.dwVolumeSerialNumber, NamedAs(wide));
  if (named) opened.outcome = *named ? CheckedOutcome::Done : CheckedOutcome::Redirected;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool IsFolder(const Opened& opened) { return (opened.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Deletes the open file (opened with DELETE); a read-only one loses the
// attribute first and gets it back when the deletion fails.
bool Dispose(HANDLE file, DWORD attributes) {
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  FILE_BASIC_INFO basic{};
  if (readOnly) {
    basic.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY) ? (attributes & ~FILE_ATTRIBUTE_READONLY)
                                                                    : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) return false;
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition)) return true;
  if (readOnly) {
    basic.FileAttributes = attributes;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
  }
  return false;
}

std::wstring LeafOf(const std::string& to) {
  const std::wstring wide = WidePath(to);
  return wide.substr(wide.find_last_of(L'\\') + 1);
}

// The new name, given relative to the open folder.
NTSTATUS RenameInto(HANDLE file, HANDLE folder, const std::wstring& leaf) {
  if (!Native().setInformation) return kNotSameDevice;
  const size_t bytes = leaf.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + bytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<ULONG>(bytes);
  std::copy(leaf.begin(), leaf.end(), rename->FileName);
  IO_STATUS_BLOCK status{};
  return Native().setInformation(file, &status, buffer.data(), static_cast<ULONG>(buffer.size()), kRenameInformation);
}

// A new file of that name in the open folder, never an existing one.
NTSTATUS CreateInto(HANDLE folder, const std::wstring& leaf, Handle& made) {
  if (!Native().createFile) return static_cast<NTSTATUS>(0xC0000002L);  // not implemented
  UNICODE_STRING name{};
  name.Buffer = const_cast<wchar_t*>(leaf.c_str());
  name.Length = name.MaximumLength = static_cast<USHORT>(leaf.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK status{};
  HANDLE handle = nullptr;
  const NTSTATUS result = Native().createFile(
      &handle, GENERIC_WRITE | DELETE | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL, 0,
      FILE_CREATE, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  if (result >= 0) made.Reset(handle);
  return result;
}

bool CopyContent(HANDLE from, HANDLE to) {
  std::vector<char> chunk(kCopyChunk);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, chunk.data(), kCopyChunk, &got, nullptr)) return false;
    if (got == 0) break;
    DWORD written = 0;
    if (!WriteFile(to, chunk.data(), got, &written, nullptr) || written != got) return false;
  }
  // Times and attributes as the original had them.
  FILE_BASIC_INFO basic{};
  return GetFileInformationByHandleEx(from, FileBasicInfo, &basic, sizeof basic) &&
         SetFileInformationByHandle(to, FileBasicInfo, &basic, sizeof basic);
}

// To another volume: copied into a new file there, then the original
// deleted through its handle; a copy whose original stays is taken away.
CheckedOutcome CopyAcross(const Opened& source, HANDLE folder, const std::wstring& leaf) {
  Handle copy;
  const NTSTATUS created = CreateInto(folder, leaf, copy);
  if (created == kNameCollision) return CheckedOutcome::TargetTaken;
  if (created < 0 || !copy.Valid()) return CheckedOutcome::Failed;
  if (CopyContent(source.file.Get(), copy.Get()) && Dispose(source.file.Get(), source.info.dwFileAttributes))
    return CheckedOutcome::Done;
  FILE_BASIC_INFO plain{};
  plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(copy.Get(), FileBasicInfo, &plain, sizeof plain);
  Dispose(copy.Get(), FILE_ATTRIBUTE_NORMAL);
  return CheckedOutcome::Failed;
}

}  // namespace

CheckedOutcome Win32CheckedOpen(const std::string& path, FileIdentity* identity) {
  Opened opened;
  OpenChecked(path, {FILE_READ_ATTRIBUTES}, opened);
  if (opened.outcome == CheckedOutcome::Done && identity) *identity = IdentityOf(opened.info);
  return opened.outcome;
}

CheckedOutcome Win32CheckedMove(const std::string& from, const std::string& to, std::optional<FileIdentity> expected) {
  RequireNoNulPath(to);
  Opened source;
  OpenChecked(from,
              {DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | FILE_READ_DATA,
               DELETE | FILE_READ_ATTRIBUTES | FILE_READ_DATA},
              source);
  if (source.outcome != CheckedOutcome::Done) return source.outcome;
  if (expected && IdentityOf(source.info) != *expected) return CheckedOutcome::Redirected;
  if (IsFolder(source)) return CheckedOutcome::Failed;
  const size_t slash = to.find_last_of('\\');
  if (slash == std::string::npos || slash + 1 == to.size()) return CheckedOutcome::Failed;
  Opened folder;
  OpenChecked(to.substr(0, slash + 1), {FILE_TRAVERSE | FILE_ADD_FILE | FILE_READ_ATTRIBUTES}, folder);
  if (folder.outcome == CheckedOutcome::Redirected) return CheckedOutcome::TargetRedirected;
  if (folder.outcome != CheckedOutcome::Done || !IsFolder(folder)) return CheckedOutcome::Failed;
  const std::wstring leaf = LeafOf(to);
  if (source.info.dwVolumeSerialNumber == folder.info.dwVolumeSerialNumber) {
    const NTSTATUS renamed = RenameInto(source.file.Get(), folder.file.Get(), leaf);
    if (renamed >= 0) return CheckedOutcome::Done;
    if (renamed == kNameCollision) return CheckedOutcome::TargetTaken;
    if (renamed != kNotSameDevice) return CheckedOutcome::Failed;
  }
  return CopyAcross(source, folder.file.Get(), leaf);
}

CheckedOutcome Win32CheckedRemove(const std::string& path, std::optional<FileIdentity> expected) {
  Opened opened;
  OpenChecked(path, {DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, DELETE | FILE_READ_ATTRIBUTES}, opened);
  if (opened.outcome != CheckedOutcome::Done) return opened.outcome;
  if (expected && IdentityOf(opened.info) != *expected) return CheckedOutcome::Redirected;
  if (IsFolder(opened)) return CheckedOutcome::Failed;
  return Dispose(opened.file.Get(), opened.info.dwFileAttributes) ? CheckedOutcome::Done : CheckedOutcome::Failed;
}

}  // namespace tw
