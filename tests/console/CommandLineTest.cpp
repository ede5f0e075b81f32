#include "console/CommandLine.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using Args = std::vector<std::string>;

// The command line expected, from the default one and what a case changes.
TCommandLine Expected(ConsoleCommand command, void (*change)(TCommandLine&) = nullptr) {
  TCommandLine line;
  line.Command = command;
  if (change) change(line);
  return line;
}

TEST(CommandLineTest, GoodFormsSayWhatToDo) {
  const std::pair<Args, TCommandLine> cases[] = {
      {{"scan"}, Expected(ConsoleCommand::Scan)},
      {{"scan", "full", "--json"}, Expected(ConsoleCommand::Scan,
                                            [](TCommandLine& l) {
                                              l.ScanType = ConsoleScanType::Full;
                                              l.Format = ConsoleFormat::Json;
                                            })},
      {{"scan", "--remove", "custom", "C:\\data dir", "--report", "r.txt"}, Expected(ConsoleCommand::Scan,
                                                                              [](TCommandLine& l) {
                                                                                l.ScanType = ConsoleScanType::Custom;
                                                                                l.Folder = "C:\\data dir";
                                                                                l.ReportFile = "r.txt";
                                                                                l.Remove = true;
                                                                              })},
      {{"list", "quarantine", "--csv"}, Expected(ConsoleCommand::List,
                                                 [](TCommandLine& l) {
                                                   l.Page = "quarantine";
                                                   l.Format = ConsoleFormat::Csv;
                                                 })},
      {{"list", "--json", "ignore"}, Expected(ConsoleCommand::List,
                                              [](TCommandLine& l) {
                                                l.Page = "ignore";
                                                l.Format = ConsoleFormat::Json;
                                              })},
      {{"list", "--hide-microsoft", "startup", "--json"}, Expected(ConsoleCommand::List,
                                                                 [](TCommandLine& l) {
                                                                   l.Page = "startup";
                                                                   l.Format = ConsoleFormat::Json;
                                                                   l.HideMicrosoft = true;
                                                                 })},
      {{"quarantine", "restore", "x(2).exe"},
       Expected(ConsoleCommand::QuarantineRestore, [](TCommandLine& l) { l.Name = "x(2).exe"; })},
      {{"quarantine", "delete", "x.exe"},
       Expected(ConsoleCommand::QuarantineDelete, [](TCommandLine& l) { l.Name = "x.exe"; })},
      {{"backups", "list"}, Expected(ConsoleCommand::BackupsList)},
      {{"backups", "list", "--csv"},
       Expected(ConsoleCommand::BackupsList, [](TCommandLine& l) { l.Format = ConsoleFormat::Csv; })},
      {{"backups", "restore", "20240131-090502-001"},
       Expected(ConsoleCommand::BackupsRestore, [](TCommandLine& l) { l.BackupId = "20240131-090502-001"; })},
      {{"immunize", "cookies"}, Expected(ConsoleCommand::Immunize, [](TCommandLine& l) { l.Category = "cookies"; })},
      {{"immunize", "--none", "websites"}, Expected(ConsoleCommand::Immunize,
                                                    [](TCommandLine& l) {
                                                      l.Category = "websites";
                                                      l.ImmunizeNone = true;
                                                    })},
      {{"immunize", "firefox", "--all"}, Expected(ConsoleCommand::Immunize, [](TCommandLine& l) { l.Category = "firefox"; })},
      {{"data", "remove"}, Expected(ConsoleCommand::DataRemove)},
      {{"data", "remove", "--all"}, Expected(ConsoleCommand::DataRemove, [](TCommandLine& l) { l.All = true; })},
      {{"schedule", "remove", "--all"}, Expected(ConsoleCommand::ScheduleRemove, [](TCommandLine& l) { l.All = true; })},
      {{"--help"}, Expected(ConsoleCommand::Help)},
      {{"/?"}, Expected(ConsoleCommand::Help)},
      {{"--version"}, Expected(ConsoleCommand::Version)},
      {{"eventlog", "register"}, Expected(ConsoleCommand::EventLogRegister)},
      {{"--no-eventlog", "eventlog", "unregister"},
       Expected(ConsoleCommand::EventLogUnregister, [](TCommandLine& l) { l.NoEventLog = true; })},
      // The options of every command stand anywhere, even before it.
      {{"--quiet", "scan", "--remove", "--no-eventlog"}, Expected(ConsoleCommand::Scan,
                                                                   [](TCommandLine& l) {
                                                                     l.Remove = true;
                                                                     l.Quiet = true;
                                                                     l.NoEventLog = true;
                                                                   })},
      {{"backups", "restore", "--quiet", "1"}, Expected(ConsoleCommand::BackupsRestore,
                                                        [](TCommandLine& l) {
                                                          l.BackupId = "1";
                                                          l.Quiet = true;
                                                        })},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    const TCommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.Command, expected.Command);
    EXPECT_EQ(line.ScanType, expected.ScanType);
    EXPECT_EQ(line.Format, expected.Format);
    EXPECT_EQ(line.Folder, expected.Folder);
    EXPECT_EQ(line.ReportFile, expected.ReportFile);
    EXPECT_EQ(line.Remove, expected.Remove);
    EXPECT_EQ(line.Page, expected.Page);
    EXPECT_EQ(line.HideMicrosoft, expected.HideMicrosoft);
    EXPECT_EQ(line.Name, expected.Name);
    EXPECT_EQ(line.BackupId, expected.BackupId);
    EXPECT_EQ(line.Category, expected.Category);
    EXPECT_EQ(line.ImmunizeNone, expected.ImmunizeNone);
    EXPECT_EQ(line.Quiet, expected.Quiet);
    EXPECT_EQ(line.NoEventLog, expected.NoEventLog);
    EXPECT_EQ(line.All, expected.All);
  }
}

