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

constexpr char kHexDigits[] = "0123456789abcdef";

// What was in the decision's value before Tidewall wrote it, as the record
// keeps it: the type in decimal, ":", the data in hex; "" for no value.
std::string EncodedValue(const std::optional<RegValue>& value) {
  if (!value) return {};
  std::string text = std::to_string(static_cast<uint32_t>(value->type)) + ":";
  for (const char c : value->data) {
    text.push_back(kHexDigits[static_cast<uint8_t>(c) >> 4]);
    text.push_back(kHexDigits[static_cast<uint8_t>(c) & 0x0F]);
  }
  return text;
}

// Nothing for "" and for a text that is no value (a damaged record).
std::optional<RegValue> DecodedValue(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 10 || (text.size() - colon - 1) % 2) return std::nullopt;
  uint64_t type = 0;
  for (const char c : text.substr(0, colon)) {
    if (c < '0' || c > '9') return std::nullopt;
    type = type * 10 + static_cast<uint64_t>(c - '0');
  }
  if (type > 0xFFFFFFFFu) return std::nullopt;
  RegValue value{static_cast<RegType>(type), {}};
  for (size_t i = colon + 1; i < text.size(); i += 2) {
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int high = digit(text[i]), low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    value.data.push_back(static_cast<char>(high * 16 + low));
  }
  return value;
}

const char* RecordCategory(ImmunizerCategory category) {
  switch (category) {
    case ImmunizerCategory::Spyware: return "spyware";
    case ImmunizerCategory::Website: return "website";
    case ImmunizerCategory::Cookie: return "cookie";
    case ImmunizerCategory::Firefox: return "firefox";
  }
  return "";
}

// The decision of one line of a registry category: a number in one value
// of the entry's own key.
class TRegistryStore : public TImmunityStore {
 public:
  TRegistryStore(ImmunizerCategory category, Registry& registry, TImmunityRecord& record, RegRoot root,
                 const char* base, const char* valueName, std::vector<RegView> views)
      : category_(category),
        registry_(registry),
        record_(record),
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

  TPutResult Prepare(const TImmunizerEntry& entry, bool protect, TBackupBatch& batch) override {
    TPutResult result;
    for (const RegView view : views_) Join(result, PutIn(entry, protect, view, &batch));
    return result;
  }

  TPutResult Put(const TImmunizerEntry& entry, bool protect) override {
    TPutResult result;
    for (const RegView view : views_) Join(result, PutIn(entry, protect, view, nullptr));
    return result;
  }

 protected:
  virtual ImmunityState StateOf(std::optional<uint32_t> number) const = 0;
  // The number that protects, given the one there.
  virtual uint32_t Protected(std::optional<uint32_t> old) const = 0;
  // Takes Tidewall's protection back from a protected value, given what was
  // there before it.
  virtual RegStatus Unprotect(RegistryKey& key, uint32_t old, const std::optional<RegValue>& before) = 0;

  const std::string& ValueName() const { return valueName_; }

 private:
  static void Join(TPutResult& into, TPutResult part) {
    into.Changed |= part.Changed;
    into.KeptOthers |= part.KeptOthers;
  }

  TProtectionPlace Place(const TImmunizerEntry& entry, RegView view) const {
    const bool twoViews = views_.size() > 1;
    return {RecordCategory(category_), twoViews ? (ResolveView(view) == RegView::Bits32 ? "32-bit" : "64-bit") : "",
            entry.Key};
  }

  ImmunityState ReadIn(const TImmunizerEntry& entry, RegView view) {
    const OpenedKey key = registry_.OpenKey(root_, base_ + entry.Key, RegAccess::Read, view);
    return key ? StateOf(ReadDWord(*key, valueName_)) : ImmunityState::Off;
  }

