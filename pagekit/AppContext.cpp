#include "pagekit/AppContext.h"

#include <system_error>

#include "routines/OsVersionName.h"
#include "routines/SystemFolders.h"

namespace tw {

namespace {
std::string FolderOfPath(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }
}  // namespace

TAppContext::TAppContext(TAppSystem system, Prompter& prompter_, LinkSettings links, std::string appPath)
    : TAppSystem(system),
      prompter(prompter_),
      Links(std::move(links)),
      ExePath(platform.system.ExePath()),
      AppPath(appPath.empty() ? FolderOfPath(ExePath) : std::move(appPath)),
      DataFolder(ChooseDataFolder(platform, AppPath)),
      MyIni(platform.profiles, DataPath() + kSettingsFileName),
      Associations(MakeAssociationTables(platform.system.WindowsDir())),
      Quarantine(platform.files, MyIni, DataPath()),
      OperateProcess(processes, {}, GetSystemDir(platform.system)),
      Backups(platform.registry, platform.files, platform.profiles, DataPath()) {
  Backups.UseTasks(tasks);
  ReportHeader.ProgramVersion = kProgramVersion;
  ReportHeader.HomePage = Links.HomePageAddress;
  ReportHeader.SupportMail = Links.SupportMailAddress;
  ReportHeader.OperatingSystem = DetectOSVersion(platform.system);
}

TAppContext::~TAppContext() {
  if (signatureLoad_ && signatureLoad_->worker.joinable()) signatureLoad_->worker.join();
}

void TAppContext::LoadSettings() { tw::LoadSettings(MyIni, Options, FileRemovalMode); }

void TAppContext::ApplySettings() {
  try {
    tw::ApplySettings(MyIni, platform.registry, ExePath, Options, FileRemovalMode);
  } catch (const RegistryError& refused) {
    // The settings file is written; the autostart entry is not. The user is
    // told which key and why; the apply then ends as any refused write does.
    prompter.Message(refused.what(), kApplySettingsTitle, PromptIcon::Warning, PromptButtons::Ok);
    throw;
  }
}

void TAppContext::StartLoadingSignatures() {
  // One load at a time, and none once the tables were taken.
  if (signatureLoad_ || signaturesTaken_) return;
  auto load = std::make_unique<SignatureLoad>();
  SignatureLoad& into = *load;
  try {
    into.worker = std::thread([&into, archive = ArchivePath()] {
      try {
        LoadSignatureSet(archive, into.set, into.mainDb);
      } catch (...) {
        into.failure = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    return;  // no worker: LoadSignatures reads the archive itself
  }
  signatureLoad_ = std::move(load);
}

void TAppContext::LoadSignatures() {
  signaturesTaken_ = true;
  std::exception_ptr failure;
  if (!signatureLoad_) {
    try {
      LoadSignatureSet(ArchivePath(), Signatures, MainDb);
    } catch (...) {
      failure = std::current_exception();
    }
  } else {
    const std::unique_ptr<SignatureLoad> load = std::move(signatureLoad_);
    load->worker.join();
    Signatures = std::move(load->set);
    MainDb = std::move(load->mainDb);
    failure = load->failure;
  }
  IndexSignatures();
  Signatures.Unreadable.clear();
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    Signatures.Unreadable = std::string(kArchiveFileName) + ": " + e.what();
    throw;
  }
}

void TAppContext::LoadIgnoreList() { IgnoreList.LoadIgnoreList(MyIni, Signatures.ProcessDb); }

std::string TAppContext::DefinitionCountText() const {
  try {
    return DefinitionCount(MainDb);
  } catch (const std::out_of_range&) {
    return {};
  }
}

std::string TAppContext::DatabaseDateText() const {
  try {
    return DatabaseDate(MainDb);
  } catch (const std::out_of_range&) {
    return {};
  }
}

}  // namespace tw
