#include "platform/win32/RegistryNative_win.h"

#include <winternl.h>

#include <vector>

namespace tw::native {
namespace {

using NtOpenKeyFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES);
using NtCreateKeyFn = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, ULONG, PUNICODE_STRING, ULONG, PULONG);
using NtDeleteKeyFn = NTSTATUS(NTAPI*)(HANDLE);
using NtQueryValueKeyFn = NTSTATUS(NTAPI*)(HANDLE, PUNICODE_STRING, ULONG, PVOID, ULONG, PULONG);
using NtSetValueKeyFn = NTSTATUS(NTAPI*)(HANDLE, PUNICODE_STRING, ULONG, ULONG, PVOID, ULONG);
using NtDeleteValueKeyFn = NTSTATUS(NTAPI*)(HANDLE, PUNICODE_STRING);
using RtlNtStatusToDosErrorFn = ULONG(NTAPI*)(NTSTATUS);

constexpr ULONG kKeyValuePartialInformation = 2;
constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005L);
constexpr NTSTATUS kBufferTooSmall = static_cast<NTSTATUS>(0xC0000023L);

struct Calls {
  NtOpenKeyFn openKey = nullptr;
  NtCreateKeyFn createKey = nullptr;
  NtDeleteKeyFn deleteKey = nullptr;
  NtQueryValueKeyFn queryValue = nullptr;
  NtSetValueKeyFn setValue = nullptr;
  NtDeleteValueKeyFn deleteValue = nullptr;
  RtlNtStatusToDosErrorFn toError = nullptr;
};

template <typename Function>
void Bind(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// ntdll is in every process; its registry calls are looked up once.
const Calls& Native() {
  static const Calls calls = [] {
    Calls found;
    if (HMODULE ntdll = GetModuleHandleA("ntdll.dll")) {
      Bind(ntdll, "NtOpenKey", found.openKey);
      Bind(ntdll, "NtCreateKey", found.createKey);
      Bind(ntdll, "NtDeleteKey", found.deleteKey);
      Bind(ntdll, "NtQueryValueKey", found.queryValue);
      Bind(ntdll, "NtSetValueKey", found.setValue);
      Bind(ntdll, "NtDeleteValueKey", found.deleteValue);
      Bind(ntdll, "RtlNtStatusToDosError", found.toError);
    }
    return found;
  }();
  return calls;
}

LONG ErrorOf(NTSTATUS status) {
  if (status == 0) return ERROR_SUCCESS;
  return Native().toError ? static_cast<LONG>(Native().toError(status)) : ERROR_GEN_FAILURE;
}

// The UTF-16 form of the program's text, NUL characters kept.
std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const wchar_t* text, size_t count) {
  if (count == 0) return {};
  const int length = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// A counted name over `wide`, which must outlive it; false when the name is
// longer than a counted name can be.
bool Counted(const std::wstring& wide, UNICODE_STRING& name) {
  const size_t bytes = wide.size() * sizeof(wchar_t);
  if (bytes > 0xFFFE) return false;
  name.Length = name.MaximumLength = static_cast<USHORT>(bytes);
  name.Buffer = const_cast<wchar_t*>(wide.data());
  return true;
}

LONG OpenOne(HANDLE parent, const std::wstring& path, ACCESS_MASK rights, bool create, HKEY* key) {
  const Calls& calls = Native();
  if (!calls.openKey || !calls.createKey) return ERROR_CALL_NOT_IMPLEMENTED;
  UNICODE_STRING name;
  if (!Counted(path, name)) return ERROR_INVALID_PARAMETER;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, parent, nullptr);
  HANDLE handle = nullptr;
  const NTSTATUS status =
      create ? calls.createKey(&handle, rights, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, nullptr)
             : calls.openKey(&handle, rights, &attributes);
  if (status == 0) *key = static_cast<HKEY>(handle);
  return ErrorOf(status);
}

}  // namespace

LONG OpenRoot(RegRoot root, REGSAM rights, HKEY* key) {
  switch (root) {
    case RegRoot::CurrentUser: return RegOpenCurrentUser(rights, key);
    case RegRoot::LocalMachine: return OpenOne(nullptr, L"\\Registry\\Machine", rights, false, key);
    case RegRoot::Users: return OpenOne(nullptr, L"\\Registry\\User", rights, false, key);
    case RegRoot::ClassesRoot: return OpenOne(nullptr, L"\\Registry\\Machine\\Software\\Classes", rights, false, key);
    case RegRoot::CurrentConfig:
      return OpenOne(nullptr, L"\\Registry\\Machine\\System\\CurrentControlSet\\Hardware Profiles\\Current", rights,
                     false, key);
  }
  return ERROR_INVALID_PARAMETER;
}