// What `schedule add` asks for, told by the name the schedule gets.
TEST(CommandLineTest, ScheduleAddSaysWhatToRunAndWhen) {
  const std::pair<Args, std::string> cases[] = {
      {{"schedule", "add", "quick", "--daily", "09:00"}, "Quick scan daily 09.00"},
      {{"schedule", "add", "--daily", "7:05", "full"}, "Full scan daily 07.05"},
      {{"schedule", "add", "full", "--weekly", "monday", "23:59", "--remove"}, "Full scan and removal weekly Monday 23.59"},
      {{"schedule", "add", "quick", "--weekly", "SUN", "00:00"}, "Quick scan weekly Sunday 00.00"},
      {{"schedule", "add", "quick", "--at-logon", "--quiet"}, "Quick scan at logon"},
  };
  for (const auto& [args, name] : cases) {
    SCOPED_TRACE(name);
    const TCommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.Command, ConsoleCommand::ScheduleAdd);
    EXPECT_EQ(ScheduleName(line.Schedule), name);
  }
  EXPECT_EQ(ParseCommandLine({"schedule", "list", "--json"}).Format, ConsoleFormat::Json);
  const TCommandLine remove = ParseCommandLine({"schedule", "remove", "Quick scan at logon"});
  EXPECT_EQ(remove.Command, ConsoleCommand::ScheduleRemove);
  EXPECT_EQ(remove.Name, "Quick scan at logon");
}

