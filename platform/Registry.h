#pragma once
// The system registry as the program's features use it: the four roots, keys
// opened with the rights an operation needs in an explicit view, typed reads
// and writes, and deletion of values and of whole key trees.
//
// Rights. A key is opened for reading (RegAccess::Read: KEY_READ) or for
// changing (RegAccess::Change: reading plus setting and deleting values and
// making subkeys). Only CreateKey makes keys, and only code that writes a
// value should call it. Windows refuses a program started normally (not as
// administrator) any change to machine-wide keys (HKEY_LOCAL_MACHINE, the
// machine's part of HKEY_CLASSES_ROOT, other users' keys under HKEY_USERS)
// while letting it read them: readers open for reading, so they see those
// keys too, and every change reports a refusal (RegStatus::Refused) instead
// of failing quietly. RegistryChangeFailure gives the text that tells the user.
//
// Views. A 64-bit Windows keeps two views of some keys: 32-bit programs see
// HKEY_LOCAL_MACHINE\Software (and the COM class keys CLSID and Interface of
// the classes) apart from 64-bit ones. RegView::Native is the view of a
// program of this build (64-bit for the x86_64 build, 32-bit for the i686
// one); Bits64 and Bits32 reach either view from either build. Keys outside
// those places look the same in both views.
//
// Key paths are relative to a root, "\"-separated; a leading or trailing "\"
// is ignored, so "\Software\X\" and "Software\X" name the same key. Names of
// keys and values compare without regard to letter case, as Windows does.
// A name may hold any character the registry keeps, NUL and line breaks
// included (the system counts a name's length; spyware uses such names to
// hide from tools that cut them): every call reaches the whole name.
// String data is another matter: WriteString refuses text holding a NUL
// (RegistryError), which its reader would cut.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The roots, with the values of the Win32 predefined keys.
enum class RegRoot : uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
  CurrentConfig = 0x80000005u,
};
inline constexpr RegRoot kRegRoots[] = {RegRoot::ClassesRoot, RegRoot::CurrentUser, RegRoot::LocalMachine,
                                        RegRoot::Users, RegRoot::CurrentConfig};

// Value types, with the values of the Win32 REG_* constants. Other codes may
// occur in a real registry and are passed through unchanged.
enum class RegType : uint32_t {
  None = 0,
  String = 1,        // REG_SZ
  ExpandString = 2,  // REG_EXPAND_SZ
  Binary = 3,
  DWord = 4,
  MultiString = 7,
  QWord = 11,
};

enum class RegAccess : uint8_t { Read, Change };

enum class RegView : uint8_t { Native, Bits64, Bits32 };

// The view RegView::Native stands for in this build, and the other one.
inline constexpr RegView kBuildView = sizeof(void*) == 8 ? RegView::Bits64 : RegView::Bits32;
inline constexpr RegView kOtherView = kBuildView == RegView::Bits64 ? RegView::Bits32 : RegView::Bits64;
constexpr RegView ResolveView(RegView view) { return view == RegView::Native ? kBuildView : view; }

// What became of an operation on a key or value.
enum class RegStatus : uint8_t {
  Ok,
  Missing,  // the key or value does not exist
  Refused,  // the user lacks the right (Windows: access denied)
  Failed,   // any other refusal of the system
};

// Long root name as rows and reports spell it: "HKEY_LOCAL_MACHINE"...
const char* RegRootName(RegRoot root);

// What a key's full name ends with when it lies in the view that is not this
// build's own: " (32-bit view)" in the x86_64 build, " (64-bit view)" in the
// i686 one; "" for the build's own view. For people to read only: a key may
// be named so itself, so the text never tells which view a key lies in.
const char* ViewSuffix(RegView view);
// "HKEY_LOCAL_MACHINE\Software\X" with the view suffix, as rows, reports and
// messages name a key. It is shown, never read back: a row's key is its place.
std::string FullKeyName(RegRoot root, std::string_view path, RegView view = RegView::Native);

// Where a key lies: its root, its path below the root and the view it was
// found in. A row that can remove or change a key carries its place from the
// listing to the removal, the backup and the restore; the texts the row shows
// are made from it and never read back into one.
struct RegPlace {
  RegRoot root = RegRoot::CurrentUser;
  std::string path;  // below the root
  RegView view = RegView::Native;

  // The subkey `name` (taken whole, whatever it holds).
  RegPlace Sub(std::string_view name) const;
  // The full name with the view's suffix (FullKeyName).
  std::string FullName() const { return FullKeyName(root, path, view); }
  bool operator==(const RegPlace&) const = default;
};

// Where 64-bit Windows keeps the key a 32-bit program reaches as `path`, as
// a path of the 64-bit view: HKEY_LOCAL_MACHINE\Software\X lies at
// Software\WOW6432Node\X, the COM class keys (CLSID, Interface...) of the
// machine's and the users' classes below their Wow6432Node; every other key
// is shared and keeps its (normalised) path. (Windows 7 and later; Windows
// also shares a few keys below Software, such as the OLE settings, which the
// program never looks at.)
std::string Bits32LayoutPath(RegRoot root, std::string_view path);
// True when 64-bit Windows keeps the key apart for 32-bit programs, so that
// each view may hold its own.
bool ViewsKeptApart(RegRoot root, std::string_view path);

// The message that tells the user a key named by its full name could not be
// changed and why; for a refusal, that the program must run as administrator.
std::string RegistryChangeFailure(std::string_view fullKeyName, RegStatus status);

