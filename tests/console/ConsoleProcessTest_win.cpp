// TidewallCmd.exe started as a program of its own in a prepared program
// folder, its output read through pipes as a script reads it: scans of a
// clean and of a planted system with the shipped signatures, the report,
// removal into the quarantine, the lists as CSV and JSON, restore, a removed
// key put back from its backup, the active ports of the real system, a
// browser's start pages, and the errors that end with status 2.
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

// The reader copies its error's file name into a fixed buffer, which GCC
// warns of once the copy is inlined here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-truncation"
#define CSV_IO_NO_THREAD
#include <libfccp/csv.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "common/SiteMatch.h"
#include "common/Text.h"
#include "pagekit/AppContext.h"
#include "pagekit/EventJournal.h"
#include "platform/win32/Win32Platform.h"
#include "routines/Backups.h"
#include "routines/HostsFile.h"
#include "routines/OsVersionName.h"
#include "routines/ShellRoutines.h"
#include "routines/SystemFolders.h"
#include "scanner/ScanDriver.h"
#include "signatures/SignatureSet.h"
#include "systools/InstalledSoftware.h"
#include "systools/StartupManager.h"
#include "tests/app/ProgramRunner_win.h"
#include "tests/console/CsvReader.h"
#include "tests/console/JsonOutputs.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SignedFiles_win.h"
#include "tests/support/CapturedEvents_win.h"
#include "tests/support/ShutOutProcess_win.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

using testing::ProgramFolder;
using Json = nlohmann::json;

struct CmdResult {
  DWORD code = 99;
  std::string out, err;
};

// Takes what the pipe holds now, without waiting for more.
void Drain(HANDLE pipe, std::string& text) {
  char buffer[4096];
  DWORD available = 0, read = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) && read > 0)
    text.append(buffer, read);
}

// Runs TidewallCmd with its output and errors in pipes (no terminal). The
// pipes are read while it runs and once more when it has ended: the end of
// a pipe never comes when a process the system started meanwhile (the
// desktop) holds a copy of its writing end.
CmdResult RunCmd(const ProgramFolder& folder, const std::string& args) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  CreatePipe(&outRead, &outWrite, &inherit, 0);
  CreatePipe(&errRead, &errWrite, &inherit, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  std::string commandLine = "\"" + folder.Exe() + "\" " + args;
  PROCESS_INFORMATION process{};
  CmdResult result;
  const BOOL started = CreateProcessA(folder.Exe().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.Path().c_str(), &startup, &process);
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    const ULONGLONG deadline = GetTickCount64() + 120000;
    bool ended = false;
    do {
      ended = WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0;
      Drain(outRead, result.out);
      Drain(errRead, result.err);
    } while (!ended && GetTickCount64() < deadline);
    EXPECT_TRUE(ended) << "TidewallCmd " << args << " kept running";
    GetExitCodeProcess(process.hProcess, &result.code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    ADD_FAILURE() << "TidewallCmd did not start";
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  if (args.find("--json") != std::string::npos) test::KeepJsonOutput(result.out);
  return result;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string((std::istreambuf_iterator<char>(in)), {}) : std::string("<missing>");
}

void PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A CSV cell as it was before the writer made a formula of it text: a
// file such as "@wanadecryptor@.exe" is listed as "'@wanadecryptor@.exe".
std::string FormulaCellText(std::string cell) {
  if (cell.size() > 1 && cell[0] == '\'' && std::string_view("=+-@\t\r").find(cell[1]) != std::string_view::npos)
    cell.erase(0, 1);
  return cell;
}

bool PlainName(const std::string& key) {
  return !key.empty() && key.find_first_of("\\/*?: ") == std::string::npos;
}

// A program file name the process table lists as a threat, other than `not`.
std::string ThreatName(const SignatureSet& set, const std::string& other = "") {
  for (const std::string& line : set.ProcessDb) {
    const std::string key = AsciiLower(KeyOf(line));
    if (!PlainName(key) || key.size() < 5 || key.substr(key.size() - 4) != ".exe" || key == other) continue;
    const std::string analysis = ClassifyName(key, set.ProcessDb);
    if (IsVirusVerdict(analysis) || IsSpywareVerdict(analysis)) return key;
  }
  return "";
}

// `count` such names, all different.
std::vector<std::string> ThreatNames(const SignatureSet& set, size_t count) {
  std::vector<std::string> names;
  while (names.size() < count) {
    std::string next;
    for (const std::string& line : set.ProcessDb) {
      const std::string key = AsciiLower(KeyOf(line));
      if (!PlainName(key) || key.size() < 5 || key.substr(key.size() - 4) != ".exe") continue;
      if (std::find(names.begin(), names.end(), key) != names.end()) continue;
      const std::string analysis = ClassifyName(key, set.ProcessDb);
      if (IsVirusVerdict(analysis) || IsSpywareVerdict(analysis)) {
        next = key;
        break;
      }
    }
    if (next.empty()) break;
    names.push_back(next);
  }
  return names;
}

// A site key that no other key of the table matches, so its cookie
// gives exactly one finding.
std::string LoneSite(const SignatureSet& set) {
  for (const std::string& line : set.SiteDb) {
    const std::string key = KeyOf(line);
    if (!PlainName(key)) continue;
    if (std::count_if(set.SiteDb.begin(), set.SiteDb.end(),
                      [&](const std::string& other) { return SiteMatchesHost(KeyOf(other), key); }) == 1)
      return key;
  }
  return "";
}

// A running copy of the scanner tests' window program under a listed name.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& path) {
    CopyFileA((testing::TestProgramFolder() + "tw_windowhelper.exe").c_str(), path.c_str(), FALSE);
    std::string commandLine = "\"" + path + "\" \"Planted for the console\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info_))
      info_ = {};
    test::PumpUntil([] { return FindWindowA("TwHelperWindow", "Planted for the console") != nullptr; }, 20000);
  }
  ~RunningProgram() {
    if (!info_.hProcess) return;
    TerminateProcess(info_.hProcess, 0);
    WaitForSingleObject(info_.hProcess, 5000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  bool Ended(DWORD milliseconds) const { return WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0; }

 private:
  PROCESS_INFORMATION info_{};
};

class ConsoleProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SignatureTable mainDb;
    LoadSignatureSet(testing::TestProgramFolder() + "Ref.dbd", signatures, mainDb);
    ASSERT_GT(signatures.ProcessDb.size(), 100u);
  }
  SignatureSet signatures;
  std::unique_ptr<Registry> registry = CreateWin32Registry();
};

