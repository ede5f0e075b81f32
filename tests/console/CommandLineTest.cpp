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
    EXPECT_EQ(line.Name, expected.Name);
    EXPECT_EQ(line.BackupId, expected.BackupId);
    EXPECT_EQ(line.Category, expected.Category);
    EXPECT_EQ(line.ImmunizeNone, expected.ImmunizeNone);
    EXPECT_EQ(line.Quiet, expected.Quiet);
    EXPECT_EQ(line.NoEventLog, expected.NoEventLog);
  }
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
