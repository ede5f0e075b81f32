#include "platform/memory/MemoryFileSystem.h"

#include <algorithm>

#include "common/Text.h"
#include "platform/memory/MemoryRegistry.h"

namespace tw {

struct MemoryFileSystem::Node {
  std::string name;
  std::string shortName;  // upper-case 8.3 alias; empty when the name is a valid 8.3 name
  bool folder = false;
  uint32_t attributes = 0;
  std::string bytes;
  int heldOpen = 0;
  bool writeDenied = false;  // DenyWriting: opening for writing is refused
  bool denied = false;        // DenyAccess: every user is refused
  bool caseSensitive = false;  // SetCaseSensitive: names differing in case only are distinct
  std::string junction;        // MakeJunction: the folder this one leads to
  uint64_t index = 0;          // the file's identity on its drive
  uint64_t lastWrite = 0;      // the store's write count when the file was last written
  Node* parent = nullptr;
  std::vector<std::shared_ptr<Node>> children;  // sorted by upper-cased name
};

struct MemoryFileSystem::Store {
  MemoryRegistry* registry = nullptr;
  std::map<std::string, std::shared_ptr<Node>> drives;  // "C:" upper-cased
  std::vector<std::string> recycled;
  bool recycleAnswer = true;
  std::function<void(const std::string&)> beforeCreateNew;
  std::function<void(CheckedStep, const std::string&)> checkedStep;
  uint64_t nextIndex = 1;
  uint64_t writes = 0;  // every write of a file's bytes counts one: its last-write time
  // Folders with a setting of their own (upper-cased, "\" between names, no
  // trailing "\"): whether standard users may change what lies beneath.
  // Every other folder takes its parent's; a drive is open.
  std::map<std::string, bool> writable{
      {"C:\\PROGRAM FILES", false}, {"C:\\PROGRAM FILES (X86)", false}, {"C:\\WINDOWS", false}};
};

namespace {

using Node = MemoryFileSystem::Node;

// Shell result codes the fake gives (the Win32 error numbers the shell uses).
constexpr int kNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kSharingViolation = 32;
constexpr int kAlreadyExists = 183;
constexpr int kCancelled = 1223;

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  // "." and ".." steps are taken out as the system takes them out (never the drive).
  const auto step = [&parts](std::string& name) {
    if (name == ".." && parts.size() > 1) {
      parts.pop_back();
    } else if (parts.empty() || (name != "." && name != "..")) {
      parts.push_back(name);
    }
    name.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      step(part);
    } else {
      part.push_back(c);
    }
  }
  step(part);
  // A trailing separator names the same folder.
  while (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

bool IsDrive(const std::string& part) {
  return part.size() == 2 && part[1] == ':' && ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

bool Valid83Char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u >= 0x80) return false;
  return std::string_view(" .\"*+,/:;<=>?[\\]|").find(c) == std::string_view::npos;
}

bool IsValid83(const std::string& name) {
  if (name == "." || name == "..") return true;
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), Valid83Char) && std::all_of(ext.begin(), ext.end(), Valid83Char);
}

// Windows-style alias: up to six valid characters of the base, "~n", and up
// to three of the last extension.
std::string MakeShortName(const Node& folder, const std::string& name) {
  const size_t lastDot = name.rfind('.');
  const bool hasExt = lastDot != std::string::npos && lastDot > 0;
  std::string base, ext;
  for (size_t i = 0; i < (hasExt ? lastDot : name.size()); ++i) {
    if (name[i] == ' ' || name[i] == '.') continue;
    base.push_back(Valid83Char(name[i]) ? name[i] : '_');
  }
  if (hasExt) {
    for (size_t i = lastDot + 1; i < name.size() && ext.size() < 3; ++i) {
      if (name[i] == ' ') continue;
      ext.push_back(Valid83Char(name[i]) ? name[i] : '_');
    }
  }
  if (base.size() > 6) base.resize(6);
  if (base.empty()) base.push_back('_');
  base = AsciiUpper(base);
  ext = AsciiUpper(ext);
  for (int n = 1;; ++n) {
    std::string tail = "~";
    tail.append(std::to_string(n));
    std::string candidate = base.substr(0, 8 - tail.size());
    candidate.append(tail);
    if (!ext.empty()) candidate.append(".").append(ext);
    bool taken = false;
    for (const auto& child : folder.children)
      if (AsciiEqualsNoCase(child->name, candidate) || child->shortName == candidate) taken = true;
    if (!taken) return candidate;
  }
}

