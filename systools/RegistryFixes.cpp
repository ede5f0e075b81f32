#include "systools/RegistryFixes.h"

#include "routines/RegistryRoutines.h"

namespace tw {

RegStatus RemoveRegistryKey(TAppContext& context, const std::string& fullKeyPath, std::string_view, std::string_view) {
  return DeleteRegKeyByPath(context.platform.registry, fullKeyPath);
}

RegStatus WriteDefaultString(TAppContext& context, RegRoot root, const std::string& path, const std::string& text,
                             std::string_view, std::string_view) {
  OpenedKey key = context.platform.registry.CreateKey(root, path);
  if (!key) return key.status;
  try {
    key->WriteString("", text);
  } catch (const RegistryError& error) {
    return error.Status() == RegStatus::Ok ? RegStatus::Failed : error.Status();
  }
  return RegStatus::Ok;
}

void ReportChangeFailure(TAppContext& context, const std::string& fullKeyName, RegStatus status,
                         const std::string& caption) {
  context.prompter.Message(RegistryChangeFailure(fullKeyName, status), caption, PromptIcon::Warning,
                           PromptButtons::Ok);
}

std::string ReadTextOrEmpty(RegistryKey& key, std::string_view name) {
  try {
    return key.ReadString(name);
  } catch (const RegistryError&) {
    return {};
  }
}

}  // namespace tw