TEST_F(ConsoleProcessTest, ScanReportRemoveListAndRestoreOnAPlantedSystem) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string data = test::ScratchFolder();

  // A clean system, and a clean folder: nothing found, nothing said.
  CmdResult clean = RunCmd(folder, "scan quick");
  EXPECT_EQ(clean.code, 0u) << clean.err;
  EXPECT_EQ(clean.out, "");
  EXPECT_EQ(clean.err, "");
  // (A quoted argument must not end in a backslash, which would escape the quote.)
  const std::string dataArg = "\"" + data.substr(0, data.size() - 1) + "\"";
  clean = RunCmd(folder, "scan custom " + dataArg);
  EXPECT_EQ(clean.code, 0u) << clean.err;
  EXPECT_EQ(clean.out + clean.err, "");

  // The traces: a listed program running, a listed file, a Hijack.db key in
  // HKCU and a tracking cookie.
  const std::string runningName = ThreatName(signatures);
  const std::string fileName = ThreatName(signatures, runningName);
  ASSERT_FALSE(runningName.empty() || fileName.empty());
  CreateDirectoryA((data + "bin").c_str(), nullptr);
  RunningProgram running(data + "bin\\" + runningName);
  PutFile(data + fileName, "planted file");
  const std::string hijackLine = signatures.HijackDb.front();
  ASSERT_TRUE(registry->CreateKey(RegRoot::CurrentUser, "Software\\" + KeyOf(hijackLine)));
  const std::string site = LoneSite(signatures);
  ASSERT_FALSE(site.empty());
  const std::string cookie = GetCookieFolder(*registry) + "\\tester@" + site + "[1].txt";
  PutFile(cookie, "id\n42\n" + site + "/\n1536\n*\n");

  const std::string report = data + "report.txt";
  const CmdResult scan = RunCmd(folder, "scan full --report \"" + report + "\"");
  EXPECT_EQ(scan.code, 1u) << scan.err;
  EXPECT_EQ(scan.err, "") << "nothing but findings, and no progress without a terminal";
  TScanList found;
  for (const std::string& line : Lines(scan.out)) {
    const std::vector<std::string> fields = [&] {
      std::vector<std::string> parts;
      std::istringstream in(line);
      for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
      return parts;
    }();
    ASSERT_EQ(fields.size(), 4u) << line;
    found.Add({fields[0], fields[2], fields[1], fields[3], 0, false, {}, {}, {}, {}, {}, {}});
  }
  std::multiset<std::pair<std::string, std::string>> entries;
  for (const TFindingRow& row : found.Rows) entries.emplace(row.InfectionType, row.InfectionEntry);
  const std::multiset<std::pair<std::string, std::string>> expected = {
      {"Critical Object", "HKEY_CURRENT_USER\\Software\\" + KeyOf(hijackLine)},
      {"Tracking Cookie", cookie},
      {"File Infection", data + "bin\\" + runningName},
      {"File Infection", data + fileName},
  };
  for (const auto& entry : expected) EXPECT_EQ(entries.count(entry), 1u) << entry.first << " " << entry.second;
  const size_t windows = entries.count({"Running Process", runningName});
  EXPECT_GE(windows, 1u);
  EXPECT_EQ(entries.size(), expected.size() + windows);
  const auto row = std::find_if(found.Rows.begin(), found.Rows.end(),
                                [](const TFindingRow& r) { return r.InfectionType == kCriticalObject; });
  ASSERT_NE(row, found.Rows.end());
  EXPECT_EQ(row->Risk, "Medium");
  EXPECT_EQ(row->ObjectName, ValueOf(hijackLine));

  // The report is the results page's report of these rows.
  const std::vector<std::string> reportLines = Lines(FileBytes(report));
  ASSERT_GT(reportLines.size(), 3u);
  TScanReportHeader header{kProgramVersion, reportLines[2].substr(std::string("Generated on ").size()),
                           DetectOSVersion(*CreateWin32SystemInfo()), DefaultLinkSettings().HomePageAddress,
                           DefaultLinkSettings().SupportMailAddress};
  EXPECT_FALSE(header.GeneratedOn.empty());
  std::string page;
  for (const std::string& line : BuildScanReport(found, header)) page += line + "\r\n";
  EXPECT_EQ(FileBytes(report), page);

  // Removal: every finding goes, files into the quarantine.
  const CmdResult removal = RunCmd(folder, "scan full --remove --json");
  EXPECT_EQ(removal.code, 1u) << removal.err;
  EXPECT_EQ(removal.err, "");
  const Json removed = Json::parse(removal.out);
  EXPECT_EQ(removed["findings"].size(), found.Rows.size());
  EXPECT_EQ(removed["removal"]["remaining"], Json::array());
  EXPECT_EQ(removed["messages"].size(), 1u);
  EXPECT_TRUE(running.Ended(10000)) << "the listed program still runs";
  EXPECT_FALSE(registry->KeyExists(RegRoot::CurrentUser, "Software\\" + KeyOf(hijackLine)));
  EXPECT_EQ(FileBytes(data + fileName), "<missing>");
  EXPECT_EQ(FileBytes(cookie), "<missing>");
  const std::string quarantine = folder.Path() + "Quarantine\\";
  EXPECT_EQ(FileBytes(quarantine + fileName), "planted file");
  EXPECT_NE(FileBytes(quarantine + runningName), "<missing>");
  EXPECT_EQ(RunCmd(folder, "scan full").code, 0u);

  // The Quarantine Manager's rows, as CSV and as JSON.
  const CmdResult csv = RunCmd(folder, "list quarantine --csv");
  EXPECT_EQ(csv.code, 0u) << csv.err;
  io::CSVReader<4, io::trim_chars<>, io::double_quote_escape<',', '"'>> reader("list quarantine", csv.out.data(),
                                                                                 csv.out.data() + csv.out.size());
  reader.read_header(io::ignore_no_column, "FileName", "Description", "Size", "Original Path");
  std::map<std::string, std::string> origins;
  for (std::string name, description, size, origin; reader.read_row(name, description, size, origin);)
    origins[FormulaCellText(name)] = origin;
  EXPECT_EQ(origins.size(), 3u);
  EXPECT_EQ(origins[fileName], data);
  EXPECT_EQ(origins[runningName], data + "bin\\");

  const CmdResult json = RunCmd(folder, "list quarantine --json");
  EXPECT_EQ(json.code, 0u) << json.err;
  const Json listed = Json::parse(json.out);
  EXPECT_EQ(listed["columns"], (Json{"FileName", "Description", "Size", "Original Path"}));
  ASSERT_EQ(listed["rows"].size(), 3u);
  for (const Json& entry : listed["rows"])
    EXPECT_EQ(entry["Original Path"], origins[entry["FileName"].get<std::string>()]);

  // Restore puts the file back as it was.
  const CmdResult restore = RunCmd(folder, "quarantine restore " + fileName);
  EXPECT_EQ(restore.code, 0u) << restore.err;
  EXPECT_EQ(restore.out, "Restored \"" + fileName + "\" to " + data + fileName + ".\n");
  EXPECT_EQ(FileBytes(data + fileName), "planted file");
  EXPECT_EQ(Json::parse(RunCmd(folder, "list quarantine --json").out)["rows"].size(), 2u);

  // The backups the removal saved, and an error, as JSON (each document is
  // checked against its schema once the tests ran: docs/schema/).
  const CmdResult backups = RunCmd(folder, "backups list --json");
  EXPECT_EQ(backups.code, 0u) << backups.err;
  EXPECT_FALSE(Json::parse(backups.out)["rows"].empty());
  const CmdResult failed = RunCmd(folder, "list nothing --json");
  EXPECT_EQ(failed.code, 2u);
  EXPECT_EQ(Json::parse(failed.out)["errors"].size(), 1u);
}