std::shared_ptr<Node> ChildNamed(const Node& folder, const std::string& name) {
  const auto same = [&folder](const std::string& a, const std::string& b) {
    return folder.caseSensitive ? a == b : AsciiEqualsNoCase(a, b);
  };
  for (const auto& child : folder.children)
    if (same(child->name, name)) return child;
  for (const auto& child : folder.children)
    if (!child->shortName.empty() && same(child->shortName, name)) return child;
  return nullptr;
}

// "*" and "?" as FindFirstFile matches them; "*.*" also matches names without
// a dot, and a pattern ending in "." matches names without an extension.
bool MatchPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string_view::npos)
    pattern.remove_suffix(1);
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  auto same = [](char a, char b) { return AsciiEqualsNoCase(std::string_view(&a, 1), std::string_view(&b, 1)); };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A set-up path as the rights table keys it.
std::string RightsKey(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  while (path.size() > 2 && path.back() == '\\') path.pop_back();
  return AsciiUpper(path);
}

std::string RightsKey(const Node& node) {
  std::string key = AsciiUpper(node.name);
  for (const Node* up = node.parent; up; up = up->parent) key = AsciiUpper(up->name) + "\\" + key;
  return key;
}

bool AnyHeld(const Node& node) {
  if (node.heldOpen > 0) return true;
  for (const auto& child : node.children)
    if (AnyHeld(*child)) return true;
  return false;
}

void Detach(const std::shared_ptr<Node>& node) {
  auto& siblings = node->parent->children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  node->parent = nullptr;
}

std::shared_ptr<Node> DeepCopy(const Node& node, uint64_t& nextIndex) {
  auto copy = std::make_shared<Node>(node);
  copy->index = nextIndex++;
  copy->heldOpen = 0;
  copy->children.clear();
  for (const auto& child : node.children) {
    auto sub = DeepCopy(*child, nextIndex);
    sub->parent = copy.get();
    copy->children.push_back(sub);
  }
  return copy;
}

// The drive a node lies on, as the volume of its identity ('C' for C:).
uint64_t VolumeOf(const Node& node) {
  const Node* top = &node;
  while (top->parent) top = top->parent;
  return top->name.empty() ? 0 : static_cast<unsigned char>(top->name[0]);
}

FileIdentity IdentityOf(const Node& node) { return {VolumeOf(node), node.index}; }

bool Attached(const Node& node) {
  const Node* top = &node;
  while (top->parent) top = top->parent;
  return top->name.size() == 2 && top->name[1] == ':';
}

void PlaceIn(Node& folder, const std::shared_ptr<Node>& node) {
  node->parent = &folder;
  auto at = std::lower_bound(folder.children.begin(), folder.children.end(), node,
                             [](const auto& a, const auto& b) { return AsciiUpper(a->name) < AsciiUpper(b->name); });
  folder.children.insert(at, node);
}

}  // namespace

MemoryFileSystem::MemoryFileSystem(MemoryRegistry* registry, User user)
    : store_(std::make_shared<Store>()), user_(user) {
  store_->registry = registry;
  auto c = std::make_shared<Node>();
  c->name = "C:";
  c->folder = true;
  c->attributes = FileAttr::Directory;
  store_->drives["C:"] = c;
}

