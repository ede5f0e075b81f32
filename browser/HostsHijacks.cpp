#include "browser/HostsHijacks.h"

#include <algorithm>
#include <stdexcept>

#include "browser/BrowserStartPages.h"
#include "common/SiteMatch.h"
#include "pagekit/Elevation.h"
#include "routines/FileRoutines.h"
#include "routines/HostsFile.h"

namespace tw {
namespace {

// Hosts whose answer matters to every user. Each names its domain and
// everything below it. A search engine sent elsewhere hands the searches to
// whoever answers there, but a user may block one on purpose; Windows Update
// and the security vendors' sites blocked or sent elsewhere leave the
// machine without its fixes and signatures, which is what spyware wants.
// Banks are left out: there are too many, and each country has its own.
struct TWellKnownHost {
  const char* domain;
  const char* what;
  bool blockingIsHijack;
};
constexpr char kSearchEngine[] = "a search engine";
constexpr char kWindowsUpdate[] = "Windows Update";
constexpr char kSecurityVendor[] = "a security vendor's updates";
constexpr TWellKnownHost kWellKnownHosts[] = {
    {"google.com", kSearchEngine, false},
    {"bing.com", kSearchEngine, false},
    {"yahoo.com", kSearchEngine, false},
    {"duckduckgo.com", kSearchEngine, false},
    {"yandex.com", kSearchEngine, false},
    {"yandex.ru", kSearchEngine, false},
    {"baidu.com", kSearchEngine, false},
    {"windowsupdate.com", kWindowsUpdate, true},
    {"windowsupdate.microsoft.com", kWindowsUpdate, true},
    {"update.microsoft.com", kWindowsUpdate, true},
    {"download.microsoft.com", kWindowsUpdate, true},
    {"definitionupdates.microsoft.com", kWindowsUpdate, true},
    {"symantec.com", kSecurityVendor, true},
    {"symantecliveupdate.com", kSecurityVendor, true},
    {"norton.com", kSecurityVendor, true},
    {"mcafee.com", kSecurityVendor, true},
    {"kaspersky.com", kSecurityVendor, true},
    {"kaspersky-labs.com", kSecurityVendor, true},
    {"avast.com", kSecurityVendor, true},
    {"avg.com", kSecurityVendor, true},
    {"avira.com", kSecurityVendor, true},
    {"eset.com", kSecurityVendor, true},
    {"bitdefender.com", kSecurityVendor, true},
    {"bitdefender.net", kSecurityVendor, true},
    {"sophos.com", kSecurityVendor, true},
    {"trendmicro.com", kSecurityVendor, true},
    {"f-secure.com", kSecurityVendor, true},
    {"malwarebytes.com", kSecurityVendor, true},
};

void Tell(TAppContext& context, const std::string& text, const std::string& page, PromptIcon icon) {
  context.prompter.Message(text, page, icon, PromptButtons::Ok);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text.append(text.empty() ? "" : " ").append(name);
  return text;
}

}  // namespace

THostsVerdict JudgeHostsName(std::string_view address, std::string_view name, const SignatureTable& sites) {
  const bool blocks = IsBlockingAddress(address);
  for (const TWellKnownHost& known : kWellKnownHosts) {
    if (!SiteMatchesHost(known.domain, name)) continue;
    if (!blocks) return {kHostsRedirectHijack, known.what};
    if (known.blockingIsHijack) return {kHostsBlockHijack, known.what};
    return {};
  }
  if (blocks) return {};
  const std::string site = ListedSiteName(sites, std::string(name));
  if (site.empty()) return {};
  return {kHostsRedirectHijack, kListedSitePrefix + site};
}

std::vector<THostsFinding> FindHostsHijacks(std::string_view bytes, const SignatureTable& sites) {
  std::vector<THostsFinding> found;
  for (const THostsLine& line : ParseHostsFile(bytes)) {
    // A line may redirect one name and block another: a row for each code.
    for (const char* code : {kHostsRedirectHijack, kHostsBlockHijack}) {
      THostsFinding finding{code, line.Number, line.Text, line.Address, {}, {}};
      for (const std::string& name : line.Names) {
        const THostsVerdict verdict = JudgeHostsName(line.Address, name, sites);
        if (verdict.Code != code) continue;
        finding.Names.push_back(name);
        if (finding.Why.find(verdict.Why) == std::string::npos)
          finding.Why.append(finding.Why.empty() ? "" : ", ").append(verdict.Why);
      }
      if (!finding.Names.empty()) found.push_back(std::move(finding));
    }
  }
  return found;
}

std::string HostsFindingItem(const std::string& file, const THostsFinding& finding) {
  return file + " line " + std::to_string(finding.Line) + ": " + finding.Address + " " + JoinNames(finding.Names) +
         " (" + finding.Why + ")";
}

void THostsHijacks::AddRows(THijackList& list) {
  found_.clear();
  Platform& platform = context_.platform;
  file_ = HostsFilePath(platform.registry, platform.system);
  const std::optional<uint64_t> size = platform.files.FileSize(file_);
  if (!size) return;
  if (*size > kHostsFileLimit)
    throw std::runtime_error(file_ + " is " + ValueSizeText(*size) + ", larger than the " +
                             ValueSizeText(kHostsFileLimit) + " Tidewall reads.");
  std::string bytes;
  try {
    bytes = platform.files.ReadBytes(file_, kHostsFileLimit);
  } catch (const FileError&) {
    throw std::runtime_error(file_ + " can not be read.");
  }
  found_ = FindHostsHijacks(bytes, context_.Signatures.SiteDb);
  for (size_t i = 0; i < found_.size(); ++i)
    list.Append(found_[i].Code, HostsFindingItem(file_, found_[i]), static_cast<int>(i), kHostsHijackImage);
}

bool THostsHijacks::Repairs(const THijackRow& row) const {
  return (row.Description == kHostsRedirectHijack || row.Description == kHostsBlockHijack) && row.Index >= 0 &&
         static_cast<size_t>(row.Index) < found_.size();
}

bool THostsHijacks::Repair(const THijackRow& row, const std::string& page) {
  if (!Repairs(row)) return false;
  // A copy: the scan may run again while a question is open.
  const THostsFinding finding = found_[static_cast<size_t>(row.Index)];
  const std::string file = file_;
  const std::string names = JoinNames(finding.Names);
  const std::string question = finding.Code == kHostsBlockHijack
                                   ? "Comment out the line of the hosts file that blocks " + names + "?"
                                   : "Comment out the line of the hosts file that sends " + names + " to " +
                                         finding.Address + "?";
  if (context_.prompter.Message(question + "\r\nThe file is saved in the backups first.", page,
                                PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  FileSystem& files = context_.platform.files;
  // A read-only file answers "in use" to anyone, so the rights are asked
  // of the file too: a standard user is refused before any backup.
  if (files.LockState(file) == FileLock::Refused ||
      (!context_.Elevation.Elevated() && !files.WritableByStandardUsers(file))) {
    context_.Elevation.TellRefused(NeedsAdministratorText("change the hosts file", file), page);
    return false;
  }
  std::string bytes;
  try {
    bytes = files.ReadBytes(file, kHostsFileLimit);
  } catch (const FileError&) {
    Tell(context_, file + " can not be read. Nothing was changed.", page, PromptIcon::Warning);
    return false;
  }
  size_t changed = 0;
  const std::string after = CommentOutHostNames(
      bytes,
      [&](const THostsLine& line, const std::string& name) {
        return line.Text == finding.Text &&
               std::find(finding.Names.begin(), finding.Names.end(), name) != finding.Names.end();
      },
      &changed);
  if (changed == 0) {
    Tell(context_, "The line is no longer in " + file + ". Nothing was changed.", page, PromptIcon::Information);
    return true;
  }
  std::string id;
  try {
    id = context_.Backups.SaveFile(file, bytes, page, std::string(finding.Code) + ": " + names);
  } catch (const BackupError& error) {
    Tell(context_, std::string(error.what()) + " Nothing was changed.", page, PromptIcon::Warning);
    return false;
  }
  try {
    WriteBytesKeepingAttributes(files, file, after);
  } catch (const FileError&) {
    Tell(context_, file + " could not be changed. Its backup " + id + " holds it as it was.", page,
         PromptIcon::Warning);
    return false;
  }
  Tell(context_,
       "The line that named " + names + " is commented out in " + file +
           ". The file as it was is saved in the backup " + id + ".",
       page, PromptIcon::Information);
  return true;
}

}  // namespace tw
