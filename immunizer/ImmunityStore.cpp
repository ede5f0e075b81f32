#include "immunizer/ImmunityStore.h"

#include <optional>
#include <utility>
#include <vector>

#include "immunizer/FirefoxPermissions.h"

namespace tw {
namespace {

// A REG_DWORD of four bytes; nothing for a missing value or another type.
std::optional<uint32_t> ReadDWord(RegistryKey& key, std::string_view name) {
  const std::optional<RegValue> value = key.ReadValue(name);
  if (!value || value->type != RegType::DWord || value->data.size() != 4) return std::nullopt;
  return key.ReadInteger(name);
}

// The decision of one line of a registry category: a number in one value
// of the entry's own key.
class TRegistryStore : public TImmunityStore {
 public:
  TRegistryStore(ImmunizerCategory category, Registry& registry, TBackups& backups, RegRoot root, const char* base,
                 const char* valueName, std::vector<RegView> views)
      : category_(category),
        registry_(registry),
        backups_(backups),
        root_(root),
        base_(base),
        valueName_(valueName),
        views_(std::move(views)) {}

  // Protected when any of the store's views holds the protection.
  ImmunityState Read(const TImmunizerEntry& entry) override {
    ImmunityState state = ImmunityState::Off;
    for (const RegView view : views_) {
      const ImmunityState here = ReadIn(entry, view);
      if (here == ImmunityState::On) return here;
      if (here != ImmunityState::Off) state = here;
    }
    return state;
  }

  bool Put(const TImmunizerEntry& entry, bool protect) override {
    bool changed = false;
    for (const RegView view : views_) changed = PutIn(entry, protect, view) || changed;
    return changed;
  }

 protected:
  virtual ImmunityState StateOf(std::optional<uint32_t> number) const = 0;
  // The number that protects, given the one there.
  virtual uint32_t Protected(std::optional<uint32_t> old) const = 0;
  // Takes the protection back from a protected value.
  virtual RegStatus Unprotect(RegistryKey& key, uint32_t old) = 0;

  const std::string& ValueName() const { return valueName_; }

 private:
  ImmunityState ReadIn(const TImmunizerEntry& entry, RegView view) {
    const OpenedKey key = registry_.OpenKey(root_, base_ + entry.Key, RegAccess::Read, view);
    return key ? StateOf(ReadDWord(*key, valueName_)) : ImmunityState::Off;
  }

  bool PutIn(const TImmunizerEntry& entry, bool protect, RegView view) {
    const std::string path = base_ + entry.Key;
    if (protect == (ReadIn(entry, view) == ImmunityState::On)) return false;
    OpenedKey key =
        protect ? registry_.CreateKey(root_, path, view) : registry_.OpenKey(root_, path, RegAccess::Change, view);
    if (!key) throw RegistryError(RegistryChangeFailure(FullKeyName(root_, path), key.status), key.status);
    const std::optional<uint32_t> number = ReadDWord(*key, valueName_);
    if (!protect && !number) return false;  // gone since it was read
    if (key->ReadValue(valueName_))
      backups_.SaveValue(root_, path, view, valueName_, CategoryName(category_), entry.Name);
    if (protect) {
      key->WriteInteger(valueName_, Protected(number));
      return true;
    }
    const RegStatus status = Unprotect(*key, *number);
    if (status != RegStatus::Ok && status != RegStatus::Missing)
      throw RegistryError(RegistryChangeFailure(FullKeyName(root_, path), status), status);
    if (key->ValueNames().empty() && key->SubkeyNames().empty()) {
      key.key.reset();
      // Nothing is left in it that anyone could miss.
      registry_.DeleteKey(root_, path, view);
    }
    return true;
  }

  ImmunizerCategory category_;
  Registry& registry_;
  TBackups& backups_;
  RegRoot root_;
  std::string base_;
  std::string valueName_;
  std::vector<RegView> views_;
};

// The kill bit among the control's other compatibility flags.
class TKillBitStore final : public TRegistryStore {
 public:
  TKillBitStore(Registry& registry, TBackups& backups)
      : TRegistryStore(ImmunizerCategory::Spyware, registry, backups, RegRoot::LocalMachine, kCompatibilityKey,
                       kCompatibilityValue, {RegView::Bits64, RegView::Bits32}) {}

 private:
  ImmunityState StateOf(std::optional<uint32_t> flags) const override {
    return flags && (*flags & kKillBit) ? ImmunityState::On : ImmunityState::Off;
  }
  uint32_t Protected(std::optional<uint32_t> old) const override { return old.value_or(0) | kKillBit; }
  RegStatus Unprotect(RegistryKey& key, uint32_t old) override {
    key.WriteInteger(ValueName(), old & ~kKillBit);
    return RegStatus::Ok;
  }
};

// A number that means the protection when it is exactly one value (the
// restricted zone, the cookie block); taking it back deletes the value.
class TDecisionStore final : public TRegistryStore {
 public:
  TDecisionStore(ImmunizerCategory category, Registry& registry, TBackups& backups, const char* base,
                 const char* valueName, uint32_t on, std::optional<uint32_t> allowed)
      : TRegistryStore(category, registry, backups, RegRoot::CurrentUser, base, valueName, {RegView::Native}),
        on_(on),
        allowed_(allowed) {}

 private:
  ImmunityState StateOf(std::optional<uint32_t> number) const override {
    if (number == on_) return ImmunityState::On;
    if (allowed_ && number == allowed_) return ImmunityState::Allowed;
    return ImmunityState::Off;
  }
  uint32_t Protected(std::optional<uint32_t>) const override { return on_; }
  RegStatus Unprotect(RegistryKey& key, uint32_t) override { return key.DeleteValue(ValueName()); }

  uint32_t on_;
  std::optional<uint32_t> allowed_;
};

}  // namespace

std::unique_ptr<TImmunityStore> MakeImmunityStore(ImmunizerCategory category, Platform& platform, TBackups& backups) {
  switch (category) {
    case ImmunizerCategory::Spyware:
      return std::make_unique<TKillBitStore>(platform.registry, backups);
    case ImmunizerCategory::Website:
      return std::make_unique<TDecisionStore>(category, platform.registry, backups, kZoneDomainsKey, "*",
                                              kRestrictedZone, std::nullopt);
    case ImmunizerCategory::Cookie:
      return std::make_unique<TDecisionStore>(category, platform.registry, backups, kP3PHistoryKey, "", kCookieBlock,
                                              kCookieAllow);
    case ImmunizerCategory::Firefox:
      return std::make_unique<TFirefoxStore>(platform);
  }
  return nullptr;
}

}  // namespace tw
