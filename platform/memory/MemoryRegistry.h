#pragma once
// An in-memory registry that behaves as the Windows registry does for the
// program: five roots, HKEY_CLASSES_ROOT as the merged view of the user's and
// the machine's classes, subkeys enumerated sorted, values in the order they
// were first written, and keys that exist but cannot be opened. Names hold
// any bytes, NUL and line breaks included, as the real registry's counted
// names do.
//
// Rights, as Windows gives them to a program: a standard user (the default)
// reads every key but may change only its own (HKEY_CURRENT_USER, its key
// under HKEY_USERS, the user's part of HKEY_CLASSES_ROOT); machine-wide keys
// (HKEY_LOCAL_MACHINE, HKEY_CURRENT_CONFIG, the machine's classes,
// HKEY_USERS\.DEFAULT and other users) refuse to be opened for changing,
// created beneath or deleted. An administrator may change everything. A key
// opened for reading refuses every write.
//
// Views, as 64-bit Windows 7 and later keep them (Bits32LayoutPath): the
// 32-bit view of HKEY_LOCAL_MACHINE\Software is Software\WOW6432Node, except
// for Classes, which both views share but for the COM class keys (CLSID,
// Interface and the other per-bitness ones), which the 32-bit view finds
// under Classes\Wow6432Node, in the machine's and the users' classes alike.
// Everything else is shared.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace tw {

class MemoryRegistry final : public Registry {
 public:
  enum class User { Standard, Administrator };
  // The current user's key under HKEY_USERS: the same tree as HKEY_CURRENT_USER.
  static constexpr const char* kCurrentUserSid = "S-1-5-21-0-0-0-1000";

  explicit MemoryRegistry(User user = User::Standard);
  ~MemoryRegistry() override;
  MemoryRegistry(MemoryRegistry&&) noexcept;
  MemoryRegistry& operator=(MemoryRegistry&&) noexcept;

  OpenedKey OpenKey(RegRoot root, std::string_view path, RegAccess access, RegView view = RegView::Native) override;
  OpenedKey CreateKey(RegRoot root, std::string_view path, RegView view = RegView::Native) override;
  bool KeyExists(RegRoot root, std::string_view path, RegView view = RegView::Native) override;
  RegStatus DeleteKey(RegRoot root, std::string_view path, RegView view = RegView::Native) override;
  // The memory registry is that of a 64-bit Windows.
  bool KeepsTwoViews() override { return true; }

  // The same keys as an administrator, or a standard user, sees them: test
  // set-up plants machine-wide keys through Administrator(), as an installer
  // would. Valid while this object lives and is not assigned to.
  MemoryRegistry& Administrator() { return As(User::Administrator); }
  MemoryRegistry& StandardUser() { return As(User::Standard); }

  // Test set-up: the key exists (created when missing) but opening it,
  // deleting it (or a tree holding it) and creating keys directly beneath it
  // are refused to every user, as for a key whose permissions shut the user out.
  void DenyAccess(RegRoot root, std::string_view path);
  // Test set-up: a value of `bytes` bytes (more than kMaxRegValueBytes) in the
  // key (created when missing), held by its size alone: nothing that large is
  // ever allocated, and every read finds it too large, as on Windows.
  void PutHugeValue(RegRoot root, std::string_view path, std::string_view name, RegType type, uint64_t bytes);

  struct Node;
  struct Store;

 private:
  MemoryRegistry(std::shared_ptr<Store> store, User user);
  MemoryRegistry& As(User user);
  // Whether this user may change the node's values and subkeys.
  bool MayChange(const Node& node) const;

  std::shared_ptr<Store> store_;
  User user_;
  std::unique_ptr<MemoryRegistry> otherUser_;  // made on first use by As
};

}  // namespace tw
