#include "platform/Registry.h"

#include <cstring>

#include "common/Text.h"

namespace tw {
namespace {

std::string Quoted(std::string_view name) { return "'" + ShownName(name) + "'"; }

void RequireNoNul(std::string_view text, const char* what) {
  if (text.find('\0') != std::string_view::npos)
    throw RegistryError(std::string("Invalid registry ") + what + " (holds a NUL character)");
}

}  // namespace

const char* RegRootName(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegRoot::Users: return "HKEY_USERS";
    case RegRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
  }
  return "";
}

namespace {

constexpr std::string_view kSuffix32 = " (32-bit view)";
constexpr std::string_view kSuffix64 = " (64-bit view)";

}  // namespace

const char* ViewSuffix(RegView view) {
  view = ResolveView(view);
  if (view == kBuildView) return "";
  return view == RegView::Bits32 ? kSuffix32.data() : kSuffix64.data();
}

std::string FullKeyName(RegRoot root, std::string_view path, RegView view) {
  std::string name = RegRootName(root);
  const std::string sub = NormalizeKeyPath(path);
  if (!sub.empty()) name.append("\\").append(sub);
  return name.append(ViewSuffix(view));
}

RegPlace RegPlace::Sub(std::string_view name) const {
  std::string sub = NormalizeKeyPath(path);
  if (!sub.empty()) sub += '\\';
  return {root, sub.append(name), view};
}

namespace {

// The parts of a path, empty ones kept: a path with an empty part names no
// key, and must not come to name one.
std::vector<std::string> PathParts(std::string_view path) {
  std::vector<std::string> parts;
  const std::string normal = NormalizeKeyPath(path);
  if (normal.empty()) return parts;
  size_t start = 0;
  for (;;) {
    const size_t end = normal.find('\\', start);
    parts.push_back(normal.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

bool Is(const std::vector<std::string>& parts, size_t at, std::string_view name) {
  return parts.size() > at && AsciiEqualsNoCase(parts[at], name);
}

// COM registers these class keys once per bitness; the rest of the classes
// is shared by both views.
void RedirectClassKeys(std::vector<std::string>& parts, size_t at) {
  for (const char* perBitness : {"CLSID", "Interface", "DirectShow", "Media Type", "MediaFoundation"}) {
    if (Is(parts, at, perBitness)) {
      parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(at), "Wow6432Node");
      return;
    }
  }
}

}  // namespace

std::string Bits32LayoutPath(RegRoot root, std::string_view path) {
  std::vector<std::string> parts = PathParts(path);
  switch (root) {
    case RegRoot::ClassesRoot:
      RedirectClassKeys(parts, 0);
      break;
    case RegRoot::LocalMachine:
      if (!Is(parts, 0, "Software")) break;
      if (Is(parts, 1, "Classes")) RedirectClassKeys(parts, 2);
      else if (!Is(parts, 1, "WOW6432Node")) parts.insert(parts.begin() + 1, "WOW6432Node");
      break;
    case RegRoot::CurrentUser:
      if (Is(parts, 0, "Software") && Is(parts, 1, "Classes")) RedirectClassKeys(parts, 2);
      break;
    case RegRoot::Users:
      if (Is(parts, 1, "Software") && Is(parts, 2, "Classes")) RedirectClassKeys(parts, 3);
      break;
    case RegRoot::CurrentConfig:
      break;
  }
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) joined.append(i ? "\\" : "").append(parts[i]);
  return joined;
}

bool ViewsKeptApart(RegRoot root, std::string_view path) {
  // The layout only ever puts a part in.
  return Bits32LayoutPath(root, path).size() != NormalizeKeyPath(path).size();
}

std::vector<RegView> ReadViews(Registry& registry, RegRoot root, std::string_view path) {
  if (registry.KeepsTwoViews() && ViewsKeptApart(root, path)) return {RegView::Native, kOtherView};
  return {RegView::Native};
}

std::string RegistryChangeFailure(std::string_view fullKeyName, RegStatus status) {
  std::string text = "Can not change \"";
  text.append(ShownName(fullKeyName)).append("\"");
  switch (status) {
    // Windows lets only a program run as administrator change machine-wide keys.
    case RegStatus::Refused: return text.append(": access was denied. Run the program as administrator to change it.");
    case RegStatus::Missing: return text.append(": the key was not found.");
    case RegStatus::Ok:
    case RegStatus::Failed: break;
  }
  return text.append(": the registry reported an error.");
}

std::string NormalizeKeyPath(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}


bool RegistryKey::ValueExists(std::string_view name) { return ReadValue(name).has_value(); }

std::optional<RegType> RegistryKey::ValueType(std::string_view name) {
  auto value = ReadValue(name);
  if (!value) return std::nullopt;
  return value->type;
}

// Megabytes rounded up, so that no value over the cap reads as the cap.
std::string ValueSizeText(uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB"; }
std::string TooLargeValueText(uint64_t bytes) { return "(too large to read: " + ValueSizeText(bytes) + ")"; }

namespace {
std::string TooLargeError(std::string_view name, uint64_t bytes) {
  return "The value " + Quoted(name) + " is too large to read: " + ValueSizeText(bytes) + ".";
}
}  // namespace

std::string RegistryKey::ReadString(std::string_view name) {
  auto value = ReadValue(name);
  if (!value) return {};
  if (value->TooLarge()) throw RegistryError(TooLargeError(name, value->tooLargeBytes));
  if (value->type != RegType::String && value->type != RegType::ExpandString)
    throw RegistryError("Invalid data type for " + Quoted(name));
  std::string& text = value->data;
  // The stored text usually ends in its NUL; a writer may also have left
  // bytes after one. The string ends at the first NUL either way.
  const auto end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return std::move(text);
}

uint32_t RegistryKey::ReadInteger(std::string_view name) {
  auto value = ReadValue(name);
  if (!value || value->type != RegType::DWord || value->data.size() != 4)
    throw RegistryError("Invalid data type for " + Quoted(name));
  uint32_t number = 0;
  for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value->data[i]);
  return number;
}

std::string RegistryKey::ReadRaw(std::string_view name) {
  auto value = ReadValue(name);
  if (!value) throw RegistryError("Value " + Quoted(name) + " does not exist");
  if (value->TooLarge()) throw RegistryError(TooLargeError(name, value->tooLargeBytes));
  return std::move(value->data);
}

void RegistryKey::WriteString(std::string_view name, std::string_view text, RegType type) {
  RequireNoNul(text, "string data");
  RegValue value{type, std::string(text)};
  value.data.push_back('\0');
  WriteValue(name, value);
}

void RegistryKey::WriteInteger(std::string_view name, uint32_t number) {
  RegValue value{RegType::DWord, std::string(4, '\0')};
  for (int i = 0; i < 4; ++i) value.data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  WriteValue(name, value);
}

}  // namespace tw
