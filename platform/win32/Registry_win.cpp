// The registry through the RegXxxA functions: keys opened with the rights the
// operation needs, in the view asked for. A name holding a NUL goes through
// the native calls (RegistryNative_win.h), which take counted names.
#include <windows.h>

#include "common/Text.h"
#include "platform/win32/RegistryNative_win.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

HKEY RootHandle(RegRoot root) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<uint32_t>(root))); }

// The native view needs no flag: the system gives each program its own.
REGSAM ViewFlag(RegView view) {
  switch (view) {
    case RegView::Native: break;
    case RegView::Bits64: return KEY_WOW64_64KEY;
    case RegView::Bits32: return KEY_WOW64_32KEY;
  }
  return 0;
}

// KEY_WRITE adds setting values and making subkeys; never KEY_ALL_ACCESS,
// whose rights to change a key's owner and permissions are refused to a
// program not run as administrator even on keys it may write.
REGSAM Rights(RegAccess access) { return access == RegAccess::Read ? KEY_READ : KEY_READ | KEY_WRITE; }

RegStatus StatusOf(LONG error) {
  switch (error) {
    case ERROR_SUCCESS: return RegStatus::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return RegStatus::Missing;
    case ERROR_ACCESS_DENIED: return RegStatus::Refused;
    default: return RegStatus::Failed;
  }
}