MemoryFileSystem::MemoryFileSystem(std::shared_ptr<Store> store, User user)
    : store_(std::move(store)), user_(user), otherOf_(true) {}

MemoryFileSystem::~MemoryFileSystem() = default;

MemoryFileSystem& MemoryFileSystem::As(User user) {
  // The files first made keep their registry's rights for restart requests
  // whatever their own user: a view of that same user still gets a view of
  // its own, which asks the registry as that user.
  if (otherOf_ && user == user_) return *this;
  std::unique_ptr<MemoryFileSystem>& view = views_[user == User::Administrator ? 1 : 0];
  if (!view) view.reset(new MemoryFileSystem(store_, user));
  return *view;
}

void MemoryFileSystem::SetRecycleAnswer(bool yes) { store_->recycleAnswer = yes; }
const std::vector<std::string>& MemoryFileSystem::RecycleBin() const { return store_->recycled; }
void MemoryFileSystem::BeforeCreateNewFile(std::function<void(const std::string&)> hook) {
  store_->beforeCreateNew = std::move(hook);
}

bool MemoryFileSystem::MayChangeIn(const Node& folder) const {
  if (folder.denied) return false;
  if (user_ == User::Administrator) return true;
  std::string key = RightsKey(folder);
  while (true) {
    if (auto it = store_->writable.find(key); it != store_->writable.end()) return it->second;
    const size_t slash = key.rfind('\\');
    if (slash == std::string::npos) return true;
    key.resize(slash);
  }
}

bool MemoryFileSystem::MayChange(const Node& node) const {
  return !node.denied && node.parent && MayChangeIn(*node.parent);
}

void MemoryFileSystem::SetWritableByStandardUsers(const std::string& folder, bool writable) {
  store_->writable[RightsKey(folder)] = writable;
}

void MemoryFileSystem::DenyAccess(const std::string& path) {
  if (!Find(path)) MakeFolder(path, false);
  if (auto node = Find(path)) node->denied = true;
}

void MemoryFileSystem::SetCaseSensitive(const std::string& folder) {
  if (!Find(folder)) MakeFolder(folder, false);
  if (auto node = Find(folder); node && node->folder) node->caseSensitive = true;
}

bool MemoryFileSystem::WritableByStandardUsers(const std::string& folder) {
  auto node = Find(folder);
  // A folder not made yet gets the rights of the nearest one above it.
  for (std::string up = folder; !node;) {
    const size_t slash = up.find_last_of("\\/");
    if (slash == std::string::npos) return true;
    up.resize(slash);
    node = Find(up);
  }
  if (node->denied) return true;
  // A file's own setting, else its folder's.
  return MemoryFileSystem(store_, User::Standard).MayChangeIn(*node);
}

bool MemoryFileSystem::CreateAdminOnlyFolder(const std::string& folder) {
  if (user_ != User::Administrator || Find(folder)) return false;
  std::string leaf;
  auto parent = FindParent(folder, leaf);
  if (!parent || parent->denied) return false;
  auto made = AddNode(*parent, leaf, true);
  store_->writable[RightsKey(*made)] = false;
  return true;
}

std::shared_ptr<Node> MemoryFileSystem::Find(const std::string& path) { return FindFollowing(path, 0); }

std::shared_ptr<Node> MemoryFileSystem::FindFollowing(const std::string& path, int hops) {
  RequireNoNulPath(path);
  const auto parts = SplitPath(path);
  if (parts.empty() || !IsDrive(parts[0])) return nullptr;
  auto drive = store_->drives.find(AsciiUpper(parts[0]));
  if (drive == store_->drives.end()) return nullptr;
  std::shared_ptr<Node> node = drive->second;
  for (size_t i = 1; i < parts.size(); ++i) {
    // What lies beneath a junction is its target's, as Windows reads it.
    if (!node->junction.empty() && !(node = Followed(node, hops))) return nullptr;
    if (!node->folder || parts[i].empty()) return nullptr;
    node = ChildNamed(*node, parts[i]);
    if (!node) return nullptr;
  }
  return node;
}

