#pragma once
// The spyware scan: the scan page's model and handlers, and the five stages
// (processes, registry with the startup points and scheduled tasks, cookies,
// browser activity, files) run in that order,
// each adding its findings to the results list and moving the page's shared
// counters and progress bars. The first four stages run on the
// user-interface thread; the file stage walks on a worker thread (with a few
// walkers of its own) and the scan completes when that worker ends.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/HandOver.h"
#include "common/Prompter.h"
#include "pagekit/Findings.h"
#include "platform/FileSearch.h"
#include "platform/FileSystem.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/ScheduledTasks.h"
#include "platform/SystemInfo.h"
#include "platform/UrlCache.h"
#include "scanner/ScanPage.h"
#include "signatures/ClassifyIndex.h"
#include "signatures/SignatureSet.h"

namespace tw {

class TSearchFileThread;
struct TFileBatch;

// What the scan shows and asks through: the scan page's window.
class ScanView {
 public:
  virtual ~ScanView() = default;
  // The page model changed: show it now (labels and bars repaint at once).
  virtual void Refresh() = 0;
  // Serves the window messages waiting on the user-interface thread (a click
  // on "Skip Scan" among them).
  virtual void ProcessMessages() = 0;
  // Waits on the user-interface thread.
  virtual void Wait(int milliseconds) = 0;
};

// What the scan needs from the main window around the page.
class ScanFrame {
 public:
  virtual ~ScanFrame() = default;
  // Enables or disables the navigation groups.
  virtual void SetNavigationEnabled(bool enabled) = 0;
  // The live state of the "Alarm" preference, and the alarm sound itself.
  virtual bool AlarmEnabled() = 0;
  virtual void PlayAlarm() = 0;
  // Shows the results page (page 11) with the findings.
  virtual void ShowResultsPage() = 0;
  // The ignore list's test for a file path about to be reported.
  virtual bool IsIgnored(const std::string& path) = 0;
};

// The system the scan reads.
struct ScanSystem {
  Registry& registry;
  FileSystem& files;
  FileSearcher& searcher;
  Processes& processes;
  UrlCache& urlCache;
  SystemInfo& info;
  ScheduledTasks& tasks;
};

struct ScanContext {
  ScanSystem system;
  Prompter& prompter;
  ScanView& view;
  ScanFrame& frame;
  THandOver& handOver;
  const SignatureSet& signatures;
  // An index over signatures.ProcessDb (same answers as ClassifyName).
  const TClassifyIndex& processIndex;
  // The quarantine's folder, which the file scan passes over.
  std::string quarantineFolder;
  // The results list, shared with the results page.
  TScanList& scanList;
};

// Progress within a stage that walks n items, for item i counted from 0: a
// stage of one item shows it as done.
int StagePercent(int64_t i, int64_t n);

class TScanDriver {
 public:
  explicit TScanDriver(ScanContext context);
  ~TScanDriver();
  TScanDriver(const TScanDriver&) = delete;
  TScanDriver& operator=(const TScanDriver&) = delete;

  TScanPageModel& Page() { return page_; }
  const TScanPageModel& Page() const { return page_; }

  // Scan types: selecting another type than the current one applies it.
  void RB1Click() { SelectScanType(ScanType::Full); }
  void RB2Click() { SelectScanType(ScanType::Custom); }
  void RB3Click() { SelectScanType(ScanType::Quick); }
  void SelectScanType(ScanType type);
  void ApplyScanType();

  // A stage box checked or unchecked, by the user or by the program: a change
  // of "File Scanner" runs CheckBox6Click.
  void SetStageChecked(int stage, bool checked);
  void CheckBox6Click();
  // "Select drives or folders...": always asks for the folder.
  void Label39Click() { AskFolder(); }
  void SpeedButton1Click() { AskFolder(); }

  // "Scan Now".
  void Button5Click() { BitBtn1Click(); }
  void BitBtn1Click();
  // "Skip Scan".
  void Button6Click();
  // Ends a running scan as soon as it can (the window is closing): every
  // stage still to come is skipped, the running one and the file walk stop.
  // When called from inside a stage (whose pumping delivered the close), the
  // scan completes once that stage has unwound.
  void StopScan();
  void FinishScan();
  void SetScanControlsEnabled(bool enabled);

  // One entry of the browser cache, as the activity stage examines it.
  void ExamineCacheEntry(const UrlCacheEntry& entry);

  // Scan state.
  int StageMask = 0;
  bool SkipProcessStage = false;
  bool SkipRegistryStage = false;
  bool SkipActivityStage = false;
  std::atomic<bool> FileScanActive{false};
  // Folders the file stage lists at once; 0: one per core, at most eight.
  int FileScanThreads = 0;

  // True from "Scan Now" until the completion has run.
  bool Scanning() const { return scanning_; }
  // True while the file stage's worker has not ended.
  bool FileScanRunning() const;
  // Waits until the file stage's worker has ended, serving its calls (the
  // completion among them) meanwhile. Returns at once when none runs.
  void WaitForFileScan();

 private:
  void AskFolder();
  bool ChooseFolder();
  void RunStage(int stage);
  void RunProcessStage();
  void RunRegistryStage();
  // The registry stage's second part: the startup points' values and the
  // scheduled tasks whose programs the process table lists.
  void CheckStartupPoints();
  void CheckScheduledTasks();
  void RunCookieStage();
  void RunActivityStage();
  void StartFileStage();
  void CheckFiles(const TFileBatch& batch);
  void Complete(bool resetPercent);
  void ReleaseWorker();

  // Progress display shared by the stages.
  void SetItemProgress(int start, int64_t i, int64_t n);
  void SetTotal(int position);
  void UpdatePercent();
  void AddProcessed(int count);
  void ResetCounters();
  void AddFound();
  TFindingRow& AddRow(const char* type, std::string objectName, const char* risk, std::string entry, int image,
                      RegPlace place = {});

  struct SiteKey {
    std::string key;
    std::string value;
  };
  // The site table's lines split once into keys and values.
  const std::vector<SiteKey>& SiteKeys();

  ScanContext context_;
  TScanPageModel page_;
  std::unique_ptr<TSearchFileThread> FileScanThread;
  bool scanning_ = false;
  bool inStages_ = false;
  bool stopRequested_ = false;
  bool shuttingDown_ = false;
  int processed_ = 0;
  int found_ = 0;
  std::vector<SiteKey> siteKeys_;
  const SignatureTable* siteKeysFrom_ = nullptr;
};

}  // namespace tw
