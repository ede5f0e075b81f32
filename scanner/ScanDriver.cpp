#include "scanner/ScanDriver.h"

#include "common/Text.h"
#include "scanner/FileStage.h"

namespace tw {

const char* StageName(int stage) {
  switch (stage) {
    case kProcessStage: return "Process Scanner";
    case kRegistryStage: return "Registry Scanner";
    case kCookieStage: return "Browser Cookie Scanner";
    case kActivityStage: return "Browser Activity Scanner";
    case kFileStage: return "File Scanner";
    default: return "";
  }
}

int StagePercent(int64_t i, int64_t n) {
  if (n <= 1) return 100;
  return static_cast<int>(i * 100 / (n - 1));
}

TScanDriver::TScanDriver(ScanContext context) : context_(std::move(context)) {}

TScanDriver::~TScanDriver() {
  // Closing mid-walk: stop the worker and let it unwind; its completion no
  // longer touches the page.
  shuttingDown_ = true;
  FileScanActive = false;
  WaitForFileScan();
}

// ---- Scan types, stage boxes and the folder ----

void TScanDriver::SelectScanType(ScanType type) {
  if (page_.Type == type) return;
  page_.Type = type;
  ApplyScanType();
}

void TScanDriver::ApplyScanType() {
  switch (page_.Type) {
    case ScanType::Full:
      for (int stage = 0; stage < kStageCount; ++stage) SetStageChecked(stage, true);
      break;
    case ScanType::Quick:
      for (int stage = 0; stage < kFileStage; ++stage) SetStageChecked(stage, true);
      SetStageChecked(kFileStage, false);
      break;
    case ScanType::Custom:
      for (int stage = 0; stage < kStageCount; ++stage) SetStageChecked(stage, false);
      break;
  }
  if (page_.Checked[kFileStage] && page_.FileFolder.empty() && !ChooseFolder()) SetStageChecked(kFileStage, false);
  context_.view.Refresh();
}

void TScanDriver::SetStageChecked(int stage, bool checked) {
  if (stage < 0 || stage >= kStageCount || page_.Checked[stage] == checked) return;
  page_.Checked[stage] = checked;
  if (stage == kFileStage) CheckBox6Click();
}

void TScanDriver::CheckBox6Click() {
  if (page_.Checked[kFileStage] && page_.FileFolder.empty() && !ChooseFolder()) SetStageChecked(kFileStage, false);
  context_.view.Refresh();
}

void TScanDriver::AskFolder() {
  ChooseFolder();
  context_.view.Refresh();
}

bool TScanDriver::ChooseFolder() {
  std::optional<std::string> folder = context_.prompter.PickFolder(kFolderPrompt);
  if (!folder || folder->empty()) return false;
  page_.FileFolder = *folder;
  page_.FileCaption = std::string("File Scanner (") + *folder + ")";
  return true;
}

// ---- The driver ----

void TScanDriver::BitBtn1Click() {
  if (scanning_) return;
  // Without the tables every stage would find nothing: the page and the
  // results of the last scan stay.
  if (!context_.signatures.Unreadable.empty()) {
    context_.prompter.Message(kNoSignaturesMessage + context_.signatures.Unreadable, kNoStageCaption,
                              PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  int mask = 0;
  for (int stage = 0; stage < kStageCount; ++stage)
    if (page_.Checked[stage]) mask |= StageBit(stage);
  // With nothing chosen the page and the results of the last scan stay.
  if (mask == 0) {
    context_.prompter.Message(kNoStageMessage, kNoStageCaption, PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  ReleaseWorker();

  SkipProcessStage = SkipRegistryStage = SkipActivityStage = false;
  stopRequested_ = false;
  page_.CurrentP = {0, 99};
  page_.TotalP = {0, 0};
  page_.CurrentL.clear();
  page_.LEntry.clear();
  ResetCounters();
  context_.scanList.Clear();
  StageMask = mask;
  for (int stage = 0; stage < kStageCount; ++stage)
    if (StageMask & StageBit(stage)) page_.TotalP.Max += 100;

  scanning_ = true;
  inStages_ = true;
  SetScanControlsEnabled(false);
  page_.SkipVisible = true;
  context_.view.Refresh();
  try {
    for (int stage = 0; stage < kStageCount && !stopRequested_; ++stage)
      if (StageMask & StageBit(stage)) RunStage(stage);
  } catch (...) {
    // A stage that cannot go on ends the scan where it failed; the page is
    // still given back to the user.
    inStages_ = false;
    Complete(true);
    throw;
  }
  inStages_ = false;
  if (stopRequested_ && !FileScanRunning()) Complete(true);
  if (!(StageMask & StageBit(kFileStage))) Complete(false);
}

void TScanDriver::RunStage(int stage) {
  page_.CurrentL = StageName(stage);
  page_.Highlighted[stage] = true;
  context_.view.Refresh();
  switch (stage) {
    case kProcessStage: RunProcessStage(); break;
    case kRegistryStage: RunRegistryStage(); break;
    case kCookieStage: RunCookieStage(); break;
    case kActivityStage: RunActivityStage(); break;
    case kFileStage:
      // The walk goes on after this returns: the box stays highlighted until
      // the completion.
      StartFileStage();
      return;
  }
  page_.Highlighted[stage] = false;
  context_.view.Refresh();
}

void TScanDriver::Button6Click() {
  const std::string& stage = page_.CurrentL;
  if (stage == StageName(kProcessStage)) {
    SkipProcessStage = true;
  } else if (stage == StageName(kRegistryStage)) {
    SkipRegistryStage = true;
  } else if (stage == StageName(kActivityStage)) {
    SkipActivityStage = true;
  } else if (stage == StageName(kFileStage)) {
    FileScanActive = false;
    WaitForFileScan();
  }
  // A completion still owed (all stages done, none running) runs here; one
  // that has run already never runs again.
  if (scanning_ && !inStages_ && !FileScanRunning() && page_.TotalP.Position == page_.TotalP.Max) Complete(true);
}

void TScanDriver::StopScan() {
  if (!scanning_) return;
  stopRequested_ = true;
  SkipProcessStage = SkipRegistryStage = SkipActivityStage = true;
  if (FileScanRunning()) {
    FileScanActive = false;
    WaitForFileScan();
  }
  if (scanning_ && !inStages_ && !FileScanRunning()) Complete(true);
}

void TScanDriver::FinishScan() { Complete(true); }

void TScanDriver::Complete(bool resetPercent) {
  if (!scanning_) return;
  scanning_ = false;
  if (shuttingDown_) return;
  for (bool& highlighted : page_.Highlighted) highlighted = false;
  SetScanControlsEnabled(true);
  if (page_.LFound != "0" && context_.frame.AlarmEnabled()) context_.frame.PlayAlarm();
  context_.frame.ShowResultsPage();
  page_.LEntry.clear();
  page_.CurrentL.clear();
  ResetCounters();
  page_.CurrentP.SetPosition(0);
  page_.TotalP.SetPosition(0);
  if (resetPercent) page_.TL = "0%";
  page_.SkipVisible = false;
  SelectScanType(ScanType::Quick);
  for (int stage = 0; stage < kFileStage; ++stage) SetStageChecked(stage, true);
  context_.view.Refresh();
}

void TScanDriver::SetScanControlsEnabled(bool enabled) {
  context_.frame.SetNavigationEnabled(enabled);
  page_.ControlsEnabled = enabled;
  context_.view.Refresh();
}

// ---- The file stage's worker ----

void TScanDriver::StartFileStage() {
  page_.FileCaption = std::string("File Scanner (") + page_.FileFolder + ")";
  context_.view.Refresh();
  TSearchFileThread::Settings settings{context_.system.searcher,
                                       context_.processIndex,
                                       context_.quarantineFolder,
                                       FileScanActive,
                                       context_.handOver,
                                       [this](const TFileBatch& batch) { CheckFiles(batch); },
                                       [this] { FinishScan(); },
                                       FileScanThreads};
  FileScanThread = std::make_unique<TSearchFileThread>(std::move(settings));
  std::string root = page_.FileFolder;
  if (!root.empty() && root.back() != '\\') root += '\\';
  FileScanThread->RootFolder = root;
  FileScanActive = true;
  FileScanThread->Start();
}

bool TScanDriver::FileScanRunning() const { return FileScanThread && !FileScanThread->Ended(); }

void TScanDriver::WaitForFileScan() {
  if (!FileScanThread) return;
  context_.handOver.ServeUntil([this] { return FileScanThread->Ended(); });
  FileScanThread->Join();
}

void TScanDriver::ReleaseWorker() {
  WaitForFileScan();
  FileScanThread.reset();
}

void TScanDriver::CheckFiles(const TFileBatch& batch) {
  if (!scanning_ || shuttingDown_) return;
  AddProcessed(batch.files);
  page_.CurrentP.SetPosition(batch.currentPosition);
  page_.TotalP.Max += batch.files;
  SetTotal(page_.TotalP.Position + batch.files);
  page_.LEntry = AsciiLower(batch.CurrentFile);
  for (const TFileCandidate& candidate : batch.findings) {
    if (context_.frame.IsIgnored(candidate.path)) continue;
    AddFound();
    AddRow(kFileInfection, candidate.analysis, "High", candidate.path, kFileInfectionImage);
    // The file as found: removal later acts on this file alone.
    context_.scanList.Rows.back().FileId = context_.system.files.CheckedIdentity(candidate.path);
  }
  if (!batch.last) context_.view.Refresh();
}

// ---- Progress shared by the stages ----

void TScanDriver::SetItemProgress(int start, int64_t i, int64_t n) {
  const int percent = StagePercent(i, n);
  page_.CurrentP.SetPosition(percent);
  SetTotal(start + percent);
}

void TScanDriver::SetTotal(int position) {
  page_.TotalP.SetPosition(position);
  UpdatePercent();
}

void TScanDriver::UpdatePercent() {
  const TProgressBar& total = page_.TotalP;
  const int64_t percent = total.Max > 0 ? static_cast<int64_t>(total.Position) * 100 / total.Max : 0;
  page_.TL = std::to_string(percent) + "%";
}

void TScanDriver::AddProcessed(int count) {
  processed_ += count;
  page_.LPro = std::to_string(processed_);
}

void TScanDriver::ResetCounters() {
  processed_ = found_ = 0;
  page_.LPro = std::to_string(processed_);
  page_.LFound = std::to_string(found_);
}

void TScanDriver::AddFound() {
  ++found_;
  page_.LFound = std::to_string(found_);
}

TFindingRow& TScanDriver::AddRow(const char* type, std::string objectName, const char* risk, std::string entry,
                                 int image, RegPlace place) {
  TFindingRow row;
  row.Place = std::move(place);
  row.InfectionType = type;
  row.ObjectName = std::move(objectName);
  row.Risk = risk;
  row.InfectionEntry = std::move(entry);
  row.ImageIndex = image;
  context_.scanList.Add(std::move(row));
  return context_.scanList.Rows.back();
}

}  // namespace tw