std::shared_ptr<Node> MemoryFileSystem::Followed(std::shared_ptr<Node> node, int hops) {
  // A chain of junctions ends somewhere real, or is no folder at all (as a
  // loop is for Windows, which gives up after a few dozen).
  constexpr int kMaxHops = 32;
  while (node && !node->junction.empty()) {
    if (++hops > kMaxHops) return nullptr;
    node = FindFollowing(node->junction, hops);
  }
  return node;
}

bool MemoryFileSystem::MakeJunction(const std::string& link, const std::string& target) {
  std::string leaf;
  auto parent = FindParent(link, leaf);
  if (!parent || Find(link)) return false;
  auto made = AddNode(*parent, leaf, true);
  made->attributes = FileAttr::Directory | FileAttr::ReparsePoint;
  made->junction = target;
  return true;
}

std::shared_ptr<Node> MemoryFileSystem::FindParent(const std::string& path, std::string& leaf) {
  RequireNoNulPath(path);
  const auto parts = SplitPath(path);
  if (parts.size() < 2 || parts.back().empty()) return nullptr;
  leaf = parts.back();
  std::string folder = parts[0];
  for (size_t i = 1; i + 1 < parts.size(); ++i) folder += "\\" + parts[i];
  auto node = Followed(Find(folder), 0);
  return node && node->folder ? node : nullptr;
}

std::shared_ptr<Node> MemoryFileSystem::AddNode(Node& folder, const std::string& name, bool folderNode) {
  auto node = std::make_shared<Node>();
  node->name = name;
  node->folder = folderNode;
  node->attributes = folderNode ? FileAttr::Directory : FileAttr::Archive;
  node->parent = &folder;
  node->index = store_->nextIndex++;
  if (!folderNode) node->lastWrite = ++store_->writes;
  if (!IsValid83(name)) node->shortName = MakeShortName(folder, name);
  auto at = std::lower_bound(folder.children.begin(), folder.children.end(), node, [](const auto& a, const auto& b) {
    return AsciiUpper(a->name) < AsciiUpper(b->name);
  });
  folder.children.insert(at, node);
  return node;
}

std::vector<FileEntry> MemoryFileSystem::FindFiles(const std::string& mask) {
  std::vector<FileEntry> entries;
  const size_t slash = mask.find_last_of("\\/");
  if (slash == std::string::npos) return entries;
  const std::string pattern = mask.substr(slash + 1);
  auto folder = Followed(Find(mask.substr(0, slash + 1)), 0);
  if (!folder || !folder->folder || folder->denied || pattern.empty()) return entries;
  if (folder->parent) {
    for (const char* dot : {".", ".."})
      if (MatchPattern(pattern, dot)) entries.push_back({dot, FileAttr::Directory, 0});
  }
  for (const auto& child : folder->children) {
    if (MatchPattern(pattern, child->name) || (!child->shortName.empty() && MatchPattern(pattern, child->shortName)))
      entries.push_back({child->name, child->attributes ? child->attributes : FileAttr::Normal,
                         child->folder ? 0 : child->bytes.size()});
  }
  return entries;
}

std::optional<uint32_t> MemoryFileSystem::Attributes(const std::string& path) {
  auto node = Find(path);
  if (!node) return std::nullopt;
  return node->attributes ? node->attributes : FileAttr::Normal;
}

bool MemoryFileSystem::SetAttributes(const std::string& path, uint32_t attributes) {
  auto node = Find(path);
  if (!node || !MayChange(*node)) return false;
  const uint32_t settable = FileAttr::ReadOnly | FileAttr::Hidden | FileAttr::System | FileAttr::Archive;
  node->attributes = (attributes & settable) | (node->folder ? FileAttr::Directory : 0);
  return true;
}