TEST(CommandLineTest, EachBadFormGetsItsMessage) {
  struct Case {
    Args args;
    std::string message;
    bool usage;  // followed by the usage text
  };
  const Case cases[] = {
      {{}, "no command given.", true},
      {{"frob"}, "unknown command \"frob\".", true},
      {{"--frob"}, "unknown option \"--frob\".", true},
      {{"scan", "--csv"}, "unknown option \"--csv\" for scan.", true},
      {{"scan", "custom"}, "scan custom needs the FOLDER to scan: TidewallCmd scan custom FOLDER.", false},
      {{"scan", "custom", "--json"}, "scan custom needs the FOLDER to scan: TidewallCmd scan custom FOLDER.", false},
      {{"scan", "quick", "full"}, "choose one scan type: quick, full or custom FOLDER.", false},
      {{"scan", "fast"}, "unknown scan type \"fast\": choose quick, full or custom FOLDER.", false},
      {{"scan", "quick", "now"}, "unexpected argument \"now\".", true},
      {{"scan", "--report"}, "--report needs a FILE: TidewallCmd scan --report FILE.", false},
      {{"scan", "--report", "--remove"}, "--report needs a FILE: TidewallCmd scan --report FILE.", false},
      {{"scan", "--remove", "--remove"}, "--remove is given twice: give it once.", false},
      {{"list"}, "list needs a PAGE: TidewallCmd list PAGE (see TidewallCmd --help).", false},
      {{"list", "quarantine", "--json", "--csv"}, "choose one of --json and --csv.", false},
      {{"list", "quarantine", "ignore"}, "unexpected argument \"ignore\".", true},
      {{"list", "quarantine", "--remove"}, "unknown option \"--remove\" for list.", true},
      {{"list", "startup", "--hide-microsoft", "--hide-microsoft"}, "--hide-microsoft is given twice: give it once.",
       false},
      {{"backups", "list", "--hide-microsoft"}, "unknown option \"--hide-microsoft\" for backups list.", true},
      {{"quarantine"}, "quarantine needs restore or delete and a NAME: TidewallCmd quarantine restore NAME.", false},
      {{"quarantine", "move", "x.exe"}, "unknown quarantine command \"move\": use restore or delete.", true},
      {{"quarantine", "restore"},
       "quarantine restore needs the NAME of a quarantined file (see TidewallCmd list quarantine).", false},
      {{"quarantine", "delete", "a.exe", "b.exe"}, "unexpected argument \"b.exe\".", true},
      {{"quarantine", "delete", "a.exe", "--json"}, "unknown option \"--json\" for quarantine.", true},
      {{"backups"}, "backups needs list or restore ID: TidewallCmd backups list.", false},
      {{"backups", "undo", "1"}, "unknown backups command \"undo\": use list or restore.", true},
      {{"backups", "--json"}, "unknown option \"--json\" for backups.", true},
      {{"backups", "list", "all"}, "unexpected argument \"all\".", true},
      {{"backups", "list", "--remove"}, "unknown option \"--remove\" for backups list.", true},
      {{"backups", "list", "--csv", "--json"}, "choose one of --json and --csv.", false},
      {{"backups", "restore"}, "backups restore needs the ID of a backup (see TidewallCmd backups list).", false},
      {{"backups", "restore", "--csv"}, "backups restore needs the ID of a backup (see TidewallCmd backups list).",
       false},
      {{"backups", "restore", "1", "2"}, "unexpected argument \"2\".", true},
      {{"--version", "now"}, "unexpected argument \"now\".", true},
      {{"immunize"}, "immunize needs a category: TidewallCmd immunize spyware|websites|cookies|firefox.", false},
      {{"immunize", "sites"}, "unknown category \"sites\": choose spyware, websites, cookies or firefox.", false},
      {{"immunize", "cookies", "--all", "--none"}, "choose one of --all and --none.", false},
      {{"immunize", "cookies", "spyware"}, "unexpected argument \"spyware\".", true},
      {{"immunize", "cookies", "--json"}, "unknown option \"--json\" for immunize.", true},
      {{"eventlog"}, "eventlog needs register or unregister: TidewallCmd eventlog register.", false},
      {{"eventlog", "on"}, "unknown eventlog command \"on\": use register or unregister.", true},
      {{"eventlog", "register", "now"}, "unexpected argument \"now\".", true},
      {{"--quiet"}, "no command given.", true},
      {{"scan", "--quiet", "--quiet"}, "--quiet is given twice: give it once.", false},
      {{"--no-eventlog", "scan", "--no-eventlog"}, "--no-eventlog is given twice: give it once.", false},
      {{"list", "startup", "--csv", "--quiet"},
       "--quiet prints nothing but errors: leave out --json and --csv, or --quiet.", false},
      {{"scan", "--json", "--quiet"}, "--quiet prints nothing but errors: leave out --json and --csv, or --quiet.",
       false},
      {{"schedule"}, "schedule needs add, list or remove NAME: TidewallCmd schedule list.", false},
      {{"schedule", "run"}, "unknown schedule command \"run\": use add, list or remove.", true},
      {{"schedule", "add", "--daily", "09:00"}, "schedule add needs the scan to run: quick or full.", false},
      {{"schedule", "add", "custom", "--daily", "09:00"},
       "unknown scan type \"custom\" to schedule: choose quick or full.", false},
      {{"schedule", "add", "quick"},
       "schedule add needs when to run: --daily HH:MM, --weekly DAY HH:MM or --at-logon.", false},
      {{"schedule", "add", "quick", "--daily"}, "--daily needs a time HH:MM, such as 09:00.", false},
      {{"schedule", "add", "quick", "--daily", "24:00"}, "bad time \"24:00\": give HH:MM from 00:00 to 23:59.", false},
      {{"schedule", "add", "quick", "--daily", "9:5"}, "bad time \"9:5\": give HH:MM from 00:00 to 23:59.", false},
      {{"schedule", "add", "quick", "--daily", "09:60"}, "bad time \"09:60\": give HH:MM from 00:00 to 23:59.", false},
      {{"schedule", "add", "quick", "--daily", "0900"}, "bad time \"0900\": give HH:MM from 00:00 to 23:59.", false},
      {{"schedule", "add", "quick", "--weekly", "09:00"},
       "bad day \"09:00\": give Monday ... Sunday (or Mon ... Sun).", false},
      {{"schedule", "add", "quick", "--weekly", "Funday", "09:00"},
       "bad day \"Funday\": give Monday ... Sunday (or Mon ... Sun).", false},
      {{"schedule", "add", "quick", "--weekly", "Mon"}, "--weekly needs a time HH:MM, such as 09:00.", false},
      {{"schedule", "add", "quick", "--at-logon", "--daily", "09:00"},
       "choose one of --daily, --weekly and --at-logon.", false},
      {{"schedule", "add", "quick", "full", "--at-logon"}, "unexpected argument \"full\".", true},
      {{"schedule", "add", "quick", "--at-logon", "--json"}, "unknown option \"--json\" for schedule add.", true},
      {{"schedule", "add", "quick", "--at-logon", "--remove", "--remove"}, "--remove is given twice: give it once.",
       false},
      {{"schedule", "list", "quick"}, "unexpected argument \"quick\".", true},
      {{"schedule", "remove"},
       "schedule remove needs the NAME of a schedule (see TidewallCmd schedule list) or --all.", false},
      {{"schedule", "remove", "a", "b"}, "unexpected argument \"b\".", true},
      {{"schedule", "remove", "--all", "a"}, "unexpected argument \"a\".", true},
      {{"data"}, "data needs remove: TidewallCmd data remove.", false},
      {{"data", "wipe"}, "unknown data command \"wipe\": use remove.", true},
      {{"data", "remove", "--force"}, "unknown option \"--force\" for data remove.", true},
      {{"data", "remove", "C:\\Windows"}, "unexpected argument \"C:\\Windows\".", true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    try {
      ParseCommandLine(c.args);
      ADD_FAILURE() << "accepted";
    } catch (const EUsage& usage) {
      EXPECT_EQ(usage.what(), c.message);
      EXPECT_EQ(usage.ShowUsage, c.usage);
    }
  }
}

}  // namespace
}  // namespace tw
