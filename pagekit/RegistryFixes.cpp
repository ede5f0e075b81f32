#include "pagekit/RegistryFixes.h"

#include "routines/RegistryRoutines.h"

namespace tw {

namespace {

void Tell(TAppContext& context, const std::string& text, const std::string& caption) {
  context.prompter.Message(text, caption, PromptIcon::Warning, PromptButtons::Ok);
}

}  // namespace

bool RemoveRegistryKey(TAppContext& context, const RegPlace& key, std::string_view page, std::string_view what,
                       const std::string& caption) {
  try {
    const RegStatus status = DeleteRegKey(context.platform.registry, context.Backups, key, page, what);
    if (status == RegStatus::Ok || status == RegStatus::Missing) return true;
    Tell(context, RegistryChangeFailure(key.FullName(), status), caption);
  } catch (const BackupError& error) {
    // Without its backup the fix could not be undone: it is not made.
    Tell(context, error.what(), caption);
  }
  return false;
}

bool WriteDefaultString(TAppContext& context, RegRoot root, const std::string& path, const std::string& text,
                        std::string_view page, std::string_view what, const std::string& caption) {
  const std::string keyName = FullKeyName(root, path);
  try {
    // Opening for the change first: a refused change makes no backup.
    OpenedKey key = context.platform.registry.CreateKey(root, path);
    if (!key) {
      Tell(context, RegistryChangeFailure(keyName, key.status), caption);
      return false;
    }
    context.Backups.SaveValue(root, path, RegView::Native, "", page, what);
    key->WriteString("", text);
    return true;
  } catch (const BackupError& error) {
    Tell(context, error.what(), caption);
  } catch (const RegistryError& error) {
    Tell(context, error.what(), caption);
  }
  return false;
}

std::string ReadTextOrEmpty(RegistryKey& key, std::string_view name) {
  try {
    return key.ReadString(name);
  } catch (const RegistryError&) {
    return {};
  }
}

}  // namespace tw