// Two programs quarantining files of the same names at the same moment: each
// name is chosen and written under the register's lock, so no line of one
// overwrites the other's and every file can be found and restored.
TEST_F(ConsoleProcessTest, TwoProgramsQuarantiningAtOnceLoseNoLine) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::vector<std::string> names = ThreatNames(signatures, 16);
  ASSERT_EQ(names.size(), 16u);
  std::vector<std::string> folders;
  for (const char* side : {"one", "two"}) {
    const std::string data = test::ScratchFolder() + side + "\\";
    CreateDirectoryA(data.c_str(), nullptr);
    for (const std::string& name : names) PutFile(data + name, std::string("planted in ") + side);
    folders.push_back(data);
  }
  auto removal = [&](const std::string& data) {
    return RunCmd(folder, "scan custom \"" + data.substr(0, data.size() - 1) + "\" --remove");
  };
  auto first = std::async(std::launch::async, removal, folders[0]);
  auto second = std::async(std::launch::async, removal, folders[1]);
  for (CmdResult result : {first.get(), second.get()}) EXPECT_EQ(result.code, 1u) << result.err;

  const Json listed = Json::parse(RunCmd(folder, "list quarantine --json").out);
  ASSERT_EQ(listed["rows"].size(), 2 * names.size());
  std::map<std::string, int> sides;
  for (const Json& entry : listed["rows"]) {
    const std::string stored = entry["FileName"].get<std::string>();
    const std::string bytes = FileBytes(folder.Path() + "Quarantine\\" + stored);
    ++sides[bytes];
    const std::string origin = entry["Original Path"].get<std::string>();
    const bool fromOne = bytes == "planted in one";
    EXPECT_EQ(AsciiLower(origin).find(AsciiLower(folders[fromOne ? 0 : 1])), 0u) << stored << " " << origin;
  }
  EXPECT_EQ(sides["planted in one"], 16);
  EXPECT_EQ(sides["planted in two"], 16);
}

// The key with its subkeys, every value's type and bytes, as an export file
// gives them.
std::string TreeText(Registry& registry, RegRoot root, const std::string& path,
                     RegFileForm form = RegFileForm::Export) {
  return WriteRegFile(ExportKeyTree(registry, root, path), form);
}

TEST_F(ConsoleProcessTest, ARemovedKeyComesBackThroughBackupsRestore) {
  using namespace std::string_literals;
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string hijackLine = signatures.HijackDb.front();
  const std::string key = "Software\\" + KeyOf(hijackLine);
  const std::string where = "HKEY_CURRENT_USER\\" + key;
  {
    auto planted = registry->CreateKey(RegRoot::CurrentUser, key);
    ASSERT_TRUE(planted);
    planted->WriteValue("", {RegType::String, "default \"text\"\0"s});
    planted->WriteValue("expand", {RegType::ExpandString, "%SystemRoot%\\x.dll\0"s});
    planted->WriteValue("multi", {RegType::MultiString, "one\0zwei \xC3\xBC\0\0"s});
    planted->WriteValue("dword", {RegType::DWord, "\x78\x56\x34\x12"s});
    planted->WriteValue("qword", {RegType::QWord, "\x01\x02\x03\x04\x05\x06\x07\x08"s});
    planted->WriteValue("binary", {RegType::Binary, std::string(300, '\xAB')});
    registry->CreateKey(RegRoot::CurrentUser, key + "\\Sub\\Deeper")->WriteInteger("n", 7);
  }
  const std::string before = TreeText(*registry, RegRoot::CurrentUser, key);

  const CmdResult removal = RunCmd(folder, "scan quick --remove");
  EXPECT_EQ(removal.code, 1u) << removal.err;
  ASSERT_FALSE(registry->KeyExists(RegRoot::CurrentUser, key));

  const CmdResult csv = RunCmd(folder, "backups list --csv");
  EXPECT_EQ(csv.code, 0u) << csv.err;
  io::CSVReader<5, io::trim_chars<>, io::double_quote_escape<',', '"'>> reader("backups list", csv.out.data(),
                                                                                 csv.out.data() + csv.out.size());
  reader.read_header(io::ignore_no_column, "ID", "When", "Page", "What", "Where");
  std::string id, when, page, what, place;
  ASSERT_TRUE(reader.read_row(id, when, page, what, place));
  EXPECT_EQ(page, "Scan Report");
  EXPECT_EQ(what, "Critical Object: " + ValueOf(hijackLine));
  EXPECT_EQ(place, where);
  EXPECT_FALSE(reader.read_row(id, when, page, what, place));

  // Restored, then restored again over the key that is back: the same tree.
  for (int run = 0; run < 2; ++run) {
    const CmdResult restore = RunCmd(folder, "backups restore " + id);
    EXPECT_EQ(restore.code, 0u) << restore.err;
    EXPECT_EQ(restore.out, "Restored backup " + id + " of " + where + ".\n");
    EXPECT_EQ(TreeText(*registry, RegRoot::CurrentUser, key), before);
  }

  const CmdResult unknown = RunCmd(folder, "backups restore 20000101-000000-001");
  EXPECT_EQ(unknown.code, 2u);
  EXPECT_EQ(unknown.err,
            "TidewallCmd: there is no backup \"20000101-000000-001\": see the ID column of TidewallCmd backups "
            "list.\r\n");
  registry->DeleteKey(RegRoot::CurrentUser, key);
}

// A task registered through the real Task Scheduler is a row of "list tasks",
// hidden as it is.
TEST_F(ConsoleProcessTest, ARegisteredTaskIsARowOfListTasks) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  {
    const std::unique_ptr<ScheduledTasks> tasks = CreateWin32ScheduledTasks();
    tasks->Register("\\Tidewall Console\\Nightly", R"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo><Author>Console Test</Author></RegistrationInfo>
  <Settings><Enabled>true</Enabled><Hidden>true</Hidden></Settings>
  <Actions Context="Author"><Exec><Command>C:\windows\notepad.exe</Command></Exec></Actions>
</Task>)");
    const CmdResult listed = RunCmd(folder, "list tasks");
    EXPECT_EQ(listed.code, 0u) << listed.err;
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Name\tFolder\tCommand\tTriggers\tAuthor\tState\tAnalysis\tSigner");
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& line) { return line.rfind("Nightly\t", 0) == 0; });
    ASSERT_NE(row, lines.end()) << listed.out;
    EXPECT_NE(row->find("\t\\Tidewall Console\t"), std::string::npos) << *row;
    EXPECT_NE(row->find("\tConsole Test\tEnabled\t"), std::string::npos) << *row;
    EXPECT_NE(row->find("Hidden task"), std::string::npos) << *row;
    tasks->Delete("\\Tidewall Console\\Nightly");
  }
  if (com) CoUninitialize();
}

// Wine keeps of a registered task its name, folder and registration
// information but drops its actions and triggers (docs/platform.md), so
// here the task's presence is what is checked; what it runs and when is
// checked on the fake natively.
TEST_F(ConsoleProcessTest, ScheduleAddRegistersATaskInTheTidewallFolderAndRemoveDeletesIt) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  {
    const std::unique_ptr<ScheduledTasks> tasks = CreateWin32ScheduledTasks();
    const std::string path = "\\Tidewall\\Quick scan weekly Tuesday 09.30";
    const auto registered = [&] {
      for (const RegisteredTask& task : tasks->List())
        if (task.path == path) return true;
      return false;
    };
    const CmdResult added = RunCmd(folder, "schedule add quick --weekly tue 09:30");
    EXPECT_EQ(added.code, 0u) << added.err;
    EXPECT_NE(added.out.find("Scheduled \"Quick scan weekly Tuesday 09.30\": \"" + folder.Exe() + "\" scan quick"),
              std::string::npos)
        << added.out;
    EXPECT_TRUE(registered());

    const CmdResult listed = RunCmd(folder, "schedule list --json");
    EXPECT_EQ(listed.code, 0u) << listed.err;
    const Json document = Json::parse(listed.out);
    ASSERT_EQ(document["rows"].size(), 1u) << listed.out;
    EXPECT_EQ(document["rows"][0]["Name"], "Quick scan weekly Tuesday 09.30");

    const CmdResult removed = RunCmd(folder, "schedule remove \"Quick scan weekly Tuesday 09.30\"");
    EXPECT_EQ(removed.code, 0u) << removed.err;
    EXPECT_FALSE(registered());
    const CmdResult again = RunCmd(folder, "schedule remove \"Quick scan weekly Tuesday 09.30\"");
    EXPECT_EQ(again.code, 2u);
    EXPECT_EQ(again.err, "TidewallCmd: there is no schedule \"Quick scan weekly Tuesday 09.30\": see the Name column "
                         "of TidewallCmd schedule list.\r\n");
  }
  if (com) CoUninitialize();
}