bool HasNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// Opens (or makes) the key at `path` below a root. A path whose names hold a
// NUL is opened as far as the ordinary calls can carry it, and the rest by
// counted names.
LONG OpenPath(RegRoot root, const std::string& path, REGSAM rights, bool create, HKEY* key) {
  const size_t nul = path.find('\0');
  if (nul == std::string::npos) {
    return create ? RegCreateKeyExA(RootHandle(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, rights,
                                    nullptr, key, nullptr)
                  : RegOpenKeyExA(RootHandle(root), path.c_str(), 0, rights, key);
  }
  const size_t cut = path.rfind('\\', nul);
  const REGSAM view = rights & (KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  const REGSAM baseRights = KEY_READ | (create ? KEY_CREATE_SUB_KEY : 0) | view;
  HKEY base = nullptr;
  LONG error = cut == std::string::npos ? native::OpenRoot(root, baseRights, &base)
                                        : OpenPath(root, path.substr(0, cut), baseRights, create, &base);
  if (error != ERROR_SUCCESS) return error;
  error = native::OpenBelow(base, std::string_view(path).substr(cut == std::string::npos ? 0 : cut + 1), rights,
                            create, key);
  RegCloseKey(base);
  return error;
}

// Opens a direct subkey of an open key by its name.
LONG OpenChild(HKEY parent, const std::string& name, REGSAM rights, HKEY* key) {
  if (HasNul(name)) return native::OpenBelow(parent, name, rights, false, key);
  return RegOpenKeyExA(parent, name.c_str(), 0, rights, key);
}

// Names of the subkeys (or values) of an open key, in the system's order.
// The system counts a name's length, so a NUL in a name stays in it.
std::vector<std::string> EnumNames(HKEY key, bool values) {
  std::vector<std::string> names;
  DWORD longestKey = 0, longestValue = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, &longestKey, nullptr, nullptr, &longestValue,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  std::string name((values ? longestValue : longestKey) + 1, '\0');
  for (DWORD i = 0;;) {
    DWORD length = static_cast<DWORD>(name.size());
    const LONG status = values ? RegEnumValueA(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr)
                               : RegEnumKeyExA(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_MORE_DATA && name.size() < 65536) {
      // A longer name was added since the size was asked for.
      name.resize(name.size() * 2);
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    names.emplace_back(name.data(), length);
    ++i;
  }
  return names;
}

class Win32RegistryKey final : public RegistryKey {
 public:
  // `fullName` names the key in messages.
  Win32RegistryKey(HKEY key, std::string fullName) : key_(key), fullName_(std::move(fullName)) {}
  ~Win32RegistryKey() override { RegCloseKey(key_); }

  std::vector<std::string> SubkeyNames() override { return EnumNames(key_, false); }
  std::vector<std::string> ValueNames() override { return EnumNames(key_, true); }

  std::optional<RegValue> ReadValue(std::string_view name) override {
    if (HasNul(name)) {
      RegValue value;
      if (native::QueryValue(key_, name, value) != ERROR_SUCCESS) return std::nullopt;
      return value;
    }
    const std::string valueName(name);
    // One call for a value that fits the first buffer (each call is a round
    // trip to the system); a larger one, or one that grew meanwhile, is
    // asked for again at the size the system names, up to the cap.
    DWORD size = 512;
    for (int attempt = 0; attempt < 8; ++attempt) {
      std::string data(size, '\0');
      DWORD type = 0;
      const LONG status =
          RegQueryValueExA(key_, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
      if (status == ERROR_MORE_DATA) {
        if (size > kMaxRegValueBytes) return RegValue{static_cast<RegType>(type), {}, size};
        continue;
      }
      if (status != ERROR_SUCCESS) return std::nullopt;
      data.resize(size);
      return RegValue{static_cast<RegType>(type), std::move(data)};
    }
    return std::nullopt;
  }

  void WriteValue(std::string_view name, const RegValue& value) override {
    const std::string valueName(name);
    if (value.TooLarge())
      throw RegistryError("Failed to set data for '" + ShownName(valueName) + "': the value was too large to read");
    LONG status = ERROR_INVALID_PARAMETER;
    if (value.data.size() <= 0xFFFFFFFFu)
      status = HasNul(name) ? native::SetValue(key_, name, value)
                            : RegSetValueExA(key_, valueName.c_str(), 0, static_cast<DWORD>(value.type),
                                             reinterpret_cast<const BYTE*>(value.data.data()),
                                             static_cast<DWORD>(value.data.size()));
    if (status == ERROR_ACCESS_DENIED)
      throw RegistryError(RegistryChangeFailure(fullName_, RegStatus::Refused), RegStatus::Refused);
    if (status != ERROR_SUCCESS) throw RegistryError("Failed to set data for '" + ShownName(valueName) + "'");
  }

  RegStatus DeleteValue(std::string_view name) override {
    if (HasNul(name)) return StatusOf(native::DeleteValue(key_, name));
    return StatusOf(RegDeleteValueA(key_, std::string(name).c_str()));
  }

 private:
  HKEY key_;
  std::string fullName_;
};

// Deletes the subkeys of an open key, deepest first: Ok when all went, else
// the first reason one stayed.
RegStatus DeleteSubkeys(HKEY key, REGSAM view) {
  RegStatus result = RegStatus::Ok;
  for (const std::string& name : EnumNames(key, false)) {
    HKEY child = nullptr;
    RegStatus status = StatusOf(OpenChild(key, name, KEY_READ | DELETE | view, &child));
    if (status == RegStatus::Ok) {
      status = DeleteSubkeys(child, view);
      // A name with a NUL can only be deleted through its open handle.
      if (status == RegStatus::Ok && HasNul(name)) status = StatusOf(native::DeleteKey(child));
      RegCloseKey(child);
      if (status == RegStatus::Ok && !HasNul(name)) status = StatusOf(RegDeleteKeyExA(key, name.c_str(), view, 0));
    }
    if (result == RegStatus::Ok && status != RegStatus::Ok && status != RegStatus::Missing) result = status;
  }
  return result;
}

class Win32Registry final : public Registry {
 public:
  OpenedKey OpenKey(RegRoot root, std::string_view path, RegAccess access, RegView view) override {
    HKEY key = nullptr;
    const LONG status = OpenPath(root, NormalizeKeyPath(path), Rights(access) | ViewFlag(view), false, &key);
    if (status != ERROR_SUCCESS) return StatusOf(status);
    return OpenedKey(std::make_unique<Win32RegistryKey>(key, FullKeyName(root, path, view)));
  }

  OpenedKey CreateKey(RegRoot root, std::string_view path, RegView view) override {
    HKEY key = nullptr;
    const LONG status = OpenPath(root, NormalizeKeyPath(path), Rights(RegAccess::Change) | ViewFlag(view), true, &key);
    if (status != ERROR_SUCCESS) return StatusOf(status);
    return OpenedKey(std::make_unique<Win32RegistryKey>(key, FullKeyName(root, path, view)));
  }

  bool KeyExists(RegRoot root, std::string_view path, RegView view) override {
    HKEY key = nullptr;
    const LONG status = OpenPath(root, NormalizeKeyPath(path), KEY_QUERY_VALUE | ViewFlag(view), false, &key);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    // A key the user may not read still exists.
    return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
  }

  RegStatus DeleteKey(RegRoot root, std::string_view path, RegView view) override {
    const std::string sub = NormalizeKeyPath(path);
    if (sub.empty()) return RegStatus::Failed;
    // DELETE is asked for up front: a key the user may not delete is refused
    // before any of its subkeys goes.
    HKEY key = nullptr;
    RegStatus status = StatusOf(OpenPath(root, sub, KEY_READ | DELETE | ViewFlag(view), false, &key));
    if (status != RegStatus::Ok) return status;
    status = DeleteSubkeys(key, ViewFlag(view));
    if (status == RegStatus::Ok && HasNul(sub)) status = StatusOf(native::DeleteKey(key));
    RegCloseKey(key);
    if (status != RegStatus::Ok || HasNul(sub)) return status;
    return StatusOf(RegDeleteKeyExA(RootHandle(root), sub.c_str(), ViewFlag(view), 0));
  }

  bool KeepsTwoViews() override {
    if constexpr (kBuildView == RegView::Bits64) {
      return true;
    } else {
      // A 32-bit program on 64-bit Windows runs under WOW64; on 32-bit Windows
      // the view flags are ignored and would reach the one view twice.
      BOOL wow64 = FALSE;
      return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
    }
  }
};

}  // namespace

std::unique_ptr<Registry> CreateWin32Registry() { return std::make_unique<Win32Registry>(); }

}  // namespace tw
