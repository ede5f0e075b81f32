#include "console/CommandLine.h"

#include <functional>
#include <string_view>

namespace tw {

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

bool IsOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// Walks the arguments of one command.
class Arguments {
 public:
  Arguments(const std::vector<std::string>& args, size_t first) : args_(args), at_(first) {}
  bool Done() const { return at_ >= args_.size(); }
  const std::string& Next() { return args_[at_++]; }
  const std::string& Peek() const { return args_[at_]; }
  // The value after an option or a word that takes one: a missing value, or
  // an option in its place, is refused with `missing`.
  const std::string& Value(const std::string& missing) {
    if (Done() || IsOption(args_[at_])) throw EUsage(missing, false);
    return Next();
  }

 private:
  const std::vector<std::string>& args_;
  size_t at_;
};

void Once(bool& seen, const std::string& option) {
  if (seen) throw EUsage(option + " is given twice: give it once.", false);
  seen = true;
}

[[noreturn]] void UnknownOption(const std::string& option, const char* command) {
  throw EUsage("unknown option " + Quoted(option) + " for " + command + ".", true);
}

[[noreturn]] void Unexpected(const std::string& arg) { throw EUsage("unexpected argument " + Quoted(arg) + ".", true); }

void ParseScan(Arguments& args, TCommandLine& line) {
  bool typed = false, report = false, remove = false, json = false;
  while (!args.Done()) {
    const std::string& arg = args.Next();
    if (arg == "--report") {
      Once(report, arg);
      line.ReportFile = args.Value("--report needs a FILE: TidewallCmd scan --report FILE.");
    } else if (arg == "--remove") {
      Once(remove, arg);
      line.Remove = true;
    } else if (arg == "--json") {
      Once(json, arg);
      line.Format = ConsoleFormat::Json;
    } else if (IsOption(arg)) {
      UnknownOption(arg, "scan");
    } else if (arg == "quick" || arg == "full" || arg == "custom") {
      if (typed) throw EUsage("choose one scan type: quick, full or custom FOLDER.", false);
      typed = true;
      if (arg == "quick") {
        line.ScanType = ConsoleScanType::Quick;
      } else if (arg == "full") {
        line.ScanType = ConsoleScanType::Full;
      } else {
        line.ScanType = ConsoleScanType::Custom;
        line.Folder = args.Value("scan custom needs the FOLDER to scan: TidewallCmd scan custom FOLDER.");
      }
    } else if (!typed) {
      throw EUsage("unknown scan type " + Quoted(arg) + ": choose quick, full or custom FOLDER.", false);
    } else {
      Unexpected(arg);
    }
  }
}

// The output options of a listing command, and its own words and options:
// `take` is offered each of them and answers whether it took it; what it
// leaves is refused.
void ParseListing(Arguments& args, TCommandLine& line, const char* command,
                  const std::function<bool(const std::string&)>& take) {
  bool json = false, csv = false;
  while (!args.Done()) {
    const std::string& arg = args.Next();
    if (arg == "--json") {
      Once(json, arg);
      line.Format = ConsoleFormat::Json;
    } else if (arg == "--csv") {
      Once(csv, arg);
      line.Format = ConsoleFormat::Csv;
    } else if (take && take(arg)) {
      continue;
    } else if (IsOption(arg)) {
      UnknownOption(arg, command);
    } else {
      Unexpected(arg);
    }
  }
  if (json && csv) throw EUsage("choose one of --json and --csv.", false);
}

void ParseList(Arguments& args, TCommandLine& line) {
  ParseListing(args, line, "list", [&](const std::string& arg) {
    if (arg == "--hide-microsoft") {
      Once(line.HideMicrosoft, arg);
      return true;
    }
    if (IsOption(arg) || !line.Page.empty()) return false;
    line.Page = arg;
    return true;
  });
  if (line.Page.empty()) throw EUsage("list needs a PAGE: TidewallCmd list PAGE (see TidewallCmd --help).", false);
}

// After the last argument a command takes, anything more is refused.
void NothingMore(Arguments& args, const char* command) {
  if (args.Done()) return;
  const std::string& arg = args.Next();
  if (IsOption(arg)) UnknownOption(arg, command);
  Unexpected(arg);
}

void ParseQuarantine(Arguments& args, TCommandLine& line) {
  if (args.Done())
    throw EUsage("quarantine needs restore or delete and a NAME: TidewallCmd quarantine restore NAME.", false);
  const std::string& action = args.Next();
  if (action == "restore") {
    line.Command = ConsoleCommand::QuarantineRestore;
  } else if (action == "delete") {
    line.Command = ConsoleCommand::QuarantineDelete;
  } else if (IsOption(action)) {
    UnknownOption(action, "quarantine");
  } else {
    throw EUsage("unknown quarantine command " + Quoted(action) + ": use restore or delete.", true);
  }
  line.Name = args.Value("quarantine " + action + " needs the NAME of a quarantined file (see TidewallCmd list quarantine).");
  NothingMore(args, "quarantine");
}

void ParseBackups(Arguments& args, TCommandLine& line) {
  if (args.Done()) throw EUsage("backups needs list or restore ID: TidewallCmd backups list.", false);
  const std::string& action = args.Next();
  if (action == "list") {
    line.Command = ConsoleCommand::BackupsList;
    ParseListing(args, line, "backups list", nullptr);
  } else if (action == "restore") {
    line.Command = ConsoleCommand::BackupsRestore;
    line.BackupId = args.Value("backups restore needs the ID of a backup (see TidewallCmd backups list).");
    NothingMore(args, "backups restore");
  } else if (IsOption(action)) {
    UnknownOption(action, "backups");
  } else {
    throw EUsage("unknown backups command " + Quoted(action) + ": use list or restore.", true);
  }
}

void ParseImmunize(Arguments& args, TCommandLine& line) {
  bool all = false, none = false;
  while (!args.Done()) {
    const std::string& arg = args.Next();
    if (arg == "--all") {
      Once(all, arg);
    } else if (arg == "--none") {
      Once(none, arg);
    } else if (IsOption(arg)) {
      UnknownOption(arg, "immunize");
    } else if (!line.Category.empty()) {
      Unexpected(arg);
    } else if (arg == "spyware" || arg == "websites" || arg == "cookies" || arg == "firefox") {
      line.Category = arg;
    } else {
      throw EUsage("unknown category " + Quoted(arg) + ": choose spyware, websites, cookies or firefox.", false);
    }
  }
  if (line.Category.empty())
    throw EUsage("immunize needs a category: TidewallCmd immunize spyware|websites|cookies|firefox.", false);
  if (all && none) throw EUsage("choose one of --all and --none.", false);
  line.ImmunizeNone = none;
}

void ParseEventLog(Arguments& args, TCommandLine& line) {
  if (args.Done()) throw EUsage("eventlog needs register or unregister: TidewallCmd eventlog register.", false);
  const std::string& action = args.Next();
  if (action == "register") {
    line.Command = ConsoleCommand::EventLogRegister;
  } else if (action == "unregister") {
    line.Command = ConsoleCommand::EventLogUnregister;
  } else if (IsOption(action)) {
    UnknownOption(action, "eventlog");
  } else {
    throw EUsage("unknown eventlog command " + Quoted(action) + ": use register or unregister.", true);
  }
  NothingMore(args, "eventlog");
}

void ParseData(Arguments& args, TCommandLine& line) {
  if (args.Done()) throw EUsage("data needs remove: TidewallCmd data remove.", false);
  const std::string& action = args.Next();
  if (action == "remove") {
    line.Command = ConsoleCommand::DataRemove;
  } else if (IsOption(action)) {
    UnknownOption(action, "data");
  } else {
    throw EUsage("unknown data command " + Quoted(action) + ": use remove.", true);
  }
  if (!args.Done() && args.Peek() == "--all") {
    args.Next();
    line.All = true;
  }
  NothingMore(args, "data remove");
}

void ParseScheduleAdd(Arguments& args, TCommandLine& line) {
  TScanSchedule& schedule = line.Schedule;
  bool typed = false, when = false, remove = false;
  const auto clock = [&](const std::string& option) {
    const std::string& text = args.Value(option + " needs a time HH:MM, such as 09:00.");
    if (!ParseClock(text, schedule.Hour, schedule.Minute))
      throw EUsage("bad time " + Quoted(text) + ": give HH:MM from 00:00 to 23:59.", false);
  };
  const auto trigger = [&](ScheduleTrigger kind) {
    if (when) throw EUsage("choose one of --daily, --weekly and --at-logon.", false);
    when = true;
    schedule.Trigger = kind;
  };
  while (!args.Done()) {
    const std::string& arg = args.Next();
    if (arg == "--daily") {
      trigger(ScheduleTrigger::Daily);
      clock(arg);
    } else if (arg == "--weekly") {
      trigger(ScheduleTrigger::Weekly);
      const std::string& day = args.Value("--weekly needs a DAY and a time: --weekly Monday 09:00.");
      schedule.Day = ParseWeekDay(day);
      if (schedule.Day < 0) throw EUsage("bad day " + Quoted(day) + ": give Monday ... Sunday (or Mon ... Sun).", false);
      clock(arg);
    } else if (arg == "--at-logon") {
      trigger(ScheduleTrigger::AtLogon);
    } else if (arg == "--remove") {
      Once(remove, arg);
      schedule.Remove = true;
    } else if (IsOption(arg)) {
      UnknownOption(arg, "schedule add");
    } else if (typed) {
      Unexpected(arg);
    } else if (arg == "quick" || arg == "full") {
      typed = true;
      schedule.Full = arg == "full";
    } else {
      throw EUsage("unknown scan type " + Quoted(arg) + " to schedule: choose quick or full.", false);
    }
  }
  if (!typed) throw EUsage("schedule add needs the scan to run: quick or full.", false);
  if (!when) throw EUsage("schedule add needs when to run: --daily HH:MM, --weekly DAY HH:MM or --at-logon.", false);
}

void ParseSchedule(Arguments& args, TCommandLine& line) {
  if (args.Done()) throw EUsage("schedule needs add, list or remove NAME: TidewallCmd schedule list.", false);
  const std::string& action = args.Next();
  if (action == "add") {
    line.Command = ConsoleCommand::ScheduleAdd;
    ParseScheduleAdd(args, line);
  } else if (action == "list") {
    line.Command = ConsoleCommand::ScheduleList;
    ParseListing(args, line, "schedule list", nullptr);
  } else if (action == "remove") {
    line.Command = ConsoleCommand::ScheduleRemove;
    if (!args.Done() && args.Peek() == "--all") {
      args.Next();
      line.All = true;
    } else {
      line.Name = args.Value("schedule remove needs the NAME of a schedule (see TidewallCmd schedule list) or --all.");
    }
    NothingMore(args, "schedule remove");
  } else if (IsOption(action)) {
    UnknownOption(action, "schedule");
  } else {
    throw EUsage("unknown schedule command " + Quoted(action) + ": use add, list or remove.", true);
  }
}

// The options every command takes, wherever they stand, taken out of the
// arguments the command reads.
std::vector<std::string> TakeCommonOptions(const std::vector<std::string>& args, TCommandLine& line) {
  std::vector<std::string> rest;
  bool noEventLog = false, quiet = false;
  for (const std::string& arg : args) {
    if (arg == "--no-eventlog") {
      Once(noEventLog, arg);
      line.NoEventLog = true;
    } else if (arg == "--quiet") {
      Once(quiet, arg);
      line.Quiet = true;
    } else {
      rest.push_back(arg);
    }
  }
  return rest;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& all) {
  TCommandLine line;
  const std::vector<std::string> args = TakeCommonOptions(all, line);
  if (args.empty()) throw EUsage("no command given.", true);
  const std::string& command = args[0];
  Arguments rest(args, 1);
  if (command == "--help" || command == "-h" || command == "/?") {
    line.Command = ConsoleCommand::Help;
  } else if (command == "--version") {
    line.Command = ConsoleCommand::Version;
  } else if (command == "scan") {
    line.Command = ConsoleCommand::Scan;
    ParseScan(rest, line);
  } else if (command == "list") {
    line.Command = ConsoleCommand::List;
    ParseList(rest, line);
  } else if (command == "quarantine") {
    ParseQuarantine(rest, line);
  } else if (command == "backups") {
    ParseBackups(rest, line);
  } else if (command == "immunize") {
    line.Command = ConsoleCommand::Immunize;
    ParseImmunize(rest, line);
  } else if (command == "eventlog") {
    ParseEventLog(rest, line);
  } else if (command == "schedule") {
    ParseSchedule(rest, line);
  } else if (command == "data") {
    ParseData(rest, line);
  } else if (IsOption(command)) {
    throw EUsage("unknown option " + Quoted(command) + ".", true);
  } else {
    throw EUsage("unknown command " + Quoted(command) + ".", true);
  }
  if (!rest.Done()) Unexpected(rest.Next());
  if (line.Quiet && line.Format != ConsoleFormat::Text)
    throw EUsage("--quiet prints nothing but errors: leave out --json and --csv, or --quiet.", false);
  return line;
}

std::string UsageText(const std::vector<std::string>& pages, const std::string& dataFolder) {
  std::string names;
  for (const std::string& page : pages) names += (names.empty() ? "" : ", ") + page;
  return "Usage: TidewallCmd COMMAND\n"
         "\n"
         "  scan [quick | full | custom FOLDER] [--report FILE] [--remove] [--json]\n"
         "      Scans as the scan page does: quick (the default) runs the process,\n"
         "      registry, cookie and browser activity scanners; full adds the file\n"
         "      scanner over the system drive; custom scans the files of FOLDER alone.\n"
         "      Prints one line per finding: type, risk, item, entry (tab-separated).\n"
         "      --report FILE  also writes the scan report to FILE\n"
         "      --remove       removes the findings, files into the quarantine\n"
         "      --json         prints one JSON document instead\n"
         "  list PAGE [--json | --csv] [--hide-microsoft]\n"
         "      Prints the rows of a page. PAGE is one of: " +
         names +
         ".\n"
         "      Program files show who signed them (Signer), verified before printing.\n"
         "      --hide-microsoft  leaves out the rows whose file Microsoft signed (a\n"
         "                        signature that verifies; a claim alone is not enough)\n"
         "  quarantine restore NAME\n"
         "  quarantine delete NAME\n"
         "      Puts a quarantined file back where it came from, or deletes it for good\n"
         "      (NAME as TidewallCmd list quarantine shows it).\n"
         "  backups list [--json | --csv]\n"
         "      Prints the backups every fix saved first: id, when, page, what, where.\n"
         "  backups restore ID\n"
         "      Puts back what the fix of that ID removed from the registry (a key that\n"
         "      exists again is merged, never wiped), or the file it rewrote.\n"
         "  immunize spyware|websites|cookies|firefox [--all | --none]\n"
         "      The immunizer's \"Enable All Protection\" for that block list (--all, the\n"
         "      default). --none is its \"Deselect All\" and \"Apply Settings\": it takes\n"
         "      back the kill bits, restricted zones, cookie blocks or Firefox cookie\n"
         "      denials Tidewall set for that list and puts back what was there before;\n"
         "      protection set by you, a policy or another program stays.\n"
         "  eventlog register | unregister\n"
         "      Registers the event source \"Tidewall\" of the Application log with\n"
         "      this program's messages, or removes it (administrators only; an\n"
         "      elevated run registers it by itself when it is missing).\n"
         "  schedule add quick|full --daily HH:MM | --weekly DAY HH:MM | --at-logon\n"
         "               [--remove]\n"
         "      Registers a task in the Task Scheduler's folder \\Tidewall\\ that runs\n"
         "      this scan quietly, its report in the data folder's Reports\\.\n"
         "  schedule list [--json | --csv]\n"
         "  schedule remove NAME | --all\n"
         "      Prints the scheduled scans (name, triggers, command), or deletes one\n"
         "      (--all: every task of \\Tidewall\\).\n"
         "  data remove [--all]\n"
         "      Deletes Tidewall's own files in this run's data folder: the settings,\n"
         "      the ignore list and the quarantine register (Common.ini), Immunized.txt,\n"
         "      Bak\\, Quarantine\\ and Reports\\; other files there stay. --all: in every\n"
         "      data folder this run can reach (beside the program, ProgramData's,\n"
         "      this user's). The uninstall runs it when asked to remove the data.\n"
         "  --help      prints this text\n"
         "  --version   prints the program version\n"
         "\n"
         "Every command also takes:\n"
         "  --quiet        prints nothing but errors (not with --json or --csv)\n"
         "  --no-eventlog  writes no entry to the event log this run\n"
         "\n"
         "Exit status: 0 nothing found, 1 findings, 2 error or not all removed.\n"
         "\n" +
         dataFolder + "\n";
}

const char* ScanTypeName(ConsoleScanType type) {
  switch (type) {
    case ConsoleScanType::Quick: return "quick";
    case ConsoleScanType::Full: return "full";
    case ConsoleScanType::Custom: return "custom";
  }
  return "";
}

}  // namespace tw