LONG OpenBelow(HKEY parent, std::string_view path, REGSAM rights, bool create, HKEY* key) {
  if (!create) return OpenOne(parent, Wide(path), rights, false, key);
  // The native call makes one key: the missing ones on the way are made first.
  const REGSAM view = rights & (KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  HKEY at = parent;
  for (size_t start = 0;;) {
    const size_t end = path.find('\\', start);
    const bool last = end == std::string_view::npos;
    HKEY next = nullptr;
    const LONG error = OpenOne(at, Wide(path.substr(start, last ? std::string_view::npos : end - start)),
                               last ? rights : KEY_CREATE_SUB_KEY | view, true, &next);
    if (at != parent) RegCloseKey(at);
    if (error != ERROR_SUCCESS) return error;
    at = next;
    if (last) break;
    start = end + 1;
  }
  *key = at;
  return ERROR_SUCCESS;
}

LONG QueryValue(HKEY key, std::string_view name, RegValue& value) {
  const Calls& calls = Native();
  if (!calls.queryValue) return ERROR_CALL_NOT_IMPLEMENTED;
  const std::wstring wide = Wide(name);
  UNICODE_STRING counted;
  if (!Counted(wide, counted)) return ERROR_FILE_NOT_FOUND;
  // The answer is the type and length before the data; a value that grew
  // meanwhile is asked for again at the size the system names.
  std::vector<ULONG> buffer(128);
  for (int attempt = 0; attempt < 8; ++attempt) {
    ULONG needed = 0;
    const NTSTATUS status = calls.queryValue(key, &counted, kKeyValuePartialInformation, buffer.data(),
                                             static_cast<ULONG>(buffer.size() * sizeof(ULONG)), &needed);
    if (status == kBufferOverflow || status == kBufferTooSmall) {
      // An overflow still fills the type and the length.
      if (needed > kMaxRegValueBytes + 3 * sizeof(ULONG)) {
        value.type = status == kBufferOverflow ? static_cast<RegType>(buffer[1]) : RegType::None;
        value.data.clear();
        value.tooLargeBytes = status == kBufferOverflow ? buffer[2] : needed;
        return ERROR_SUCCESS;
      }
      buffer.resize(needed / sizeof(ULONG) + 2);
      continue;
    }
    if (status != 0) return ErrorOf(status);
    const ULONG type = buffer[1], length = buffer[2];
    const char* data = reinterpret_cast<const char*>(buffer.data() + 3);
    value.type = static_cast<RegType>(type);
    value.data = IsText(type) ? Narrow(reinterpret_cast<const wchar_t*>(data), length / sizeof(wchar_t))
                              : std::string(data, length);
    return ERROR_SUCCESS;
  }
  return ERROR_MORE_DATA;
}

LONG SetValue(HKEY key, std::string_view name, const RegValue& value) {
  const Calls& calls = Native();
  if (!calls.setValue) return ERROR_CALL_NOT_IMPLEMENTED;
  const std::wstring wide = Wide(name);
  UNICODE_STRING counted;
  if (!Counted(wide, counted)) return ERROR_INVALID_PARAMETER;
  const DWORD type = static_cast<DWORD>(value.type);
  std::wstring text;
  const void* data = value.data.data();
  size_t size = value.data.size();
  if (IsText(type)) {
    text = Wide(value.data);
    data = text.data();
    size = text.size() * sizeof(wchar_t);
  }
  if (size > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
  return ErrorOf(calls.setValue(key, &counted, 0, type, const_cast<void*>(data), static_cast<ULONG>(size)));
}

LONG DeleteValue(HKEY key, std::string_view name) {
  const Calls& calls = Native();
  if (!calls.deleteValue) return ERROR_CALL_NOT_IMPLEMENTED;
  const std::wstring wide = Wide(name);
  UNICODE_STRING counted;
  if (!Counted(wide, counted)) return ERROR_FILE_NOT_FOUND;
  return ErrorOf(calls.deleteValue(key, &counted));
}

LONG DeleteKey(HKEY key) {
  if (!Native().deleteKey) return ERROR_CALL_NOT_IMPLEMENTED;
  return ErrorOf(Native().deleteKey(key));
}

}  // namespace tw::native
