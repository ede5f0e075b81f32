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

RegView TakeViewSuffix(std::string& fullName) {
  for (const auto& [suffix, view] : {std::pair{kSuffix32, RegView::Bits32}, std::pair{kSuffix64, RegView::Bits64}}) {
    if (fullName.size() >= suffix.size() && fullName.compare(fullName.size() - suffix.size(), suffix.size(), suffix) == 0) {
      fullName.resize(fullName.size() - suffix.size());
      return view;
    }
  }
  return RegView::Native;
}

std::string FullKeyName(RegRoot root, std::string_view path, RegView view) {
  std::string name = RegRootName(root);
  const std::string sub = NormalizeKeyPath(path);
  if (!sub.empty()) name.append("\\").append(sub);
  std::string bare = sub;
  if (TakeViewSuffix(bare) != RegView::Native)
    return name.append(ResolveView(view) == RegView::Bits32 ? kSuffix32 : kSuffix64);
  return name.append(ViewSuffix(view));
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

std::string RegistryKey::ReadString(std::string_view name) {
  auto value = ReadValue(name);
  if (!value) return {};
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
