#pragma once
// TidewallCmd's command line: what to do, read from the arguments after the
// program name. A malformed command line raises EUsage with the one line that
// says what is wrong and what to type instead.
#include <stdexcept>
#include <string>
#include <vector>

#include "pagekit/ScanSchedules.h"

namespace tw {

enum class ConsoleCommand {
  Help,
  Version,
  Scan,
  List,
  QuarantineRestore,
  QuarantineDelete,
  BackupsList,
  BackupsRestore,
  Immunize,
  EventLogRegister,
  EventLogUnregister,
  ScheduleAdd,
  ScheduleList,
  ScheduleRemove,
  DataRemove,
};
enum class ConsoleScanType { Quick, Full, Custom };
enum class ConsoleFormat { Text, Json, Csv };

struct TCommandLine {
  ConsoleCommand Command = ConsoleCommand::Help;
  // scan
  ConsoleScanType ScanType = ConsoleScanType::Quick;
  std::string Folder;      // custom FOLDER
  std::string ReportFile;  // --report FILE; "" for none
  bool Remove = false;
  // scan --json; list and backups list --json / --csv
  ConsoleFormat Format = ConsoleFormat::Text;
  // list PAGE [--hide-microsoft]: the rows whose file Microsoft signed left
  // out, whatever the window's option says.
  std::string Page;
  bool HideMicrosoft = false;
  // quarantine restore|delete NAME; schedule remove NAME
  std::string Name;
  // backups restore ID
  std::string BackupId;
  // immunize CATEGORY [--all | --none]: "spyware", "websites", "cookies",
  // "firefox"; --none takes the protection back.
  std::string Category;
  bool ImmunizeNone = false;
  // schedule add quick|full --daily HH:MM | --weekly DAY HH:MM | --at-logon [--remove]
  TScanSchedule Schedule;
  // schedule remove --all; data remove --all
  bool All = false;
  // Options of every command, anywhere on the line: --no-eventlog writes
  // no event log entry this run; --quiet prints nothing but errors.
  bool NoEventLog = false;
  bool Quiet = false;
};

class EUsage : public std::runtime_error {
 public:
  // `showUsage`: an unknown command or option, after which the usage follows.
  EUsage(const std::string& message, bool showUsage) : std::runtime_error(message), ShowUsage(showUsage) {}
  bool ShowUsage;
};

// `args` are the arguments after the program name.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help; `pages` are the names `list` accepts, `dataFolder`
// the line that says where this run keeps its data (DataFolderText).
std::string UsageText(const std::vector<std::string>& pages, const std::string& dataFolder);

// "quick", "full", "custom".
const char* ScanTypeName(ConsoleScanType type);

}  // namespace tw
