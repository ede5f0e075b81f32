#include "pagekit/RegistryFixes.h"

#include "routines/RegistryRoutines.h"

namespace tw {

namespace {

void Tell(TAppContext& context, const std::string& text, const std::string& caption) {
  context.prompter.Message(text, caption, PromptIcon::Warning, PromptButtons::Ok);
}

// A change the registry refused: for lack of rights it is told through the
// elevation, which offers the restart as administrator.
void TellFailure(TAppContext& context, const std::string& keyName, RegStatus status, const std::string& caption) {
  const std::string text = RegistryChangeFailure(keyName, status);
  if (status == RegStatus::Refused)
    context.Elevation.TellRefused(text, caption);
  else
    Tell(context, text, caption);
}

}  // namespace

bool RemoveRegistryKey(TAppContext& context, const RegPlace& key, std::string_view page, std::string_view what,
                       const std::string& caption) {
  try {
    const RegStatus status = DeleteRegKey(context.platform.registry, context.Backups, key, page, what);
    if (status == RegStatus::Ok || status == RegStatus::Missing) return true;
    TellFailure(context, key.FullName(), status, caption);
  } catch (const BackupError& error) {
    // Without its backup the fix could not be undone: it is not made.
    Tell(context, error.what(), caption);
  }
  return false;
}

bool RemoveRegistryValue(TAppContext& context, const RegPlace& key, const std::string& name, std::string_view page,
                         std::string_view what, const std::string& caption) {
  try {
    const RegStatus status = DeleteRegValue(context.platform.registry, context.Backups, key, name, page, what);
    if (status == RegStatus::Ok || status == RegStatus::Missing) return true;
    TellFailure(context, key.FullName(), status, caption);
  } catch (const BackupError& error) {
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
      TellFailure(context, keyName, key.status, caption);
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
