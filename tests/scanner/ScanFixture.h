#pragma once
// A scan page over the in-memory system: fake registry, files, processes and
// browser cache, a scripted prompter, a view that records what the page
// showed at every refresh and lets a test click "Skip Scan" at a chosen
// moment, and a frame that records the navigation, alarm and results page.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/memory/MemoryFileSearch.h"
#include "platform/memory/MemoryPlatform.h"
#include "platform/memory/MemoryProcesses.h"
#include "platform/memory/MemoryScheduledTasks.h"
#include "platform/memory/MemoryUrlCache.h"
#include "scanner/ScanDriver.h"
#include "tests/support/ScriptedPrompter.h"

namespace tw::test {

// What the page showed at one refresh.
struct Shown {
  std::string currentL, entry, processed, found, percent;
  int current = 0, total = 0, totalMax = 0;
};

class RecordingView final : public ScanView {
 public:
  void Refresh() override {
    if (!page || !record) return;
    shown.push_back({page->CurrentL, page->LEntry, page->LPro, page->LFound, page->TL, page->CurrentP.Position,
                     page->TotalP.Position, page->TotalP.Max});
  }
  void ProcessMessages() override {
    ++pumps;
    if (onMessages) onMessages();
  }
  void Wait(int milliseconds) override { waited += milliseconds; }

  const TScanPageModel* page = nullptr;
  bool record = true;
  std::vector<Shown> shown;
  std::function<void()> onMessages;
  int pumps = 0;
  int waited = 0;
};

class RecordingFrame final : public ScanFrame {
 public:
  void SetNavigationEnabled(bool enabled) override { navigation.push_back(enabled); }
  bool AlarmEnabled() override { return alarmOn; }
  void PlayAlarm() override { ++alarms; }
  void ShowResultsPage() override { ++resultsShown; }
  bool IsIgnored(const std::string& path) override { return ignored.count(AsciiLower(path)) > 0; }

  std::vector<bool> navigation;
  bool alarmOn = true;
  int alarms = 0;
  int resultsShown = 0;
  std::set<std::string> ignored;  // lower-cased paths
};

constexpr char kAppPath[] = "C:\\Tidewall\\";

class ScanFixture : public ::testing::Test {
 protected:
  // The driver, made on first use so that a test can set the tables first.
  TScanDriver& Driver() {
    if (!driver_) {
      index_ = std::make_unique<TClassifyIndex>(signatures.ProcessDb);
      driver_ = std::make_unique<TScanDriver>(ScanContext{
          .system = {.registry = p.registry,
                     .files = p.files,
                     .searcher = fileSearcher ? *fileSearcher : searcher,
                     .processes = processes,
                     .urlCache = cache,
                     .info = p.system,
                     .tasks = tasks},
          .prompter = prompter,
          .view = view,
          .frame = frame,
          .handOver = handOver,
          .signatures = signatures,
          .processIndex = *index_,
          .quarantineFolder = std::string(kAppPath) + "Quarantine",
          .scanList = results});
      view.page = &driver_->Page();
    }
    return *driver_;
  }
  TScanPageModel& Page() { return Driver().Page(); }
  // Closing the program: the driver goes away.
  void DestroyDriver() { driver_.reset(); }

  // Leaves only these stages checked (no folder question: the file stage
  // gets its folder directly).
  void OnlyStages(std::initializer_list<int> stages, const std::string& folder = "") {
    Page().FileFolder = folder;
    for (int stage = 0; stage < kStageCount; ++stage) Page().Checked[stage] = false;
    for (int stage : stages) Page().Checked[stage] = true;
  }
  // Runs a scan to its completion (the file stage's worker included).
  void Scan() {
    Driver().BitBtn1Click();
    Driver().WaitForFileScan();
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> entries;
    for (const TFindingRow& row : results.Rows) entries.push_back(row.InfectionEntry);
    return entries;
  }
  // The last refresh before the completion reset the page.
  const Shown& LastBeforeCompletion() const {
    for (auto it = view.shown.rbegin(); it != view.shown.rend(); ++it)
      if (!it->currentL.empty()) return *it;
    static const Shown none;
    return none;
  }

  MemoryPlatform p;
  MemoryFileSearcher searcher{p.files};
  // Another searcher for the file stage, when set before the driver is made.
  FileSearcher* fileSearcher = nullptr;
  MemoryProcesses processes;
  MemoryUrlCache cache;
  MemoryScheduledTasks tasks;
  ScriptedPrompter prompter;
  RecordingView view;
  RecordingFrame frame;
  THandOver handOver;
  SignatureSet signatures;
  TScanList results;

 private:
  std::unique_ptr<TClassifyIndex> index_;
  std::unique_ptr<TScanDriver> driver_;
};

}  // namespace tw::test