// A 32-bit program's autostart, as "reg add ... /reg:32" writes it: "list
// startup" names its view, the Startup page's removal takes it from that view
// alone after its backup, and "backups restore" puts it back there.
TEST_F(ConsoleProcessTest, AStartupValueOfThe32BitViewIsListedRemovedAndRestoredInItsView) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  Win32Platform win32;
  Platform system = win32.Get();
  const std::string add = std::string("C:\\windows\\system32\\reg.exe add HKLM\\") + kRun +
                          " /v TwLegacy /d C:\\Tw\\legacy.exe /f /reg:32";
  ASSERT_EQ(RunAndWait(system.shell, add, ShowMode::Hide), 0);
  const auto value = [&](RegView view) -> std::optional<std::string> {
    OpenedKey key = registry->OpenKey(RegRoot::LocalMachine, kRun, RegAccess::Read, view);
    if (!key || !key->ValueExists("TwLegacy")) return std::nullopt;
    return key->ReadString("TwLegacy");
  };
  ASSERT_EQ(value(RegView::Bits32), "C:\\Tw\\legacy.exe");
  ASSERT_EQ(value(RegView::Bits64), std::nullopt);

  const std::string where = std::string("HKEY_LOCAL_MACHINE\\") + kRun + "\\ (32-bit view)";
  const CmdResult listed = RunCmd(folder, "list startup");
  EXPECT_EQ(listed.code, 0u) << listed.err;
  bool shown = false;
  for (const std::string& line : Lines(listed.out))
    shown = shown || (line.starts_with("TwLegacy\t") && line.find("\t" + where + "\t") != std::string::npos);
  EXPECT_TRUE(shown) << listed.out;

  // The page's removal, over the program folder's backups.
  IniFile ini{system.profiles, folder.Path() + "Common.ini"};
  TBackups backups{system.registry, system.files, system.profiles, folder.Path()};
  TQuarantine quarantine{system.files, ini, folder.Path()};
  test::ScriptedPrompter prompter;
  TStartupManager startup{system, backups, quarantine, ini, folder.Path(), signatures.ProcessDb, prompter};
  startup.Refresh1Click();
  size_t row = startup.StartupList.size();
  for (size_t i = 0; i < startup.StartupList.size(); ++i)
    if (startup.StartupList[i].ItemName == "TwLegacy") row = i;
  ASSERT_LT(row, startup.StartupList.size());
  EXPECT_EQ(startup.StartupList[row].Location, where);
  prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(startup.RemoveItem(row));
  EXPECT_EQ(prompter.boxes.size(), 1u);  // the question alone
  EXPECT_EQ(value(RegView::Bits32), std::nullopt);

  const CmdResult list = RunCmd(folder, "backups list");
  EXPECT_EQ(list.code, 0u) << list.err;
  const std::vector<std::string> lines = Lines(list.out);
  ASSERT_FALSE(lines.empty());
  const std::string id = lines.back().substr(0, lines.back().find('\t'));
  EXPECT_NE(lines.back().find(std::string("HKEY_LOCAL_MACHINE\\") + kRun + " (32-bit view), value \"TwLegacy\""),
            std::string::npos)
      << lines.back();
  const CmdResult restore = RunCmd(folder, "backups restore " + id);
  EXPECT_EQ(restore.code, 0u) << restore.err;
  EXPECT_EQ(value(RegView::Bits32), "C:\\Tw\\legacy.exe");
  EXPECT_EQ(value(RegView::Bits64), std::nullopt);
  registry->OpenKey(RegRoot::LocalMachine, kRun, RegAccess::Change, RegView::Bits32)->DeleteValue("TwLegacy");
}

// Run values naming the test's signed programs: "list startup --json" prints
// each one's verified state in its Signer column, and --hide-microsoft keeps
// them all, none being Microsoft's.
TEST_F(ConsoleProcessTest, ListStartupShowsWhoSignedEachProgram) {
  ASSERT_TRUE(test::InstallTestRoot());
  const test::TSignedFiles files = test::SignedFiles();
  constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const struct {
    const char* name;
    std::string file;
    std::string signer;
  } cases[] = {
      {"TwSigned", files.signedFile, std::string("Signed: ") + test::kTestSigner},
      {"TwTampered", files.tampered, "Signature invalid"},
      {"TwStranger", files.unknownRoot, "Signature invalid"},
      {"TwUnsigned", files.unsigned_, "Not signed"},
      {"TwGone", files.missing, "File missing"},
  };
  OpenedKey run = registry->CreateKey(RegRoot::CurrentUser, kRun);
  ASSERT_TRUE(run);
  for (const auto& c : cases) run->WriteString(c.name, "\"" + c.file + "\" /tray");
  struct Cleanup {
    RegistryKey& key;
    ~Cleanup() {
      for (const char* name : {"TwSigned", "TwTampered", "TwStranger", "TwUnsigned", "TwGone"}) key.DeleteValue(name);
    }
  } cleanup{*run};

  ProgramFolder folder(true, "TidewallCmd.exe");
  for (const char* options : {"", " --hide-microsoft"}) {
    SCOPED_TRACE(options);
    const CmdResult json = RunCmd(folder, std::string("list startup --json") + options);
    ASSERT_EQ(json.code, 0u) << json.err;
    const Json listed = Json::parse(json.out);
    EXPECT_EQ(listed["columns"], (Json{"Item Name", "Value", "Registry Key", "Analysis", "Signer"}));
    for (const auto& c : cases) {
      const auto row = std::find_if(listed["rows"].begin(), listed["rows"].end(),
                                    [&](const Json& r) { return r["Item Name"] == c.name; });
      ASSERT_NE(row, listed["rows"].end()) << c.name << "\n" << json.out;
      EXPECT_EQ((*row)["Signer"], c.signer) << c.name;
    }
  }
}