// A failed read of the wrong type, or a write the system did not take: the
// message says which value or key. Status() is Refused when the user lacks
// the right, and then the message is RegistryChangeFailure's.
class RegistryError : public std::runtime_error {
 public:
  explicit RegistryError(const std::string& message, RegStatus status = RegStatus::Failed)
      : std::runtime_error(message), status_(status) {}
  RegStatus Status() const { return status_; }

 private:
  RegStatus status_;
};

// Values are read whole up to this size. A larger one (spyware plants values
// of hundreds of megabytes to end the tools that read them) is never read:
// the reader gets its type and size alone, and lists it as too large.
inline constexpr uint64_t kMaxRegValueBytes = 16u << 20;

// A value as stored: its type and its bytes (strings include their final NUL
// when the writer stored one).
struct RegValue {
  RegType type = RegType::None;
  std::string data;
  // A value larger than kMaxRegValueBytes: its size in bytes, and `data`
  // left empty. Such a value is never written (RegistryError), so that
  // nothing copies an empty stand-in over a value or to another place.
  uint64_t tooLargeBytes = 0;
  bool TooLarge() const { return tooLargeBytes != 0; }
};

// How rows show a value too large to read: "(too large to read: 300 MB)";
// its size alone as messages give it: "300 MB" (rounded up).
std::string TooLargeValueText(uint64_t bytes);
std::string ValueSizeText(uint64_t bytes);

// An open key. Closed when the object goes away.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;

  // Names of the direct subkeys and of the values, in the order the system
  // enumerates them (Windows: subkeys sorted, values in the order written).
  virtual std::vector<std::string> SubkeyNames() = 0;
  virtual std::vector<std::string> ValueNames() = 0;

  // The value, or nothing when it does not exist. "" names the default value.
  // A value larger than kMaxRegValueBytes comes back TooLarge().
  virtual std::optional<RegValue> ReadValue(std::string_view name) = 0;
  // Writes (creates or replaces) a value; RegistryError when refused (always
  // so through a key opened for reading).
  virtual void WriteValue(std::string_view name, const RegValue& value) = 0;
  // Ok when the value existed and is gone; Missing when there was none;
  // Refused through a key opened for reading.
  virtual RegStatus DeleteValue(std::string_view name) = 0;

  // Typed helpers over ReadValue / WriteValue.
  bool ValueExists(std::string_view name);
  // The type of a value, nothing when it does not exist.
  std::optional<RegType> ValueType(std::string_view name);
  // REG_SZ or REG_EXPAND_SZ text without its final NUL; "" when the value does
  // not exist; RegistryError when it has another type or is too large.
  std::string ReadString(std::string_view name);
  // REG_DWORD; RegistryError when missing or of another type.
  uint32_t ReadInteger(std::string_view name);
  // The raw bytes of a value of any type; RegistryError when missing or too large.
  std::string ReadRaw(std::string_view name);
  // REG_SZ (or REG_EXPAND_SZ) with the final NUL; REG_DWORD.
  void WriteString(std::string_view name, std::string_view text, RegType type = RegType::String);
  void WriteInteger(std::string_view name, uint32_t number);
};

// A key opened or created, or why there is none:
//   if (auto key = registry.OpenKey(root, path, RegAccess::Read)) key->ReadString("x");
//   else if (key.status == RegStatus::Refused) ...
struct OpenedKey {
  // Implicit both ways, so that an implementation returns a status or a key.
  OpenedKey(RegStatus why) : status(why) {}
  OpenedKey(std::unique_ptr<RegistryKey> opened) : key(std::move(opened)), status(RegStatus::Ok) {}

  explicit operator bool() const { return key != nullptr; }
  RegistryKey* operator->() const { return key.get(); }
  RegistryKey& operator*() const { return *key; }

  std::unique_ptr<RegistryKey> key;
  RegStatus status;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens an existing key with the rights `access` asks for. Missing when it
  // (or a key on the way) does not exist, Refused when the user may not open
  // it so.
  virtual OpenedKey OpenKey(RegRoot root, std::string_view path, RegAccess access,
                            RegView view = RegView::Native) = 0;
  // Opens a key for changing, first making it and the missing keys on the way.
  virtual OpenedKey CreateKey(RegRoot root, std::string_view path, RegView view = RegView::Native) = 0;
  // True also for a key the user may not open.
  virtual bool KeyExists(RegRoot root, std::string_view path, RegView view = RegView::Native) = 0;
  // Deletes the key with all its subkeys, deepest first: Ok, Missing, or
  // Refused / Failed when it could not be deleted entirely (what could be is
  // gone; a machine-wide key refused to the user is left whole). The root
  // itself (empty path) is never deleted (Failed).
  virtual RegStatus DeleteKey(RegRoot root, std::string_view path, RegView view = RegView::Native) = 0;
  // True on 64-bit Windows, which keeps two views; a 32-bit Windows has one.
  virtual bool KeepsTwoViews() = 0;
};

// The views a reader of the key looks in, the build's own first: the other
// one too where the system keeps two and the key is kept apart
// (ViewsKeptApart); reading a shared key twice would list it twice.
std::vector<RegView> ReadViews(Registry& registry, RegRoot root, std::string_view path);

// "\Software\X\" -> "Software\X": leading and trailing separators removed.
std::string NormalizeKeyPath(std::string_view path);

}  // namespace tw
