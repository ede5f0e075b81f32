#include "scanner/ScanInputs.h"

#include <utility>

#include "common/ListSort.h"

namespace tw {

ScanContext ScanContextOf(TAppContext& context, ScanView& view, ScanFrame& frame, THandOver& handOver) {
  return {.system = {.registry = context.platform.registry,
                     .files = context.platform.files,
                     .searcher = context.searcher,
                     .processes = context.processes,
                     .urlCache = context.urlCache,
                     .info = context.platform.system,
                     .tasks = context.tasks},
          .prompter = context.prompter,
          .view = view,
          .frame = frame,
          .handOver = handOver,
          .signatures = context.Signatures,
          .processIndex = context.ProcessIndex,
          .quarantineFolder = context.Quarantine.Folder(),
          .scanList = context.ScanList};
}

TScanResultsContext ScanResultsContextOf(TAppContext& context, DateTimeSource now) {
  return {.ScanList = context.ScanList,
          .SortState = context.SortState,
          .Collation = SystemCollation(),
          .prompter = context.prompter,
          .files = context.platform.files,
          .registry = context.platform.registry,
          .backups = context.Backups,
          .tasks = context.tasks,
          .urlCache = context.urlCache,
          .operateProcess = context.OperateProcess,
          .MyIni = context.MyIni,
          .quarantine = context.Quarantine,
          .ignoreList = context.IgnoreList,
          .ApplicationTitle = kApplicationTitle,
          .ReportHeader = context.ReportHeader,
          .Now = std::move(now)};
}

TScanFacts WindowScanFacts(const TScanPageModel& page, const TScanList& list) {
  TScanFacts facts;
  facts.Program = "Tidewall";
  facts.Type = page.Type == ScanType::Full ? "full" : page.Type == ScanType::Custom ? "custom" : "quick";
  if (page.Checked[kFileStage]) facts.Folder = page.FileFolder;
  facts.Findings = list.Rows;
  return facts;
}

}  // namespace tw