std::optional<uint64_t> MemoryFileSystem::FileSize(const std::string& path) {
  auto node = Find(path);
  if (!node || node->folder) return std::nullopt;
  return node->bytes.size();
}

std::optional<FileStamp> MemoryFileSystem::Stamp(const std::string& path) {
  RequireNoNulPath(path);
  auto node = Find(path);
  if (!node || node->folder) return std::nullopt;
  return FileStamp{node->bytes.size(), node->lastWrite};
}

std::vector<std::string> MemoryFileSystem::ReadLines(const std::string& path) {
  return SplitLines(ReadBytes(path, UINT64_MAX));
}

FileSystem::CreateResult MemoryFileSystem::CreateNewFile(const std::string& path, std::string_view bytes) {
  if (store_->beforeCreateNew) store_->beforeCreateNew(path);
  if (Find(path)) return CreateResult::NameTaken;
  std::string leaf;
  auto folder = FindParent(path, leaf);
  if (!folder || leaf.empty() || !MayChangeIn(*folder)) return CreateResult::Failed;
  AddNode(*folder, leaf, false)->bytes = bytes;
  return CreateResult::Created;
}

bool MemoryFileSystem::AppendToFile(const std::string& path, std::string_view bytes) {
  auto node = Find(path);
  if (!node || node->folder || node->heldOpen || (node->attributes & FileAttr::ReadOnly) || !MayChange(*node))
    return false;
  node->bytes.append(bytes);
  node->lastWrite = ++store_->writes;
  return true;
}

bool MemoryFileSystem::MoveReplacing(const std::string& from, const std::string& to) {
  auto source = Find(from);
  if (!source || source->folder || !source->parent || source->heldOpen || !MayChange(*source)) return false;
  std::string leaf;
  auto folder = FindParent(to, leaf);
  if (!folder || leaf.empty() || !MayChangeIn(*folder)) return false;
  if (auto target = ChildNamed(*folder, leaf)) {
    if (target == source) return true;
    if (target->folder || target->heldOpen || (target->attributes & FileAttr::ReadOnly) || target->denied)
      return false;
    Detach(target);
  }
  // The file keeps its content and attributes under the new name.
  auto placed = AddNode(*folder, leaf, false);
  placed->bytes = std::move(source->bytes);
  placed->attributes = source->attributes;
  placed->index = source->index;
  placed->lastWrite = source->lastWrite;
  Detach(source);
  return true;
}

std::string MemoryFileSystem::ReadBytes(const std::string& path, uint64_t limit) {
  auto node = Find(path);
  if (!node || node->folder) throw FileError("Cannot open file \"" + path + "\". The file does not exist.");
  if (node->denied) throw FileError("Cannot open file \"" + path + "\". Access is denied.");
  if (node->heldOpen) throw FileError("Cannot open file \"" + path + "\". The file is in use by another process.");
  if (node->bytes.size() > limit) throw FileError("Cannot read file \"" + path + "\". The file is too large.");
  return node->bytes;
}

bool MemoryFileSystem::PutFile(const std::string& path, const std::string& bytes) {
  const auto parts = SplitPath(path);
  if (parts.size() >= 2 && IsDrive(parts[0]) && !store_->drives.count(AsciiUpper(parts[0]))) {
    auto drive = std::make_shared<Node>();
    drive->name = AsciiUpper(parts[0]);
    drive->folder = true;
    drive->attributes = FileAttr::Directory;
    store_->drives[drive->name] = drive;
  }
  if (auto existing = Find(path)) {
    if (existing->folder || existing->heldOpen || (existing->attributes & FileAttr::ReadOnly)) return false;
    existing->bytes = bytes;
    existing->lastWrite = ++store_->writes;
    existing->attributes |= FileAttr::Archive;
    return true;
  }
  std::string leaf;
  auto folder = FindParent(path, leaf);
  if (!folder) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos || !MakeFolder(path.substr(0, slash), false)) return false;
    folder = FindParent(path, leaf);
    if (!folder) return false;
  }
  AddNode(*folder, leaf, false)->bytes = bytes;
  return true;
}

