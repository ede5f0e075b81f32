#include "platform/memory/MemoryRegistry.h"

#include <algorithm>
#include <vector>

#include "common/Text.h"

namespace tw {

struct MemoryRegistry::Node {
  std::string name;
  Node* parent = nullptr;
  std::vector<std::shared_ptr<Node>> subkeys;  // sorted by upper-cased name
  std::vector<std::pair<std::string, RegValue>> values;  // in the order first written
  bool denied = false;
  bool deleted = false;
  // Only an administrator may change it; a new subkey inherits this.
  bool machineWide = false;
  // The top of a hive (a user's key under HKEY_USERS): never deleted.
  bool hive = false;
};

// The trees every MemoryRegistry over the same keys shares, whoever the user.
struct MemoryRegistry::Store {
  std::shared_ptr<Node> hkcu = std::make_shared<Node>();
  std::shared_ptr<Node> hklm = std::make_shared<Node>();
  std::shared_ptr<Node> hku = std::make_shared<Node>();
  std::shared_ptr<Node> hkcc = std::make_shared<Node>();
};

namespace {

using Node = MemoryRegistry::Node;
using Parts = std::vector<std::string>;

Parts SplitKeyPath(std::string_view path) {
  Parts parts;
  const std::string normal = NormalizeKeyPath(path);
  if (normal.empty()) return parts;
  size_t start = 0;
  while (true) {
    const size_t end = normal.find('\\', start);
    parts.push_back(normal.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

bool NameLess(const std::string& a, const std::string& b) { return AsciiUpper(a) < AsciiUpper(b); }

std::shared_ptr<Node> Child(const Node& node, std::string_view name) {
  for (const auto& child : node.subkeys)
    if (AsciiEqualsNoCase(child->name, name)) return child;
  return nullptr;
}

void Adopt(Node& node, const std::shared_ptr<Node>& child) {
  child->parent = &node;
  auto at = std::lower_bound(node.subkeys.begin(), node.subkeys.end(), child,
                             [](const auto& a, const auto& b) { return NameLess(a->name, b->name); });
  node.subkeys.insert(at, child);
}

std::shared_ptr<Node> AddChild(Node& node, const std::string& name) {
  auto child = std::make_shared<Node>();
  child->name = name;
  child->machineWide = node.machineWide;
  Adopt(node, child);
  return child;
}

// The key at `parts` below `tree`, or nullptr. An empty path component, which
// Windows refuses, names no key.
std::shared_ptr<Node> Lookup(const std::shared_ptr<Node>& tree, const Parts& parts) {
  std::shared_ptr<Node> node = tree;
  for (const std::string& part : parts) {
    if (part.empty()) return nullptr;
    node = Child(*node, part);
    if (!node) return nullptr;
  }
  return node;
}

// Set-up: makes the key whatever the rights.
std::shared_ptr<Node> Make(const std::shared_ptr<Node>& tree, const Parts& parts) {
  std::shared_ptr<Node> node = tree;
  for (const std::string& part : parts) {
    auto child = Child(*node, part);
    node = child ? child : AddChild(*node, part);
  }
  return node;
}

struct Place {
  std::shared_ptr<Node> tree;
  Parts parts;
};

// Where a key lies in the trees: HKEY_CLASSES_ROOT is the user's classes,
// then the machine's; every other root one place.
std::vector<Place> Places(const MemoryRegistry::Store& store, RegRoot root, std::string_view path, RegView view) {
  // The trees hold the 64-bit layout, where the 32-bit view's keys lie apart.
  Parts parts = SplitKeyPath(ResolveView(view) == RegView::Bits32 ? Bits32LayoutPath(root, path) : std::string(path));
  switch (root) {
    case RegRoot::CurrentUser: return {{store.hkcu, parts}};
    case RegRoot::LocalMachine: return {{store.hklm, parts}};
    case RegRoot::Users: return {{store.hku, parts}};
    case RegRoot::CurrentConfig: return {{store.hkcc, parts}};
    case RegRoot::ClassesRoot: break;
  }
  parts.insert(parts.begin(), {"Software", "Classes"});
  return {{store.hkcu, parts}, {store.hklm, parts}};
}

// The first place that holds the key.
std::shared_ptr<Node> Find(const std::vector<Place>& places) {
  for (const Place& place : places)
    if (auto node = Lookup(place.tree, place.parts)) return node;
  return nullptr;
}

// Deletes the children it can, deepest first; the node itself only when all went.
bool Erase(Node& node) {
  if (node.denied) return false;
  bool all = true;
  for (size_t i = node.subkeys.size(); i-- > 0;) {
    if (Erase(*node.subkeys[i])) node.subkeys.erase(node.subkeys.begin() + static_cast<long>(i));
    else all = false;
  }
  if (all) node.deleted = true;
  return all;
}

class MemoryKey final : public RegistryKey {
 public:
  // `merged` is the other half of a HKEY_CLASSES_ROOT view, whose subkeys
  // are listed too; `fullName` names the key in messages.
  MemoryKey(std::shared_ptr<Node> node, std::shared_ptr<Node> merged, bool changeable, std::string fullName)
      : node_(std::move(node)), merged_(std::move(merged)), changeable_(changeable), fullName_(std::move(fullName)) {}

  std::vector<std::string> SubkeyNames() override {
    std::vector<std::string> names;
    if (node_->deleted) return names;
    for (const auto& child : node_->subkeys) names.push_back(child->name);
    if (merged_ && !merged_->deleted) {
      for (const auto& child : merged_->subkeys)
        if (!Child(*node_, child->name)) names.push_back(child->name);
      std::stable_sort(names.begin(), names.end(), NameLess);
    }
    return names;
  }

  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    if (node_->deleted) return names;
    for (const auto& [name, value] : node_->values) names.push_back(name);
    return names;
  }

  std::optional<RegValue> ReadValue(std::string_view name) override {
    if (node_->deleted) return std::nullopt;
    for (const auto& [stored, value] : node_->values) {
      if (!AsciiEqualsNoCase(stored, name)) continue;
      // Read with the system's cap, as the Windows adapter reads.
      if (value.data.size() > kMaxRegValueBytes) return RegValue{value.type, {}, value.data.size()};
      return value;
    }
    return std::nullopt;
  }

  void WriteValue(std::string_view name, const RegValue& value) override {
    if (value.TooLarge())
      throw RegistryError("Failed to set data for '" + std::string(name) + "': the value was too large to read");
    if (!changeable_) throw RegistryError(RegistryChangeFailure(fullName_, RegStatus::Refused), RegStatus::Refused);
    if (node_->deleted) throw RegistryError("Failed to set data for '" + std::string(name) + "'");
    for (auto& [stored, old] : node_->values) {
      if (AsciiEqualsNoCase(stored, name)) {
        old = value;
        return;
      }
    }
    node_->values.emplace_back(std::string(name), value);
  }

  RegStatus DeleteValue(std::string_view name) override {
    // Windows checks the handle's rights before it looks for the value.
    if (!changeable_) return RegStatus::Refused;
    if (node_->deleted) return RegStatus::Failed;
    auto& values = node_->values;
    for (auto it = values.begin(); it != values.end(); ++it) {
      if (AsciiEqualsNoCase(it->first, name)) {
        values.erase(it);
        return RegStatus::Ok;
      }
    }
    return RegStatus::Missing;
  }

 private:
  std::shared_ptr<Node> node_;
  std::shared_ptr<Node> merged_;
  bool changeable_;
  std::string fullName_;
};

}  // namespace

MemoryRegistry::MemoryRegistry(User user) : store_(std::make_shared<Store>()), user_(user) {
  Store& s = *store_;
  s.hklm->machineWide = true;
  s.hku->machineWide = true;
  s.hkcc->machineWide = true;
  // HKEY_USERS holds the current user's hive, which is HKEY_CURRENT_USER.
  s.hkcu->name = kCurrentUserSid;
  s.hkcu->hive = true;
  Adopt(*s.hku, s.hkcu);
  // The places every (64-bit) Windows installation has.
  for (const char* path : {"Software\\Classes\\Wow6432Node", "Software\\WOW6432Node",
                           "SYSTEM\\CurrentControlSet\\Control\\Session Manager"})
    Make(s.hklm, SplitKeyPath(path));
  Make(s.hkcu, SplitKeyPath("Software\\Classes"));
  // The user's policies are an administrator's to set: the user reads them.
  Make(s.hkcu, SplitKeyPath("Software\\Policies"))->machineWide = true;
  Make(s.hku, {".DEFAULT"})->hive = true;
}

MemoryRegistry::MemoryRegistry(std::shared_ptr<Store> store, User user) : store_(std::move(store)), user_(user) {}

MemoryRegistry::~MemoryRegistry() = default;
MemoryRegistry::MemoryRegistry(MemoryRegistry&&) noexcept = default;
MemoryRegistry& MemoryRegistry::operator=(MemoryRegistry&&) noexcept = default;

MemoryRegistry& MemoryRegistry::As(User user) {
  if (user == user_) return *this;
  if (!otherUser_) otherUser_.reset(new MemoryRegistry(store_, user));
  return *otherUser_;
}

bool MemoryRegistry::MayChange(const Node& node) const { return user_ == User::Administrator || !node.machineWide; }

OpenedKey MemoryRegistry::OpenKey(RegRoot root, std::string_view path, RegAccess access, RegView view) {
  const auto places = Places(*store_, root, path, view);
  auto node = Find(places);
  if (!node) return RegStatus::Missing;
  if (node->denied) return RegStatus::Refused;
  const bool change = access == RegAccess::Change;
  if (change && !MayChange(*node)) return RegStatus::Refused;
  std::shared_ptr<Node> merged;
  if (places.size() == 2) {
    auto user = Lookup(places[0].tree, places[0].parts);
    merged = node == user ? Lookup(places[1].tree, places[1].parts) : user;
  }
  return OpenedKey(std::make_unique<MemoryKey>(std::move(node), std::move(merged), change, FullKeyName(root, path, view)));
}

OpenedKey MemoryRegistry::CreateKey(RegRoot root, std::string_view path, RegView view) {
  const auto places = Places(*store_, root, path, view);
  // A key of the user's classes takes the change; new classes go to the machine's.
  const Place* place = &places.back();
  for (const Place& candidate : places) {
    if (Lookup(candidate.tree, candidate.parts)) {
      place = &candidate;
      break;
    }
  }
  std::shared_ptr<Node> node = place->tree;
  for (const std::string& part : place->parts) {
    if (part.empty()) return RegStatus::Failed;
    auto child = Child(*node, part);
    if (!child) {
      // Making a key is a change of its parent.
      if (node->denied || !MayChange(*node)) return RegStatus::Refused;
      child = AddChild(*node, part);
    }
    node = child;
  }
  // The key is opened for changing, as an existing one would be.
  return OpenKey(root, path, RegAccess::Change, view);
}

bool MemoryRegistry::KeyExists(RegRoot root, std::string_view path, RegView view) {
  return Find(Places(*store_, root, path, view)) != nullptr;
}

RegStatus MemoryRegistry::DeleteKey(RegRoot root, std::string_view path, RegView view) {
  if (NormalizeKeyPath(path).empty()) return RegStatus::Failed;
  auto node = Find(Places(*store_, root, path, view));
  if (!node) return RegStatus::Missing;
  if (node->hive || !node->parent) return RegStatus::Failed;
  if (node->denied || !MayChange(*node)) return RegStatus::Refused;
  if (!Erase(*node)) return RegStatus::Refused;
  auto& siblings = node->parent->subkeys;
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  return RegStatus::Ok;
}

void MemoryRegistry::PutHugeValue(RegRoot root, std::string_view path, std::string_view name, RegType type,
                                  uint64_t bytes) {
  const auto places = Places(*store_, root, path, RegView::Native);
  auto node = Find(places);
  if (!node) node = Make(places.back().tree, places.back().parts);
  // Stored by its size alone: every read finds it TooLarge, as the cap
  // makes a real one.
  RegValue huge{type, {}, std::max<uint64_t>(bytes, kMaxRegValueBytes + 1)};
  for (auto& [stored, value] : node->values)
    if (AsciiEqualsNoCase(stored, name)) {
      value = std::move(huge);
      return;
    }
  node->values.emplace_back(std::string(name), std::move(huge));
}

void MemoryRegistry::DenyAccess(RegRoot root, std::string_view path) {
  const auto places = Places(*store_, root, path, RegView::Native);
  auto node = Find(places);
  if (!node) node = Make(places.back().tree, places.back().parts);
  node->denied = true;
}

}  // namespace tw