  // With `planning`, only reads: what would change goes into the backup.
  TPutResult PutIn(const TImmunizerEntry& entry, bool protect, RegView view, TBackupBatch* planning) {
    const std::string path = base_ + entry.Key;
    const TProtectionPlace place = Place(entry, view);
    if (protect == (ReadIn(entry, view) == ImmunityState::On)) return {};
    const std::optional<std::string> before = record_.Previous(place);
    // Protection someone else set stays.
    if (!protect && !before) return {false, true};
    if (planning) {
      // A change that would be refused makes no backup.
      if (registry_.KeyExists(root_, path, view)) {
        const OpenedKey key = registry_.OpenKey(root_, path, RegAccess::Change, view);
        if (!key) throw RegistryError(RegistryChangeFailure(FullKeyName(root_, path, view), key.status), key.status);
      }
      planning->AddValue(root_, path, view, valueName_);
      return {true, false};
    }
    OpenedKey key =
        protect ? registry_.CreateKey(root_, path, view) : registry_.OpenKey(root_, path, RegAccess::Change, view);
    if (!key) throw RegistryError(RegistryChangeFailure(FullKeyName(root_, path, view), key.status), key.status);
    const std::optional<uint32_t> number = ReadDWord(*key, valueName_);
    if (protect) {
      const std::string old = EncodedValue(key->ReadValue(valueName_));
      key->WriteInteger(valueName_, Protected(number));
      record_.Add(place, old);
      return {true, false};
    }
    if (!number) {  // gone since it was read
      record_.Remove(place);
      return {};
    }
    const RegStatus status = Unprotect(*key, *number, DecodedValue(*before));
    if (status != RegStatus::Ok && status != RegStatus::Missing)
      throw RegistryError(RegistryChangeFailure(FullKeyName(root_, path, view), status), status);
    record_.Remove(place);
    if (key->ValueNames().empty() && key->SubkeyNames().empty()) {
      key.key.reset();
      // Nothing is left in it that anyone could miss.
      registry_.DeleteKey(root_, path, view);
    }
    return {true, false};
  }

  ImmunizerCategory category_;
  Registry& registry_;
  TImmunityRecord& record_;
  RegRoot root_;
  std::string base_;
  std::string valueName_;
  std::vector<RegView> views_;
};

// The kill bit among the control's other compatibility flags.
class TKillBitStore final : public TRegistryStore {
 public:
  // Where the system keeps one view only, the two are one key.
  TKillBitStore(Registry& registry, TImmunityRecord& record)
      : TRegistryStore(ImmunizerCategory::Spyware, registry, record, RegRoot::LocalMachine, kCompatibilityKey,
                       kCompatibilityValue,
                       registry.KeepsTwoViews() ? std::vector<RegView>{RegView::Bits64, RegView::Bits32}
                                                : std::vector<RegView>{RegView::Native}) {}

 private:
  ImmunityState StateOf(std::optional<uint32_t> flags) const override {
    return flags && (*flags & kKillBit) ? ImmunityState::On : ImmunityState::Off;
  }
  uint32_t Protected(std::optional<uint32_t> old) const override { return old.value_or(0) | kKillBit; }
  RegStatus Unprotect(RegistryKey& key, uint32_t old, const std::optional<RegValue>& before) override {
    // A value Tidewall made for the bit alone goes with it.
    if (!before && old == kKillBit) return key.DeleteValue(ValueName());
    key.WriteInteger(ValueName(), old & ~kKillBit);
    return RegStatus::Ok;
  }
};

// A number that means the protection when it is exactly one value (the
// restricted zone, the cookie block); taking it back puts back the value
// that was there before, or deletes it.
class TDecisionStore final : public TRegistryStore {
 public:
  TDecisionStore(ImmunizerCategory category, Registry& registry, TImmunityRecord& record, const char* base,
                 const char* valueName, uint32_t on, std::optional<uint32_t> allowed)
      : TRegistryStore(category, registry, record, RegRoot::CurrentUser, base, valueName, {RegView::Native}),
        on_(on),
        allowed_(allowed) {}

 private:
  ImmunityState StateOf(std::optional<uint32_t> number) const override {
    if (number == on_) return ImmunityState::On;
    if (allowed_ && number == allowed_) return ImmunityState::Allowed;
    return ImmunityState::Off;
  }
  uint32_t Protected(std::optional<uint32_t>) const override { return on_; }
  RegStatus Unprotect(RegistryKey& key, uint32_t, const std::optional<RegValue>& before) override {
    if (!before) return key.DeleteValue(ValueName());
    key.WriteValue(ValueName(), *before);
    return RegStatus::Ok;
  }

  uint32_t on_;
  std::optional<uint32_t> allowed_;
};

}  // namespace

std::unique_ptr<TImmunityStore> MakeImmunityStore(ImmunizerCategory category, Platform& platform, TBackups& backups,
                                                  TImmunityRecord& record) {
  switch (category) {
    case ImmunizerCategory::Spyware:
      return std::make_unique<TKillBitStore>(platform.registry, record);
    case ImmunizerCategory::Website:
      return std::make_unique<TDecisionStore>(category, platform.registry, record, kZoneDomainsKey, "*",
                                              kRestrictedZone, std::nullopt);
    case ImmunizerCategory::Cookie:
      return std::make_unique<TDecisionStore>(category, platform.registry, record, kP3PHistoryKey, "", kCookieBlock,
                                              kCookieAllow);
    case ImmunizerCategory::Firefox:
      return std::make_unique<TFirefoxStore>(platform, backups, record);
  }
  return nullptr;
}

}  // namespace tw