std::optional<std::string> MemoryFileSystem::FileBytes(const std::string& path) {
  auto node = Find(path);
  if (!node || node->folder) return std::nullopt;
  return node->bytes;
}

bool MemoryFileSystem::CreateFolder(const std::string& path) { return MakeFolder(path, true); }

bool MemoryFileSystem::MakeFolder(const std::string& path, bool checkRights) {
  if (Find(path)) return false;
  std::string leaf;
  auto parent = FindParent(path, leaf);
  if (!parent) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) return false;
    const std::string up = path.substr(0, slash);
    if (SplitPath(up).size() < 2 || !MakeFolder(up, checkRights)) return false;
    parent = FindParent(path, leaf);
    if (!parent) return false;
  }
  if (checkRights && !MayChangeIn(*parent)) return false;
  AddNode(*parent, leaf, true);
  return true;
}

bool MemoryFileSystem::RemoveFile(const std::string& path) {
  auto node = Find(path);
  if (!node || node->folder || !node->parent || node->heldOpen || (node->attributes & FileAttr::ReadOnly) ||
      !MayChange(*node))
    return false;
  Detach(node);
  return true;
}

bool MemoryFileSystem::RemoveFolder(const std::string& path) {
  auto node = Find(path);
  if (!node || !node->folder || !node->parent || !node->children.empty() || !MayChange(*node)) return false;
  Detach(node);
  return true;
}

int MemoryFileSystem::ShellOperation(ShellOp op, const std::string& from, const std::string& to, uint32_t flags) {
  RequireNoNulPath(to);
  auto source = Find(from);
  if (!source || !source->parent) return kNotFound;
  if (AnyHeld(*source)) return kSharingViolation;
  if (source->denied || (op != ShellOp::Copy && !MayChange(*source))) return kAccessDenied;

  if (op == ShellOp::Delete) {
    if (flags & ShellFlag::AllowUndo) {
      if (!store_->recycleAnswer) return kCancelled;
      store_->recycled.push_back(from);
    }
    Detach(source);
    return 0;
  }

  // Move and copy into an existing folder keep the name; otherwise the target
  // is the new path, whose folders are made.
  std::shared_ptr<Node> folder;
  std::string name;
  auto target = Find(to);
  if (target && target->folder && op != ShellOp::Rename) {
    folder = target;
    name = source->name;
    target = ChildNamed(*folder, name);
  } else {
    folder = FindParent(to, name);
    if (!folder && op != ShellOp::Rename) {
      const size_t slash = to.find_last_of("\\/");
      if (slash != std::string::npos && CreateFolder(to.substr(0, slash))) folder = FindParent(to, name);
    }
    if (!folder) return kNotFound;
  }
  if (!MayChangeIn(*folder)) return kAccessDenied;
  if (target == source) return op == ShellOp::Rename ? kAlreadyExists : 0;
  if (target) {
    if (op == ShellOp::Rename) return kAlreadyExists;
    if (target->folder != source->folder) return kAccessDenied;
    if (AnyHeld(*target)) return kSharingViolation;
    if ((target->attributes & FileAttr::ReadOnly) || !MayChange(*target)) return kAccessDenied;
    Detach(target);
  }
  for (Node* up = folder.get(); up; up = up->parent)
    if (up == source.get()) return kAccessDenied;  // into itself

  std::shared_ptr<Node> placed;
  if (op == ShellOp::Copy) {
    placed = DeepCopy(*source, store_->nextIndex);
  } else {
    placed = source;
    Detach(source);
  }
  placed->name = name;
  placed->parent = folder.get();
  placed->shortName = IsValid83(name) ? "" : MakeShortName(*folder, name);
  auto at = std::lower_bound(folder->children.begin(), folder->children.end(), placed,
                             [](const auto& a, const auto& b) { return AsciiUpper(a->name) < AsciiUpper(b->name); });
  folder->children.insert(at, placed);
  return 0;
}

