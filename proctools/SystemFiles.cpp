#include "proctools/SystemFiles.h"

#include "common/PathKey.h"
#include "routines/SignerCache.h"
#include "routines/SystemFolders.h"
#include "routines/VersionInfo.h"

namespace tw {

namespace {
constexpr char kSystemMaker[] = "Microsoft Corporation";
constexpr int kCompanyNameItem = 1;
}  // namespace

bool IsWindowsSystemFile(Shell& shell, const std::string& file, const std::optional<TSignature>& signature) {
  if (file.empty()) return false;
  if (signature && (signature->state == SignatureState::Signed || signature->state == SignatureState::Invalid))
    return SignedByMicrosoft(*signature);
  return GetVersionInfoItem(shell, file, kCompanyNameItem) == kSystemMaker;
}

bool NamesNoMaker(Shell& shell, const std::string& file) {
  return GetVersionInfoItem(shell, file, kCompanyNameItem).empty();
}

bool InWindowsFolder(SystemInfo& system, const std::string& file) {
  const std::string windows = GetWindowsDir(system);
  return !windows.empty() && !file.empty() && PathKey(file).starts_with(PathKey(windows) + "\\");
}

}  // namespace tw