// A debugger set for a program: "list startup" shows it once, named after
// the program (Wine shows both views one key for the image files' options,
// and the page lists an entry both views hold alike once), the page's
// removal takes it after its backup, and "backups restore" puts it back.
TEST_F(ConsoleProcessTest, AnImageFileDebuggerIsListedRemovedAndRestored) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string key =
      "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\twdemo.exe";
  const auto debugger = [&]() -> std::optional<std::string> {
    OpenedKey opened = registry->OpenKey(RegRoot::LocalMachine, key, RegAccess::Read);
    if (!opened || !opened->ValueExists("Debugger")) return std::nullopt;
    return opened->ReadString("Debugger");
  };
  {
    OpenedKey created = registry->CreateKey(RegRoot::LocalMachine, key);
    ASSERT_TRUE(created);
    created->WriteString("Debugger", "C:\\Tw\\dbg.exe");
  }

  const CmdResult listed = RunCmd(folder, "list startup");
  EXPECT_EQ(listed.code, 0u) << listed.err;
  int shown = 0;
  for (const std::string& line : Lines(listed.out))
    if (line.starts_with("twdemo.exe\t")) {
      ++shown;
      EXPECT_EQ(line.find("\tC:\\Tw\\dbg.exe\tHKEY_LOCAL_MACHINE\\" + key + "\\\t"), 10u) << line;
    }
  EXPECT_EQ(shown, 1) << listed.out;

  Win32Platform win32;
  Platform system = win32.Get();
  IniFile ini{system.profiles, folder.Path() + "Common.ini"};
  TBackups backups{system.registry, system.files, system.profiles, folder.Path()};
  TQuarantine quarantine{system.files, ini, folder.Path()};
  test::ScriptedPrompter prompter;
  TStartupManager startup{system, backups, quarantine, ini, folder.Path(), signatures.ProcessDb, prompter};
  startup.Refresh1Click();
  size_t row = startup.StartupList.size();
  for (size_t i = 0; i < startup.StartupList.size(); ++i)
    if (startup.StartupList[i].ItemName == "twdemo.exe") row = i;
  ASSERT_LT(row, startup.StartupList.size());
  prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(startup.RemoveItem(row));
  EXPECT_EQ(prompter.boxes.size(), 1u);  // the question alone
  EXPECT_EQ(debugger(), std::nullopt);

  const CmdResult list = RunCmd(folder, "backups list");
  const std::vector<std::string> lines = Lines(list.out);
  ASSERT_FALSE(lines.empty()) << list.err;
  EXPECT_NE(lines.back().find("HKEY_LOCAL_MACHINE\\" + key + ", value \"Debugger\""), std::string::npos)
      << lines.back();
  const CmdResult restore = RunCmd(folder, "backups restore " + lines.back().substr(0, lines.back().find('\t')));
  EXPECT_EQ(restore.code, 0u) << restore.err;
  EXPECT_EQ(debugger(), "C:\\Tw\\dbg.exe");
  registry->DeleteKey(RegRoot::LocalMachine, key);
}

// A service of the shared host is listed with the DLL its key names.
TEST_F(ConsoleProcessTest, ASharedHostsServiceIsListedWithItsDll) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string name = "TwHosted" + std::to_string(GetCurrentProcessId());
  const std::string dll = folder.Path() + "twhosted.dll";
  PutFile(dll, "MZ");
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE service = CreateServiceA(manager, name.c_str(), "Tidewall Hosted", SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_SHARE_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                     "%SystemRoot%\\system32\\svchost.exe -k twtest", nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  {
    OpenedKey parameters =
        registry->CreateKey(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\" + name + "\\Parameters");
    ASSERT_TRUE(parameters);
    parameters->WriteString("ServiceDll", dll, RegType::ExpandString);
  }
  const CmdResult listed = RunCmd(folder, "list services");
  DeleteService(service);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  EXPECT_EQ(listed.code, 0u) << listed.err;
  const std::vector<std::string> lines = Lines(listed.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Display Name\tDescription\tState\tStartup\tPath\tAnalyze\tSigner");
  const auto row = std::find_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.rfind(name + "\t", 0) == 0; });
  ASSERT_NE(row, lines.end()) << listed.out;
  EXPECT_NE(row->find("\\SYSTEM32\\SVCHOST.EXE -K TWTEST -> " + AsciiUpper(dll) + "\tDistrustful File"),
            std::string::npos)
      << *row;
}

// A service whose program names Microsoft as its maker under a signature
// that does not verify is a hijack row: the console's hijack scan verifies
// the services' files before it judges them.
TEST_F(ConsoleProcessTest, ListHijackFlagsAServiceClaimingMicrosoftUnderABadSignature) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string name = "TwClaims" + std::to_string(GetCurrentProcessId());
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE service = CreateServiceA(manager, name.c_str(), "Tidewall Claims", SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                     ("\"" + test::SignedFiles().claimsMicrosoft + "\"").c_str(), nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  const CmdResult listed = RunCmd(folder, "list hijack");
  DeleteService(service);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  EXPECT_EQ(listed.code, 0u) << listed.err;
  const std::vector<std::string> lines = Lines(listed.out);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(name + "\tSystem Service\t", 0) == 0; }),
            lines.end())
      << listed.out;
}

// An image file's Debugger naming a program the process table lists is a
// quick scan's finding; "--remove" deletes that value alone after its
// backup, which brings it back.
TEST_F(ConsoleProcessTest, AQuickScanFindsAnImageFileDebuggerNamingAListedProgram) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string key =
      "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\twscan.exe";
  const std::string threat = ThreatName(signatures);
  ASSERT_FALSE(threat.empty());
  const std::string debugger = "C:\\Tw\\" + threat;
  const auto value = [&]() -> std::optional<std::string> {
    OpenedKey opened = registry->OpenKey(RegRoot::LocalMachine, key, RegAccess::Read);
    if (!opened || !opened->ValueExists("Debugger")) return std::nullopt;
    return opened->ReadString("Debugger");
  };
  {
    OpenedKey created = registry->CreateKey(RegRoot::LocalMachine, key);
    ASSERT_TRUE(created);
    created->WriteString("Debugger", debugger);
    created->WriteString("Other", "kept");
  }

  const CmdResult scan = RunCmd(folder, "scan quick");
  EXPECT_EQ(scan.code, 1u) << scan.err;
  const std::string entry = "HKEY_LOCAL_MACHINE\\" + key + "\\Debugger";
  const std::vector<std::string> lines = Lines(scan.out);
  const auto row = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with("Startup Entry\t") && line.ends_with("\t" + entry);
  });
  ASSERT_NE(row, lines.end()) << scan.out;
  EXPECT_NE(row->find("\tHigh\t"), std::string::npos) << *row;
  EXPECT_NE(row->find(ClassifyName(threat, signatures.ProcessDb)), std::string::npos) << *row;

  const CmdResult removal = RunCmd(folder, "scan quick --remove");
  EXPECT_EQ(removal.code, 1u) << removal.err;
  EXPECT_EQ(value(), std::nullopt);
  EXPECT_EQ(registry->OpenKey(RegRoot::LocalMachine, key, RegAccess::Read)->ReadString("Other"), "kept");
  const std::vector<std::string> backups = Lines(RunCmd(folder, "backups list").out);
  ASSERT_FALSE(backups.empty());
  EXPECT_NE(backups.back().find(", value \"Debugger\""), std::string::npos) << backups.back();
  const CmdResult restore = RunCmd(folder, "backups restore " + backups.back().substr(0, backups.back().find('\t')));
  EXPECT_EQ(restore.code, 0u) << restore.err;
  EXPECT_EQ(value(), debugger);
  registry->DeleteKey(RegRoot::LocalMachine, key);
}

// A finding under HKEY_USERS\.DEFAULT (where the registry stage looks) is
// either gone after "--remove" or reported and the run ends with 2; it is
// never counted while it stays. Wine runs as root, so here it goes, after its
// backup, and comes back from it.
TEST_F(ConsoleProcessTest, AKeyOfTheDefaultUserIsRemovedOrReportedNeverCountedWhileItStays) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string key = ".DEFAULT\\Software\\" + KeyOf(signatures.HijackDb.front());
  ASSERT_TRUE(registry->CreateKey(RegRoot::Users, key));
  registry->CreateKey(RegRoot::Users, key)->WriteString("v", "1");
  const CmdResult removal = RunCmd(folder, "scan quick --remove");
  const bool stays = registry->KeyExists(RegRoot::Users, key);
  if (stays) {
    EXPECT_EQ(removal.code, 2u) << removal.out << removal.err;
    EXPECT_NE(removal.err.find("HKEY_USERS\\.default\\software\\"), std::string::npos) << removal.err;
  } else {
    EXPECT_EQ(removal.code, 1u) << removal.err;
    const CmdResult list = RunCmd(folder, "backups list");
    const std::vector<std::string> lines = Lines(list.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(AsciiLower(lines.back()).find(AsciiLower("HKEY_USERS\\" + key)), std::string::npos) << lines.back();
    const CmdResult restore = RunCmd(folder, "backups restore " + lines.back().substr(0, lines.back().find('\t')));
    EXPECT_EQ(restore.code, 0u) << restore.err;
    EXPECT_EQ(registry->OpenKey(RegRoot::Users, key, RegAccess::Read)->ReadString("v"), "1");
  }
  registry->DeleteKey(RegRoot::Users, key);
}

