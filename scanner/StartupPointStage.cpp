// The registry stage's second part: what Windows starts by itself. Every
// value of the startup points the Startup page lists (pagekit/StartupPoints.h)
// and every program a scheduled task runs is looked up by its file name in
// the process table; spyware and viruses become findings. A startup entry's
// finding holds its key and value, a task's its path and definition, so that
// removal deletes exactly that value or task after saving it. Everything is
// read only: a standard user finds what lies in the machine's keys and tasks.
#include "common/Text.h"
#include "pagekit/StartupPoints.h"
#include "pagekit/TaskActions.h"
#include "scanner/ScanDriver.h"
#include "signatures/SignatureTables.h"

namespace tw {
namespace {

bool Harmful(const std::string& analysis) { return IsVirusVerdict(analysis) || IsSpywareVerdict(analysis); }

// The value's full name, with its view's suffix as the registry findings show it.
std::string EntryText(const TStartupPoint& point) {
  std::string text = FullKeyName(point.Key.root, point.Key.path);
  return text.append("\\").append(point.ValueName).append(ViewSuffix(point.Key.view));
}

}  // namespace

void TScanDriver::CheckStartupPoints() {
  std::vector<TStartupPoint> points;
  try {
    points = ReadStartupPoints(context_.system.registry, context_.system.info);
  } catch (const RegistryError&) {
    return;
  }
  const std::string windows = context_.system.info.WindowsDir();
  for (const TStartupPoint& point : points) {
    context_.view.ProcessMessages();
    if (SkipRegistryStage) return;
    // Windows' own logon value is never a finding, whatever the tables say of its name.
    if (point.TooLarge || point.WindowsDefault) continue;
    // Any program or DLL of a list counts: one added after Windows' own still runs.
    std::string analysis;
    for (const std::string& command : StartupPointCommands(point)) {
      analysis = context_.processIndex.Classify(StartupCommandFileName(command, windows));
      if (Harmful(analysis)) break;
    }
    if (!Harmful(analysis)) continue;
    AddFound();
    TFindingRow& row =
        AddRow(kStartupEntry, std::move(analysis), "High", EntryText(point), kStartupEntryImage, point.Key);
    row.ValueName = point.ValueName;
    if (point.LogonValue) row.RepairText = point.Default;
    context_.view.Refresh();
  }
}

void TScanDriver::CheckScheduledTasks() {
  std::vector<RegisteredTask> tasks;
  try {
    tasks = context_.system.tasks.List();
  } catch (const TaskError&) {
    // No Task Scheduler to ask: the other stages still run.
    return;
  }
  TTaskPrograms programs(context_.system.registry, context_.system.files, context_.system.info);
  for (const RegisteredTask& task : tasks) {
    context_.view.ProcessMessages();
    if (SkipRegistryStage) return;
    const TaskDefinition definition = ReadTaskDefinition(task.xml);
    if (!definition.readable) continue;
    // Any of its actions: a harmful program behind a harmless first one still runs.
    for (const TTaskProgram& program : programs.Programs(definition)) {
      std::string analysis = context_.processIndex.Classify(AsciiLower(SignatureFileName(program.File)));
      if (!Harmful(analysis)) continue;
      AddFound();
      AddRow(kScheduledTask, std::move(analysis), "High", task.path, kStartupEntryImage).TaskXml = task.xml;
      context_.view.Refresh();
      break;
    }
  }
}

}  // namespace tw