void MemoryFileSystem::OnCheckedStep(std::function<void(CheckedStep, const std::string&)> hook) {
  store_->checkedStep = std::move(hook);
}

void MemoryFileSystem::RunCheckedStep(CheckedStep step, const std::string& path) {
  // Copied first: the hook may set another one.
  if (auto hook = store_->checkedStep) hook(step, path);
}

CheckedOutcome MemoryFileSystem::OpenChecked(const std::string& path, std::shared_ptr<Node>& node) {
  RequireNoNulPath(path);
  node.reset();
  const auto parts = SplitPath(path);
  if (parts.empty() || !IsDrive(parts[0])) return CheckedOutcome::Missing;
  auto drive = store_->drives.find(AsciiUpper(parts[0]));
  if (drive == store_->drives.end()) return CheckedOutcome::Missing;
  std::shared_ptr<Node> at = drive->second;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (!at->folder || parts[i].empty()) return CheckedOutcome::Missing;
    if (at->denied) return CheckedOutcome::Failed;
    at = ChildNamed(*at, parts[i]);
    if (!at) return CheckedOutcome::Missing;
    if (!at->junction.empty()) return CheckedOutcome::Redirected;
  }
  if (at->denied) return CheckedOutcome::Failed;
  node = at;
  return CheckedOutcome::Done;
}

CheckedOutcome MemoryFileSystem::CheckedOpen(const std::string& path, FileIdentity* identity) {
  std::shared_ptr<Node> node;
  const CheckedOutcome opened = OpenChecked(path, node);
  if (opened == CheckedOutcome::Done && identity) *identity = IdentityOf(*node);
  return opened;
}

CheckedOutcome MemoryFileSystem::CheckedMove(const std::string& from, const std::string& to,
                                             std::optional<FileIdentity> expected) {
  RequireNoNulPath(to);
  RunCheckedStep(CheckedStep::Open, from);
  std::shared_ptr<Node> source;
  if (const CheckedOutcome opened = OpenChecked(from, source); opened != CheckedOutcome::Done) return opened;
  if (expected && IdentityOf(*source) != *expected) return CheckedOutcome::Redirected;
  if (source->folder || source->heldOpen || !MayChange(*source)) return CheckedOutcome::Failed;
  const size_t slash = to.find_last_of("\\/");
  if (slash == std::string::npos || slash + 1 == to.size()) return CheckedOutcome::Failed;
  const std::string leaf = to.substr(slash + 1);
  std::shared_ptr<Node> folder;
  switch (OpenChecked(to.substr(0, slash), folder)) {
    case CheckedOutcome::Done: break;
    case CheckedOutcome::Redirected: return CheckedOutcome::TargetRedirected;
    default: return CheckedOutcome::Failed;
  }
  if (!folder->folder || !MayChangeIn(*folder)) return CheckedOutcome::Failed;
  RunCheckedStep(CheckedStep::Act, from);
  // Both stay the ones opened, wherever they were put since; one removed in
  // the meantime is gone for this move too.
  if (!Attached(*source) || !Attached(*folder)) return CheckedOutcome::Failed;
  if (ChildNamed(*folder, leaf)) return CheckedOutcome::TargetTaken;
  const bool sameDrive = VolumeOf(*source) == VolumeOf(*folder);
  Detach(source);
  if (!sameDrive) source->index = store_->nextIndex++;  // a new file over there
  source->name = leaf;
  source->shortName = IsValid83(leaf) ? "" : MakeShortName(*folder, leaf);
  PlaceIn(*folder, source);
  return CheckedOutcome::Done;
}