// Spyware that names a value of its key with a line break (or a NUL) once
// made the key's backup, and so its removal, impossible. The scan removes it
// all the same and the backup, in the program's own form, puts back every
// name whole.
TEST_F(ConsoleProcessTest, AKeyWithNamesAnExportFileCannotHoldIsRemovedAndRestoredWhole) {
  using namespace std::string_literals;
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string hijackLine = signatures.HijackDb.front();
  const std::string key = "Software\\" + KeyOf(hijackLine);
  {
    auto planted = registry->CreateKey(RegRoot::CurrentUser, key);
    ASSERT_TRUE(planted);
    planted->WriteValue("Run\nHidden", {RegType::String, "C:\\spy.exe\0"s});
    planted->WriteValue("cr\r\nlf", {RegType::DWord, "\x01\x00\x00\x00"s});
    planted->WriteValue("Run\0Hidden"s, {RegType::ExpandString, "%TEMP%\\spy.dll\0"s});
    planted->WriteValue("plain", {RegType::String, "text\0"s});
    registry->CreateKey(RegRoot::CurrentUser, key + "\\Sub\nkey\\x"s + '\0' + "y")->WriteInteger("n\n", 7);
  }
  const std::string before = TreeText(*registry, RegRoot::CurrentUser, key, RegFileForm::Own);

  const CmdResult removal = RunCmd(folder, "scan quick --remove");
  EXPECT_EQ(removal.code, 1u) << removal.err;
  EXPECT_EQ(removal.out.find("not deleted"), std::string::npos) << removal.out;
  ASSERT_FALSE(registry->KeyExists(RegRoot::CurrentUser, key)) << removal.out << removal.err;

  const CmdResult list = RunCmd(folder, "backups list --csv");
  EXPECT_EQ(list.code, 0u) << list.err;
  const auto lines = Lines(list.out);
  ASSERT_EQ(lines.size(), 2u) << list.out;
  const std::string id = lines[1].substr(0, lines[1].find(','));
  const std::string file = folder.Path() + "Bak\\" + id;
  EXPECT_EQ(FileBytes(file + ".reg"), "<missing>");
  EXPECT_EQ(FileBytes(file + ".twreg").substr(0, 2), "\xFF\xFE");

  const CmdResult restore = RunCmd(folder, "backups restore " + id);
  EXPECT_EQ(restore.code, 0u) << restore.err;
  EXPECT_EQ(TreeText(*registry, RegRoot::CurrentUser, key, RegFileForm::Own), before);
  auto back = registry->OpenKey(RegRoot::CurrentUser, key, RegAccess::Read);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ReadString("Run\nHidden"), "C:\\spy.exe");
  EXPECT_EQ(back->ReadString("Run\0Hidden"s), "%TEMP%\\spy.dll");
  registry->DeleteKey(RegRoot::CurrentUser, key);

  // A page's rows show such names escaped, each on its one line, and the
  // entries after them too.
  const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::vector<std::string> names = {"Tw\nSpy", "Tw\0Spy"s, "Tw~after"};
  auto runKey = registry->CreateKey(RegRoot::CurrentUser, run);
  for (const std::string& name : names) runKey->WriteString(name, "C:\\tw-spy.exe");
  const CmdResult startup = RunCmd(folder, "list startup");
  EXPECT_EQ(startup.code, 0u) << startup.err;
  for (const char* shown : {"Tw\\nSpy\tC:\\tw-spy.exe", "Tw\\0Spy\tC:\\tw-spy.exe", "Tw~after\t"})
    EXPECT_NE(startup.out.find(std::string("\n") + shown), std::string::npos) << shown << "\n" << startup.out;
  for (const std::string& name : names) runKey->DeleteValue(name);
}

// A TCP socket of ours listening on 127.0.0.1 is a row of "list ports" (under
// Wine from the IP Helper table: Wine's SNMP agent has no TCP table).
TEST_F(ConsoleProcessTest, ListsPortsWithOurListeningSocket) {
  WSADATA data{};
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const servent* service = getservbyport(address.sin_port, "tcp");
  const std::string port = service ? service->s_name : std::to_string(ntohs(address.sin_port));

  ProgramFolder folder(true, "TidewallCmd.exe");
  const CmdResult json = RunCmd(folder, "list ports --json");
  closesocket(listener);
  WSACleanup();
  EXPECT_EQ(json.code, 0u) << json.err;
  const Json listed = Json::parse(json.out);
  EXPECT_EQ(listed["columns"], (Json{"Description", "Protocol", "Port", "Remote Address", "Remote Port", "State",
                                     "Owning Process"}));
  const auto& rows = listed["rows"];
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Json& row) {
    return row["Protocol"] == "TCP" && row["Port"] == port && row["State"] == "LISTENING" &&
           row["Remote Address"] == "0.0.0.0: 0";
  })) << json.out;
}

// "list processes" prints the Process Manager page's rows, a process that
// refuses to be opened among them: by its snapshot name, its size telling why
// nothing else is known of it.
TEST_F(ConsoleProcessTest, ListsAProcessThatRefusesToBeOpened) {
  const test::ShutOutProcess shutOut(testing::TestProgramFolder() + "tw_testhelper.exe");
  ASSERT_NE(shutOut.Id(), 0u);
  ProgramFolder folder(true, "TidewallCmd.exe");
  const CmdResult json = RunCmd(folder, "list processes --json");
  EXPECT_EQ(json.code, 0u) << json.err;
  const Json listed = Json::parse(json.out);
  EXPECT_EQ(listed["columns"], (Json{"Process Name", "Process ID", "Size", "Analysis", "Signer"}));
  const auto& rows = listed["rows"];
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Json& row) {
    return row["Process ID"] == std::to_string(shutOut.Id()) &&
           AsciiEqualsNoCase(row["Process Name"].get<std::string>(), "tw_testhelper.exe") &&
           row["Size"] == "Access denied";
  })) << json.out;
}

// A page's CSV read back from the program's output holds each field as the
// page has it, a line break inside a name included, and a cell a
// spreadsheet would run as a formula begins with "'".
TEST_F(ConsoleProcessTest, ListsAsCsvThatReadsBackAsWritten) {
  const std::string key = std::string(kUninstallKey) + "\\TwCsvRoundTrip";
  struct Entry {
    Registry& registry;
    std::string key;
    ~Entry() { registry.DeleteKey(RegRoot::LocalMachine, key); }
  } entry{*registry, key};
  {
    auto planted = registry->CreateKey(RegRoot::LocalMachine, key);
    ASSERT_TRUE(planted);
    planted->WriteString("DisplayName", "Tw Two\nLines, \"quoted\"");
    planted->WriteString("Publisher", "=HYPERLINK(\"http://example.invalid/\",\"Update\")");
    planted->WriteString("DisplayVersion", "-1+1");
    planted->WriteString("UninstallString", "C:\\tw-csv\\uninstall.exe");
  }
  ProgramFolder folder(true, "TidewallCmd.exe");
  const CmdResult csv = RunCmd(folder, "list software --csv");
  ASSERT_EQ(csv.code, 0u) << csv.err;
  const auto records = test::ReadCsv(csv.out);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0][0], kSoftwareColumn);
  const auto row = std::find_if(records.begin(), records.end(),
                                [](const auto& record) { return record[0].rfind("Tw Two", 0) == 0; });
  ASSERT_NE(row, records.end()) << csv.out;
  ASSERT_GE(row->size(), 3u);
  EXPECT_EQ((*row)[0], "Tw Two\nLines, \"quoted\"");
  EXPECT_EQ((*row)[1], "'=HYPERLINK(\"http://example.invalid/\",\"Update\")");
  EXPECT_EQ((*row)[2], "'-1+1");
}

// A Chromium-family profile written here, with a home page on a site the
// shipped table lists and a start page set by the user's policy, as
// "list browser-start --json" prints it.
TEST_F(ConsoleProcessTest, ListsTheBrowserStartPagesAsJson) {
  const std::string site = LoneSite(signatures);
  ASSERT_FALSE(site.empty());
  char local[MAX_PATH] = {};
  SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local);
  const std::string brave = std::string(local) + "\\BraveSoftware";
  const std::string profile = brave + "\\Brave-Browser\\User Data\\Default";
  SHCreateDirectoryExA(nullptr, profile.c_str(), nullptr);
  PutFile(profile + "\\Preferences", R"({"homepage":"http://)" + site + R"(/start"})");
  constexpr char kPolicy[] = "Software\\Policies\\BraveSoftware\\Brave";
  struct Cleanup {
    Registry& registry;
    std::string folder;
    ~Cleanup() {
      registry.DeleteKey(RegRoot::CurrentUser, "Software\\Policies\\BraveSoftware");
      std::string from = folder + std::string(1, '\0');
      SHFILEOPSTRUCTA operation{};
      operation.wFunc = FO_DELETE;
      operation.pFrom = from.c_str();
      operation.fFlags = FOF_NO_UI;
      SHFileOperationA(&operation);
    }
  } cleanup{*registry, brave};
  registry->CreateKey(RegRoot::CurrentUser, kPolicy)->WriteString("HomepageLocation", "https://corp.example/");

  ProgramFolder folder(true, "TidewallCmd.exe");
  const CmdResult json = RunCmd(folder, "list browser-start --json");
  ASSERT_EQ(json.code, 0u) << json.err;
  const Json listed = Json::parse(json.out);
  EXPECT_EQ(listed["page"], "browser-start");
  EXPECT_EQ(listed["columns"], (Json{"Browser", "Profile", "Setting", "Value", "Source", "Analysis"}));
  std::string name = KeyOf(site);
  for (const std::string& line : signatures.SiteDb)
    if (KeyOf(line) == site) name = line.substr(line.find('=') + 1);
  EXPECT_EQ(listed["rows"], (Json{{{"Browser", "Brave"}, {"Profile", "Default"}, {"Setting", "Home page"},
                                   {"Value", "http://" + site + "/start"}, {"Source", "Your settings"},
                                   {"Analysis", "Listed site: " + name}},
                                  {{"Browser", "Brave"}, {"Profile", "All profiles"}, {"Setting", "Home page"},
                                   {"Value", "https://corp.example/"}, {"Source", "Policy"},
                                   {"Analysis", "Set by a policy"}}}))
      << json.out;
}

// A hosts line of the machine's file that sends a listed site elsewhere is a
// row of "list hijack"; a line that blocks another is none.
TEST_F(ConsoleProcessTest, ListHijackShowsAHostsLineSendingAListedSiteElsewhere) {
  const std::string site = LoneSite(signatures);
  ASSERT_FALSE(site.empty());
  std::string name;
  for (const std::string& line : signatures.SiteDb)
    if (KeyOf(line) == site) name = ValueOf(line);
  const std::unique_ptr<SystemInfo> system = CreateWin32SystemInfo();
  const std::unique_ptr<FileSystem> files = CreateWin32FileSystem();
  const std::string hosts = HostsFilePath(*registry, *system);
  const std::optional<uint64_t> size = files->FileSize(hosts);
  const std::string original = size ? files->ReadBytes(hosts, kHostsFileLimit) : std::string();
  SHCreateDirectoryExA(nullptr, hosts.substr(0, hosts.rfind('\\')).c_str(), nullptr);
  files->WriteBytes(hosts, "127.0.0.1 localhost\r\n6.6.6.6 www." + site + "\r\n0.0.0.0 ads." + site + "\r\n");

  ProgramFolder folder(true, "TidewallCmd.exe");
  const CmdResult listed = RunCmd(folder, "list hijack");
  EXPECT_EQ(listed.code, 0u) << listed.err;
  const std::vector<std::string> lines = Lines(listed.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Item Name\tDescription\tIndex");
  const std::string row = hosts + " line 2: 6.6.6.6 www." + site + " (Listed site: " + name + ")\tHosts File Redirect\t0";
  EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end()) << listed.out;
  EXPECT_EQ(listed.out.find("ads." + site), std::string::npos) << listed.out;

  if (size)
    files->WriteBytes(hosts, original);
  else
    files->RemoveFile(hosts);
}

// The Website Immunizer over the shipped tables, as a program: its list
// holds the harmful hosts, and applying it puts each in the user's
// Restricted Sites zone.
TEST_F(ConsoleProcessTest, ImmunizesTheShippedHarmfulWebsites) {
  const char* domain =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\flexytalk.net";
  // The host's zone, as an earlier run may have left it, goes before and after.
  struct Zone {
    const char* key;
    void Clear() const { RegDeleteTreeA(HKEY_CURRENT_USER, key); }
    ~Zone() { Clear(); }
  } zone{domain};
  zone.Clear();
  ProgramFolder folder(true, "TidewallCmd.exe");
  const CmdResult before = RunCmd(folder, "list immunizer --csv");
  ASSERT_EQ(before.code, 0u) << before.err;
  if (before.out.find(",flexytalk.net\r\n") == std::string::npos)
    GTEST_SKIP() << "this Ref.dbd was built without the badware list";
  EXPECT_NE(before.out.find("Website Immunizer,Unimmunized,flexytalk.net\r\n"), std::string::npos);

  const CmdResult applied = RunCmd(folder, "immunize websites");
  EXPECT_EQ(applied.code, 0u) << applied.err;
  DWORD number = 0, size = sizeof number;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, domain, "*", RRF_RT_REG_DWORD, nullptr, &number, &size), ERROR_SUCCESS);
  EXPECT_EQ(number, 4u);
  const CmdResult after = RunCmd(folder, "list immunizer --csv");
  EXPECT_NE(after.out.find("Website Immunizer,Immunized,flexytalk.net\r\n"), std::string::npos);

  // Taking them all back deletes every value it wrote: one backup, which
  // puts every one of them back.
  const CmdResult none = RunCmd(folder, "immunize websites --none");
  EXPECT_EQ(none.code, 0u) << none.err;
  EXPECT_NE(RegGetValueA(HKEY_CURRENT_USER, domain, "*", RRF_RT_REG_DWORD, nullptr, &number, &size), ERROR_SUCCESS);
  const CmdResult list = RunCmd(folder, "backups list");
  const std::vector<std::string> lines = SplitLines(list.out);
  ASSERT_EQ(lines.size(), 2u) << list.out;  // the header and the one backup
  const std::string id = lines[1].substr(0, lines[1].find('\t'));
  EXPECT_NE(lines[1].find("\tWebsite Immunizer\tApply Settings\t"), std::string::npos) << lines[1];
  const CmdResult restored = RunCmd(folder, "backups restore " + id);
  EXPECT_EQ(restored.code, 0u) << restored.err;
  size = sizeof number;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, domain, "*", RRF_RT_REG_DWORD, nullptr, &number, &size), ERROR_SUCCESS);
  EXPECT_EQ(number, 4u);
}