CheckedOutcome MemoryFileSystem::CheckedRemove(const std::string& path, std::optional<FileIdentity> expected) {
  RunCheckedStep(CheckedStep::Open, path);
  std::shared_ptr<Node> node;
  if (const CheckedOutcome opened = OpenChecked(path, node); opened != CheckedOutcome::Done) return opened;
  if (expected && IdentityOf(*node) != *expected) return CheckedOutcome::Redirected;
  // Read-only is no refusal: the attribute is taken off through the open file.
  if (node->folder || !node->parent || node->heldOpen || !MayChange(*node)) return CheckedOutcome::Failed;
  RunCheckedStep(CheckedStep::Act, path);
  if (!Attached(*node)) return CheckedOutcome::Failed;
  Detach(node);
  return CheckedOutcome::Done;
}

FileLock MemoryFileSystem::LockState(const std::string& path) {
  auto node = Find(path);
  if (!node || node->folder) return FileLock::Free;
  if (node->heldOpen > 0 || (node->attributes & FileAttr::ReadOnly)) return FileLock::InUse;
  // A file the user may not change cannot be opened for writing either.
  return node->writeDenied || !MayChange(*node) ? FileLock::Refused : FileLock::Free;
}

void MemoryFileSystem::DenyWriting(const std::string& path) {
  if (auto node = Find(path)) node->writeDenied = true;
}

void MemoryFileSystem::HoldOpen(const std::string& path) {
  if (auto node = Find(path)) ++node->heldOpen;
}

void MemoryFileSystem::Release(const std::string& path) {
  if (auto node = Find(path); node && node->heldOpen > 0) --node->heldOpen;
}

bool MemoryFileSystem::MoveAtRestart(const std::string& from, const std::string& to, uint32_t flags) {
  RequireNoNulPath(from);
  RequireNoNulPath(to);
  if (!(flags & RestartFlag::DelayUntilReboot) || from.empty() || !store_->registry) return false;
  // Windows writes the request with the caller's rights: only an
  // administrator may.
  // The file system made over the registry writes with the rights that
  // registry was made with; a view for one user with that user's.
  Registry& registry = !otherOf_                         ? static_cast<Registry&>(*store_->registry)
                       : user_ == User::Administrator ? store_->registry->Administrator()
                                                      : store_->registry->StandardUser();
  auto key =
      registry.OpenKey(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", RegAccess::Change);
  if (!key) return false;
  // Pairs of NUL-ended names: the source, then the target (empty to delete;
  // "!" in front when it may be replaced); one more NUL ends the list. A new
  // pair goes before that last NUL.
  std::string list;
  if (auto old = key->ReadValue("PendingFileRenameOperations"); old && old->type == RegType::MultiString) {
    list = old->data;
    if (!list.empty() && list.back() == '\0') list.pop_back();
  }
  list.append("\\??\\").append(from).push_back('\0');
  if (!to.empty()) list.append((flags & RestartFlag::ReplaceExisting) ? "!" : "").append("\\??\\").append(to);
  list.push_back('\0');
  list.push_back('\0');
  try {
    key->WriteValue("PendingFileRenameOperations", {RegType::MultiString, list});
  } catch (const RegistryError&) {
    return false;
  }
  return true;
}

std::string MemoryFileSystem::ShortPath(const std::string& path) {
  if (!Find(path)) return {};
  const auto parts = SplitPath(path);
  std::string result = parts[0];
  auto node = store_->drives[AsciiUpper(parts[0])];
  for (size_t i = 1; i < parts.size(); ++i) {
    node = ChildNamed(*node, parts[i]);
    // A name that is already 8.3 comes back upper-cased, as FAT stores it.
    result.push_back('\\');
    result.append(node->shortName.empty() ? AsciiUpper(node->name) : node->shortName);
  }
  if (parts.size() == 1) result += "\\";
  return result;
}

}  // namespace tw