TEST_F(ConsoleProcessTest, ErrorsExitTwoWithALineThatSaysWhatToDo) {
  {
    // A damaged archive: the reader's own message.
    ProgramFolder folder(true, "TidewallCmd.exe");
    std::string archive = FileBytes(folder.Path() + "Ref.dbd");
    archive[archive.size() / 2] ^= 0x5A;
    PutFile(folder.Path() + "Ref.dbd", archive);
    const CmdResult scan = RunCmd(folder, "scan");
    EXPECT_EQ(scan.code, 2u);
    EXPECT_EQ(scan.out, "");
    EXPECT_EQ(scan.err,
              "TidewallCmd: Ref.dbd: The archive file appears to be corrupted, please reinstall the program.\r\n");
    // The quarantine stays reachable.
    const CmdResult list = RunCmd(folder, "list quarantine");
    EXPECT_EQ(list.code, 0u);
    EXPECT_EQ(list.out, "FileName\tDescription\tSize\tOriginal Path\n");
  }
  {
    ProgramFolder folder(false, "TidewallCmd.exe");
    const CmdResult scan = RunCmd(folder, "scan");
    EXPECT_EQ(scan.code, 2u);
    EXPECT_EQ(scan.err, "TidewallCmd: Ref.dbd: Archive file missed, please reinstall the program.\r\n");

    const CmdResult unknown = RunCmd(folder, "scna");
    EXPECT_EQ(unknown.code, 2u);
    const std::vector<std::string> lines = Lines(unknown.err);
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "TidewallCmd: unknown command \"scna\".");
    EXPECT_EQ(lines[2], "Usage: TidewallCmd COMMAND");

    const CmdResult report = RunCmd(folder, "scan --report");
    EXPECT_EQ(report.code, 2u);
    EXPECT_EQ(report.err, "TidewallCmd: --report needs a FILE: TidewallCmd scan --report FILE.\r\n");
  }
}

// The event message of `id` in a program file's message table, as Event
// Viewer puts the entry's two strings into it.
std::string EventText(const std::string& exe, DWORD id, const std::wstring& summary, const std::wstring& details) {
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return "<no module>";
  const DWORD_PTR strings[] = {reinterpret_cast<DWORD_PTR>(summary.c_str()),
                               reinterpret_cast<DWORD_PTR>(details.c_str())};
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY | FORMAT_MESSAGE_ALLOCATE_BUFFER, module, id, 0,
      reinterpret_cast<wchar_t*>(&text), 0, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(strings)));
  std::string narrow = length ? std::string(text, text + length) : "<no message " + std::to_string(id) + ">";
  LocalFree(text);
  FreeLibrary(module);
  return narrow;
}

// Wine keeps no event log; what reaches its ReportEventW is read back from
// the trace of that stub (tests/support/CapturedEvents_win.h). Every run
// under Wine is elevated, so the first one registers the source.
TEST_F(ConsoleProcessTest, AScanLeavesItsEventLogEntryWhoseTextBothProgramsCarry) {
  ProgramFolder folder(true, "TidewallCmd.exe");
  const std::string data = test::ScratchFolder();
  const std::string fileName = ThreatName(signatures);
  ASSERT_FALSE(fileName.empty());
  PutFile(data + fileName, "planted file");
  const std::string shown = data.substr(0, data.size() - 1);
  const auto before = test::CapturedEvents();
  ASSERT_TRUE(before) << "this run gathers no event log traces (scripts/wine-run, TIDEWALL_WINE_EVENTLOG)";

  const CmdResult scan = RunCmd(folder, "scan custom \"" + shown + "\" --quiet");
  EXPECT_EQ(scan.code, 1u) << scan.err;
  EXPECT_EQ(scan.out + scan.err, "");
  const std::vector<TRecordedEvent> entries = test::CapturedEventsAfter(before->size(), 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].eventId, static_cast<uint32_t>(kScanEvent));
  EXPECT_EQ(entries[0].level, EventLevel::Warning);
  ASSERT_EQ(entries[0].strings.size(), 2u);
  EXPECT_EQ(entries[0].strings[0], "TidewallCmd's custom scan of " + shown + " found 1 item.");
  EXPECT_EQ(entries[0].strings[1].rfind("File Infection (High): ", 0), 0u) << entries[0].strings[1];
  EXPECT_TRUE(entries[0].strings[1].ends_with(", " + data + fileName)) << entries[0].strings[1];

  auto key = registry->OpenKey(RegRoot::LocalMachine, kEventSourceKey, RegAccess::Read);
  ASSERT_TRUE(key) << "the elevated run did not register the source";
  EXPECT_EQ(key->ReadString("EventMessageFile"), folder.Exe());
  EXPECT_EQ(key->ReadInteger("TypesSupported"), 7u);

  // --no-eventlog: the scan leaves nothing.
  const size_t counted = test::CapturedEvents()->size();
  EXPECT_EQ(RunCmd(folder, "scan custom \"" + shown + "\" --no-eventlog").code, 1u);
  EXPECT_EQ(RunCmd(folder, "quarantine restore nothing.exe").code, 2u);
  const std::vector<TRecordedEvent> later = test::CapturedEventsAfter(counted, 1);
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].eventId, static_cast<uint32_t>(kQuarantineRestoreEvent));
  EXPECT_EQ(later[0].level, EventLevel::Error);

  // The message table of each kind, in both programs.
  const struct {
    DWORD id;
    const char* heading;
  } kinds[] = {{kScanEvent, "Spyware scan"},
               {kRemovalEvent, "Removal of the scan's findings"},
               {kQuarantineRestoreEvent, "Quarantined file restored"},
               {kQuarantineDeleteEvent, "Quarantined file deleted"},
               {kImmunizeEvent, "Immunizer change"},
               {kBackupRestoreEvent, "Registry backup restored"}};
  for (const std::string& exe : {folder.Exe(), testing::TestProgramFolder() + "Tidewall.exe"})
    for (const auto& kind : kinds) {
      SCOPED_TRACE(exe + " " + kind.heading);
      EXPECT_EQ(EventText(exe, kind.id, L"Summary.", L"a\r\nb"), std::string(kind.heading) + "\r\nSummary.\r\na\r\nb");
    }
  EXPECT_EQ(EventText(folder.Exe(), 7, L"", L""), "<no message 7>");

  // The command takes it away and puts it back.
  CmdResult source = RunCmd(folder, "eventlog unregister");
  EXPECT_EQ(source.code, 0u) << source.err;
  EXPECT_FALSE(registry->KeyExists(RegRoot::LocalMachine, kEventSourceKey));
  source = RunCmd(folder, "eventlog register");
  EXPECT_EQ(source.code, 0u) << source.err;
  EXPECT_EQ(source.out, "Registered the event source \"Tidewall\" of the Application log with the messages of " +
                            folder.Exe() + ".\n");
  EXPECT_TRUE(registry->KeyExists(RegRoot::LocalMachine, kEventSourceKey));
}

}  // namespace
}  // namespace tw
