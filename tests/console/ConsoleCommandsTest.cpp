// TidewallCmd's commands over the memory system: what each prints, where,
// with which exit status, and what it changes.
#include "console/ConsoleCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "console/CommandLine.h"
#include "platform/TaskDefinition.h"
#include "signatures/ZLIBArchive.h"
#include "tests/console/JsonOutputs.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

using Args = std::vector<std::string>;

constexpr char kHijackId[] = "{7E1D2C3B-5A49-4F6E-9D8C-0B1A2F3E4D5C}";
constexpr char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kCookie[] = "C:\\Cookies\\user@ads.example[1].txt";
constexpr char kCorrupted[] = "The archive file appears to be corrupted, please reinstall the program.";
constexpr char kNow[] = "12/13/2026 7:04:05 PM";

// Pages with canned rows; the real ones come from the page table.
class CannedPages final : public TPageLister {
 public:
  std::vector<std::string> ListNames() const override { return {"ignore", "quarantine"}; }
  std::optional<TPageText> ListPage(const std::string& name) override {
    if (name != "quarantine") return TPageText{{"Infection", "Description"}, {}};
    return TPageText{{"FileName", "Original Path"}, {{"a,b.exe", "C:\\x\\"}}};
  }
};

class ConsoleCommandsTest : public ::testing::Test {
 protected:
  ConsoleCommandsTest() {
    system.platform.files.CreateFolder("C:\\Program Files");
    system.platform.files.CreateFolder(kAppPath);
    signatures.ProcessDb = {"evilspy.exe=#Evil Spy", "fine.exe=@Fine Tool"};
    signatures.HijackDb = {std::string(kHijackId) + "=Hijack Bar"};
    signatures.SiteDb = {"ads.example=Ads Network"};
    console.now = [] { return std::string(kNow); };
    console.loadSignatures = [this](TAppContext& loaded) {
      if (archiveDamaged) throw EZLBArchiveError(kCorrupted);
      loaded.Signatures = signatures;
      loaded.MainDb = {"Date=2026-12-13", "Count=3"};
      loaded.IndexSignatures();
    };
  }

  int Run(const Args& args) {
    out.str("");
    err.str("");
    const int status = RunTidewallCmd(args, console);
    if (std::find(args.begin(), args.end(), "--json") != args.end()) test::KeepJsonOutput(out.str());
    return status;
  }
  MemoryFileSystem& Files() { return system.platform.files; }
  MemoryRegistry& Registry() { return system.platform.registry; }
  void PlantQuickTraces() {
    Registry().CreateKey(RegRoot::CurrentUser, std::string("Software\\") + kHijackId);
    Registry().CreateKey(RegRoot::CurrentUser, kShellFolders)->WriteString("Cookies", "C:\\Cookies");
    Files().PutFile(kCookie, "id\n42\nwww.ads.example/\n1536\n*\n");
  }
  bool HijackKeyExists() { return Registry().KeyExists(RegRoot::CurrentUser, std::string("Software\\") + kHijackId); }
  std::string Quarantined(const std::string& name) {
    return Files().FileBytes(std::string(kAppPath) + "Quarantine\\" + name).value_or("<missing>");
  }

  static constexpr const char* kAppPath = test::TTestSystem::kAppPath;
  test::TTestSystem system;
  std::ostringstream out, err;
  TConsolePrompter prompter{out, err};
  TAppContext context{system.Get(), prompter, DefaultLinkSettings(), kAppPath};
  THandOver handOver;
  CannedPages pages;
  TConsole console{context, prompter, handOver, pages, out, err, {}};
  SignatureSet signatures;
  bool archiveDamaged = false;
};

TEST_F(ConsoleCommandsTest, QuickScanPrintsAFindingPerLineAndExitsOne) {
  EXPECT_EQ(Run({"scan"}), kExitClean);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");

  PlantQuickTraces();
  EXPECT_EQ(Run({"scan", "quick"}), kExitFindings);
  EXPECT_EQ(out.str(), std::string("Critical Object\tMedium\tHijack Bar\tHKEY_CURRENT_USER\\Software\\") + kHijackId +
                           "\n" + "Tracking Cookie\tLow\tAds Network\t" + kCookie + "\n");
  EXPECT_EQ(err.str(), "");
  // Nothing was asked to be removed.
  EXPECT_TRUE(HijackKeyExists());
}

TEST_F(ConsoleCommandsTest, CustomScanWalksTheFolderAloneAndSkipsIgnoredFiles) {
  PlantQuickTraces();
  Files().PutFile("C:\\Data\\EvilSpy.exe", "MZ");
  Files().PutFile("C:\\Data\\fine.exe", "MZ");
  Files().PutFile("C:\\Data\\kept\\evilspy.exe", "MZ");
  context.MyIni.WriteString("Ignore", "c:\\data\\kept\\evilspy.exe", "");

  EXPECT_EQ(Run({"scan", "custom", "C:\\Data"}), kExitFindings);
  EXPECT_EQ(out.str(), "File Infection\tHigh\t(Spyware/Adware) Evil Spy\tC:\\Data\\EvilSpy.exe\n");

  EXPECT_EQ(Run({"scan", "custom", "C:\\Nowhere"}), kExitError);
  EXPECT_EQ(err.str(), "TidewallCmd: the folder \"C:\\Nowhere\" does not exist: give a folder to scan.\n");
}

TEST_F(ConsoleCommandsTest, FullScanAddsTheSystemDriveToTheQuickStages) {
  PlantQuickTraces();
  Files().PutFile("C:\\Games\\evilspy.exe", "MZ");
  EXPECT_EQ(Run({"scan", "full", "--json"}), kExitFindings);
  const nlohmann::json document = nlohmann::json::parse(out.str());
  EXPECT_EQ(document["scan"], (nlohmann::json{{"type", "full"}, {"folder", "C:\\"}}));
  EXPECT_EQ(document["definitions"], (nlohmann::json{{"date", "2026-12-13"}, {"count", "3"}}));
  std::vector<std::string> types;
  for (const auto& finding : document["findings"]) types.push_back(finding["type"]);
  EXPECT_EQ(types, (std::vector<std::string>{"Critical Object", "Tracking Cookie", "File Infection"}));
  EXPECT_EQ(document["findings"][2]["entry"], "C:\\Games\\evilspy.exe");
}

TEST_F(ConsoleCommandsTest, ADamagedArchiveStopsAScanButNotTheListsOrTheQuarantine) {
  archiveDamaged = true;
  EXPECT_EQ(Run({"scan"}), kExitError);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), std::string("TidewallCmd: Ref.dbd: ") + kCorrupted + "\n");

  EXPECT_EQ(Run({"list", "quarantine", "--csv"}), kExitClean);
  EXPECT_EQ(out.str(), "FileName,Original Path\r\n\"a,b.exe\",C:\\x\\\r\n");
  EXPECT_EQ(err.str(), std::string("TidewallCmd: warning: Ref.dbd: ") + kCorrupted + "\n");

  Files().PutFile(std::string(kAppPath) + "Quarantine\\x.exe", "x");
  context.MyIni.WriteString(kQuarantineSection, "x.exe", "C:\\Data\\");
  EXPECT_EQ(Run({"quarantine", "restore", "x.exe"}), kExitClean);
  EXPECT_EQ(Files().FileBytes("C:\\Data\\x.exe"), "x");
}

TEST_F(ConsoleCommandsTest, TheReportHoldsThePagesFormat) {
  PlantQuickTraces();
  Files().CreateFolder("C:\\out");
  EXPECT_EQ(Run({"scan", "--report", "C:\\out\\report.txt"}), kExitFindings);
  const TScanReportHeader& header = context.ReportHeader;
  const std::string expected =
      "Tidewall Scan Report\r\n"
      "Program Version Info: " + std::string(kProgramVersion) + "\r\n" +
      "Generated on " + std::string(kNow) + "\r\n" +
      "Operation System: " + header.OperatingSystem + "\r\n" +
      "HomePage: " + header.HomePage + "\r\n" +
      "Technical Support: " + header.SupportMail + "\r\n" +
      "------------\r\n"
      " \r\n"
      "Infection Type            Object Name                                Risk   Entry\r\n"
      "Critical Object          Hijack Bar    Medium   HKEY_CURRENT_USER\\Software\\" + kHijackId + "\r\n" +
      "Tracking Cookie          Ads Network    Low   " + kCookie + "\r\n";
  EXPECT_EQ(Files().FileBytes("C:\\out\\report.txt"), expected);
  EXPECT_FALSE(header.OperatingSystem.empty());
}

TEST_F(ConsoleCommandsTest, AReportThatCannotBeWrittenIsAnErrorAndNothingIsRemoved) {
  PlantQuickTraces();
  EXPECT_EQ(Run({"scan", "--report", "C:\\Nowhere\\report.txt", "--remove"}), kExitError);
  EXPECT_EQ(err.str(),
            "TidewallCmd: can not write the report to \"C:\\Nowhere\\report.txt\": give a file in a folder you may "
            "write to; nothing was removed.\n");
  EXPECT_TRUE(HijackKeyExists());
  EXPECT_EQ(Files().FileBytes(kCookie).has_value(), true);
}

TEST_F(ConsoleCommandsTest, RemoveQuarantinesFilesWhateverTheRemovalSettingSays) {
  PlantQuickTraces();
  Files().PutFile("C:\\Data\\evilspy.exe", "spy");
  // The options page says "Delete completely" and asks before removing.
  context.MyIni.WriteBool("Main", "MoveToDel", true);
  context.MyIni.WriteBool("Main", "ReConfirm", true);

  EXPECT_EQ(Run({"scan", "custom", "C:\\Data", "--remove"}), kExitFindings);
  EXPECT_EQ(out.str(),
            "File Infection\tHigh\t(Spyware/Adware) Evil Spy\tC:\\Data\\evilspy.exe\n"
            "Congratulations! You have removed 1 infections!\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Files().FileBytes("C:\\Data\\evilspy.exe"), std::nullopt);
  EXPECT_EQ(Quarantined("evilspy.exe"), "spy");

  // The quick stages' findings: the key deleted, the cookie quarantined; the
  // JSON document alone on standard output, with what removal said.
  EXPECT_EQ(Run({"scan", "--remove", "--json"}), kExitFindings);
  const nlohmann::json document = nlohmann::json::parse(out.str());
  EXPECT_EQ(document["findings"].size(), 2u);
  EXPECT_EQ(document["removal"], (nlohmann::json{{"remaining", nlohmann::json::array()}}));
  EXPECT_EQ(document["messages"], (nlohmann::json{"Congratulations! You have removed 2 infections!"}));
  EXPECT_FALSE(HijackKeyExists());
  EXPECT_EQ(Quarantined("user@ads.example[1].txt"), "id\n42\nwww.ads.example/\n1536\n*\n");

  // A second scan finds nothing left.
  EXPECT_EQ(Run({"scan"}), kExitClean);
}

// A script that asked for JSON gets a document on standard output even when
// the command fails before its own: the error lines, which standard error
// holds too.
TEST_F(ConsoleCommandsTest, AFailureBeforeTheDocumentPrintsTheErrorDocument) {
  const struct {
    Args args;
    std::string command;
    std::vector<std::string> errors;
  } cases[] = {
      {{"scan", "custom", "C:\\Nowhere", "--json"}, "scan",
       {"the folder \"C:\\Nowhere\" does not exist: give a folder to scan."}},
      {{"list", "startup", "--json"}, "list",
       {"there is no page \"startup\" to list: choose one of ignore, quarantine."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Run(c.args), kExitError);
    const nlohmann::json document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document["schema"], 1);
    EXPECT_EQ(document["command"], c.command);
    EXPECT_EQ(document["errors"], nlohmann::json(c.errors));
    EXPECT_EQ(err.str(), "TidewallCmd: " + c.errors[0] + "\n");
  }
  archiveDamaged = true;
  EXPECT_EQ(Run({"scan", "--json"}), kExitError);
  EXPECT_EQ(nlohmann::json::parse(out.str())["errors"], (nlohmann::json{std::string("Ref.dbd: ") + kCorrupted}));
  // The lists still work without the archive: the document, with the warning on standard error alone.
  EXPECT_EQ(Run({"backups", "list", "--json"}), kExitClean);
  EXPECT_EQ(nlohmann::json::parse(out.str())["command"], "backups list");
}

TEST_F(ConsoleCommandsTest, RestoreAndDeleteByNameWithTheManagersMessages) {
  Files().PutFile("C:\\Data\\evilspy.exe", "spy");
  ASSERT_EQ(Run({"scan", "custom", "C:\\Data", "--remove"}), kExitFindings);

  EXPECT_EQ(Run({"quarantine", "restore", "EVILSPY.EXE"}), kExitClean);
  EXPECT_EQ(out.str(), "Restored \"evilspy.exe\" to C:\\Data\\evilspy.exe.\n");
  EXPECT_EQ(Files().FileBytes("C:\\Data\\evilspy.exe"), "spy");
  EXPECT_TRUE(context.MyIni.ReadSectionValues(kQuarantineSection).empty());

  EXPECT_EQ(Run({"quarantine", "restore", "evilspy.exe"}), kExitError);
  EXPECT_EQ(err.str(),
            "TidewallCmd: no file named \"evilspy.exe\" is in the quarantine: see the FileName column of TidewallCmd "
            "list quarantine.\n");

  // A file of that name has since come back: restore refuses, the line stays.
  ASSERT_EQ(Run({"scan", "custom", "C:\\Data", "--remove"}), kExitFindings);
  Files().PutFile("C:\\Data\\evilspy.exe", "new");
  EXPECT_EQ(Run({"quarantine", "restore", "evilspy.exe"}), kExitError);
  EXPECT_EQ(err.str(), "TidewallCmd: Can not restore \"evilspy.exe\": C:\\Data\\evilspy.exe already exists.\n");
  EXPECT_EQ(Files().FileBytes("C:\\Data\\evilspy.exe"), "new");

  EXPECT_EQ(Run({"quarantine", "delete", "evilspy.exe"}), kExitClean);
  EXPECT_EQ(out.str(), "Deleted \"evilspy.exe\" from the quarantine.\n");
  EXPECT_EQ(Quarantined("evilspy.exe"), "<missing>");
  EXPECT_TRUE(context.MyIni.ReadSectionValues(kQuarantineSection).empty());
}

// A scheduled "--remove" or a restore run by an administrator: after the
// scan and before the file is moved, the folder found is swapped for a
// junction into the system folder, or the file found for another; before a
// restore, the original folder. Nothing moves; the run says why and ends
// with 2.
TEST_F(ConsoleCommandsTest, RemovalAndRestoreRefuseAFolderSwappedForAJunction) {
  constexpr char kData[] = "C:\\Users\\me\\Data";
  constexpr char kFound[] = "C:\\Users\\me\\Data\\evilspy.exe";
  Files().PutFile("C:\\WINDOWS\\system32\\evilspy.exe", "system");
  Files().CreateFolder("C:\\WINDOWS\\system32\\drivers");
  const auto swapTo = [this, kData](const std::string& target) {
    ASSERT_EQ(Files().ShellOperation(ShellOp::Rename, kData, std::string(kData) + ".old", 0), 0);
    ASSERT_TRUE(Files().MakeJunction(kData, target));
  };
  const auto undo = [this, kData] {
    if (Files().RemoveFolder(kData)) {
      ASSERT_EQ(Files().ShellOperation(ShellOp::Rename, std::string(kData) + ".old", kData, 0), 0);
    }
  };
  const std::vector<std::pair<std::string, std::function<void()>>> swaps = {
      {"the folder", [&] { swapTo("C:\\WINDOWS\\system32"); }},
      {"the file", [&] { ASSERT_TRUE(Files().RemoveFile(kFound) && Files().PutFile(kFound, "another")); }},
  };
  for (const auto& [what, swap] : swaps) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(Files().PutFile(kFound, "spy"));
    Files().OnCheckedStep([&](MemoryFileSystem::CheckedStep, const std::string&) {
      Files().OnCheckedStep(nullptr);
      swap();
    });
    EXPECT_EQ(Run({"scan", "custom", kData, "--remove"}), kExitError);
    EXPECT_NE(err.str().find("Can not remove \"C:\\Users\\me\\Data\\evilspy.exe\": the path now leads through a "
                             "junction or link, or to another file than the one the scan found"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(Files().FileBytes("C:\\WINDOWS\\system32\\evilspy.exe"), "system");
    EXPECT_TRUE(context.MyIni.ReadSectionValues(kQuarantineSection).empty());
    undo();
  }
  EXPECT_EQ(Files().FileBytes(kFound), "another");

  ASSERT_EQ(Run({"scan", "custom", kData, "--remove"}), kExitFindings);
  swapTo("C:\\WINDOWS\\system32\\drivers");
  EXPECT_EQ(Run({"quarantine", "restore", "evilspy.exe"}), kExitError);
  EXPECT_EQ(err.str(),
            "TidewallCmd: Can not restore \"evilspy.exe\" to C:\\Users\\me\\Data\\evilspy.exe: a folder on the way there "
            "is a junction or link that may lead to another place. The file stays in the quarantine.\n");
  EXPECT_TRUE(Files().FindFiles("C:\\WINDOWS\\system32\\drivers\\*.exe").empty());
  EXPECT_EQ(Quarantined("evilspy.exe"), "another");
}

// The default user's keys are machine-wide: a standard user's "--remove"
// leaves such a finding, says so and ends with 2; it is not counted.
TEST_F(ConsoleCommandsTest, AKeyThatStaysAfterRemovalIsAnErrorNotARemoval) {
  const std::string key = std::string(".DEFAULT\\Software\\") + kHijackId;
  Registry().Administrator().CreateKey(RegRoot::Users, key);
  EXPECT_EQ(Run({"scan", "--remove"}), kExitError);
  EXPECT_TRUE(Registry().KeyExists(RegRoot::Users, key));
  EXPECT_NE(err.str().find(RegistryChangeFailure(std::string("HKEY_USERS\\.default\\software\\") + kHijackId,
                                                 RegStatus::Refused)),
            std::string::npos)
      << err.str();
  EXPECT_EQ(out.str().find("Congratulations"), std::string::npos) << out.str();
  EXPECT_TRUE(context.Backups.List().empty());
}

// A cookie the browser holds open and a cache entry in use stay after
// "--remove": each is reported, listed as remaining, and the status is 2.
TEST_F(ConsoleCommandsTest, ACookieOrCacheEntryThatStaysIsAnErrorNotARemoval) {
  PlantQuickTraces();
  // Read-only, it reads as a file in use: the scan still reads it.
  ASSERT_TRUE(Files().SetAttributes(kCookie, FileAttr::ReadOnly));
  const std::string held = "http://ads.example/track.txt";
  system.urlCache.Add(held, "C:\\Cache\\track.txt");
  system.urlCache.Hold(held);
  EXPECT_EQ(Run({"scan", "--remove", "--json"}), kExitError);
  const nlohmann::json document = nlohmann::json::parse(out.str());
  std::vector<std::string> remaining;
  for (const auto& finding : document["removal"]["remaining"]) remaining.push_back(finding["entry"]);
  EXPECT_EQ(remaining, (std::vector<std::string>{kCookie, held}));
  EXPECT_NE(err.str().find(std::string("Can not remove \"") + kCookie + "\": the file is in use"), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("Can not remove \"" + held + "\" from the browser's cache"), std::string::npos) << err.str();
  EXPECT_FALSE(HijackKeyExists());
  EXPECT_TRUE(Files().FileBytes(kCookie).has_value());
  EXPECT_TRUE(system.urlCache.HasEntry(held));
}

TEST_F(ConsoleCommandsTest, ListPrintsThePageInTheFormatAsked) {
  EXPECT_EQ(Run({"list", "quarantine"}), kExitClean);
  EXPECT_EQ(out.str(), "FileName\tOriginal Path\na,b.exe\tC:\\x\\\n");
  EXPECT_EQ(Run({"list", "quarantine", "--json"}), kExitClean);
  EXPECT_EQ(nlohmann::json::parse(out.str())["rows"],
            (nlohmann::json{{{"FileName", "a,b.exe"}, {"Original Path", "C:\\x\\"}}}));

  EXPECT_EQ(Run({"list", "startup"}), kExitError);
  EXPECT_EQ(err.str(), "TidewallCmd: there is no page \"startup\" to list: choose one of ignore, quarantine.\n");
}

TEST_F(ConsoleCommandsTest, ImmunizeAppliesOneCategoryAndARefusalExitsTwo) {
  const std::string zone =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\ads.example";
  EXPECT_EQ(Run({"immunize", "websites"}), kExitClean);
  EXPECT_EQ(out.str(),
            "The immunized website can be visited all the same,but it has been protected by Tidewall.There will be no "
            "internet threats during surfing.\n");
  EXPECT_TRUE(Registry().OpenKey(RegRoot::CurrentUser, zone, RegAccess::Read)->ValueExists("*"));
  EXPECT_EQ(Run({"immunize", "websites", "--none"}), kExitClean);
  EXPECT_FALSE(Registry().KeyExists(RegRoot::CurrentUser, zone));

  // The kill bits are machine-wide: a standard user is refused, and told so.
  EXPECT_EQ(Run({"immunize", "spyware"}), kExitError);
  EXPECT_EQ(err.str().rfind("TidewallCmd: 0 lines were written; 1 line could not be:\nTidewallCmd: Hijack Bar\n", 0),
            0u)
      << err.str();
  // It ends saying how to get the rights.
  const std::string hint = std::string("TidewallCmd: ") + kConsoleElevationHint + "\n";
  EXPECT_GE(err.str().size(), hint.size());
  EXPECT_EQ(err.str().substr(err.str().size() - std::min(hint.size(), err.str().size())), hint);
  EXPECT_EQ(context.Elevation.Refusals(), 1);

  EXPECT_EQ(Run({"immunize", "firefox"}), kExitError);
  EXPECT_EQ(err.str(),
            "TidewallCmd: Firefox has no profile for this user (no profiles.ini with a Profile0 path): nothing to "
            "protect.\n");
}

// A domain the user trusted: --all puts it in the restricted zone, saving
// its trusted zone as the Apply's one backup; --none gives it back.
TEST_F(ConsoleCommandsTest, ImmunizeNoneGivesBackWhatWasThereAndEachApplyIsOneBackup) {
  const std::string zone =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\ads.example";
  const auto zoneOf = [&] { return Registry().OpenKey(RegRoot::CurrentUser, zone, RegAccess::Read)->ReadInteger("*"); };
  Registry().CreateKey(RegRoot::CurrentUser, zone)->WriteInteger("*", 2);
  EXPECT_EQ(Run({"immunize", "websites"}), kExitClean);
  EXPECT_EQ(zoneOf(), 4u);
  EXPECT_EQ(Run({"backups", "list"}), kExitClean);
  const auto saved = context.Backups.List();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(out.str(), "ID\tWhen\tPage\tWhat\tWhere\n" + saved[0].Id + "\t" + saved[0].When +
                           "\tWebsite Immunizer\tApply Settings\tHKEY_CURRENT_USER\\" + zone + ", 1 value\n");

  EXPECT_EQ(Run({"immunize", "websites", "--none"}), kExitClean);
  EXPECT_EQ(zoneOf(), 2u);
  // A second --none finds nothing of Tidewall's left to take back.
  EXPECT_EQ(Run({"immunize", "websites", "--none"}), kExitClean);
  EXPECT_EQ(zoneOf(), 2u);

  Registry().CreateKey(RegRoot::CurrentUser, zone)->WriteInteger("*", 3);
  EXPECT_EQ(Run({"backups", "restore", saved[0].Id}), kExitClean);
  EXPECT_EQ(zoneOf(), 2u);
}

TEST_F(ConsoleCommandsTest, BackupsListWhatRemovalSavedAndRestoreMergesItBack) {
  EXPECT_EQ(Run({"backups", "list"}), kExitClean);
  EXPECT_EQ(out.str(), "ID\tWhen\tPage\tWhat\tWhere\n");

  PlantQuickTraces();
  const std::string key = std::string("Software\\") + kHijackId;
  Registry().CreateKey(RegRoot::CurrentUser, key)->WriteString("Bar", "on");
  Registry().CreateKey(RegRoot::CurrentUser, key + "\\Sub")->WriteInteger("n", 7);
  ASSERT_EQ(Run({"scan", "--remove"}), kExitFindings);
  ASSERT_FALSE(HijackKeyExists());
  const auto saved = context.Backups.List();
  ASSERT_EQ(saved.size(), 1u);
  const std::string id = saved[0].Id;
  const std::string where = "HKEY_CURRENT_USER\\" + key;

  EXPECT_EQ(Run({"backups", "list"}), kExitClean);
  EXPECT_EQ(out.str(), "ID\tWhen\tPage\tWhat\tWhere\n" + id + "\t" + saved[0].When +
                           "\tScan Report\tCritical Object: Hijack Bar\t" + where + "\n");
  EXPECT_EQ(Run({"backups", "list", "--csv"}), kExitClean);
  EXPECT_EQ(out.str(), "ID,When,Page,What,Where\r\n" + id + "," + saved[0].When +
                           ",Scan Report,Critical Object: Hijack Bar," + where + "\r\n");
  EXPECT_EQ(Run({"backups", "list", "--json"}), kExitClean);
  const nlohmann::json document = nlohmann::json::parse(out.str());
  EXPECT_EQ(document["command"], "backups list");
  EXPECT_EQ(document["columns"], (nlohmann::json{"ID", "When", "Page", "What", "Where"}));
  EXPECT_EQ(document["rows"][0]["Where"], where);

  // The key came back meanwhile: restore merges into it, and may run twice.
  Registry().CreateKey(RegRoot::CurrentUser, key)->WriteString("Bar", "changed");
  Registry().CreateKey(RegRoot::CurrentUser, key)->WriteString("Later", "kept");
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Run({"backups", "restore", id}), kExitClean);
    EXPECT_EQ(out.str(), "Restored backup " + id + " of " + where + ".\n");
    EXPECT_EQ(err.str(), "");
  }
  auto restored = Registry().OpenKey(RegRoot::CurrentUser, key, RegAccess::Read);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->ReadString("Bar"), "on");
  EXPECT_EQ(restored->ReadString("Later"), "kept");
  EXPECT_EQ(Registry().OpenKey(RegRoot::CurrentUser, key + "\\Sub", RegAccess::Read)->ReadInteger("n"), 7u);
}

TEST_F(ConsoleCommandsTest, ABackupThatCannotBeRestoredEndsWithStatusTwoAndOneLine) {
  // A machine-wide key, saved by an administrator's run; this run is a
  // standard user's.
  MemoryRegistry& admin = Registry().Administrator();
  admin.CreateKey(RegRoot::LocalMachine, "Software\\TwMachine")->WriteString("v", "1");
  TBackups asAdmin(admin, Files(), system.platform.profiles, kAppPath);
  const std::string machine = asAdmin.SaveKey(RegRoot::LocalMachine, "Software\\TwMachine", RegView::Native, "p", "w");
  admin.DeleteKey(RegRoot::LocalMachine, "Software\\TwMachine");
  Registry().CreateKey(RegRoot::CurrentUser, "Software\\TwUser")->WriteString("v", "1");
  const std::string damaged = asAdmin.SaveKey(RegRoot::CurrentUser, "Software\\TwUser", RegView::Native, "p", "w");
  Registry().DeleteKey(RegRoot::CurrentUser, "Software\\TwUser");
  ASSERT_TRUE(Files().RemoveFile(asAdmin.FileOf(damaged)));
  Files().PutFile(asAdmin.FileOf(damaged),
                  "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\TwUser]\r\n\"v\"=dword:xyz\r\n");

  const struct {
    std::string id;
    std::string message;  // begins the line on standard error
  } cases[] = {
      {"20240131-090502-999",
       "there is no backup \"20240131-090502-999\": see the ID column of TidewallCmd backups list."},
      {damaged, "The backup " + damaged + " of HKEY_CURRENT_USER\\Software\\TwUser was not restored: its file "},
      {machine, "The backup " + machine + " of HKEY_LOCAL_MACHINE\\Software\\TwMachine was restored only in part: "
                "Can not change \"HKEY_LOCAL_MACHINE\\Software\\TwMachine\": access was denied. Run the program as "
                "administrator to change it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Run({"backups", "restore", c.id}), kExitError);
    EXPECT_EQ(out.str(), "");
    const std::string said = err.str();
    EXPECT_EQ(said.rfind("TidewallCmd: " + c.message, 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
  EXPECT_FALSE(Registry().KeyExists(RegRoot::CurrentUser, "Software\\TwUser"));
  EXPECT_FALSE(Registry().KeyExists(RegRoot::LocalMachine, "Software\\TwMachine"));
}

// The kinds and levels of the entries written since the last call.
std::vector<std::pair<uint32_t, EventLevel>> Written(MemoryEventLog& log) {
  std::vector<std::pair<uint32_t, EventLevel>> kinds;
  for (const TRecordedEvent& entry : log.Entries()) kinds.emplace_back(entry.eventId, entry.level);
  log.Clear();
  return kinds;
}

TEST_F(ConsoleCommandsTest, EachCommandThatScansOrChangesLeavesItsEntry) {
  using L = EventLevel;
  using Kinds = std::vector<std::pair<uint32_t, EventLevel>>;
  MemoryEventLog& log = system.eventLog;
  EXPECT_EQ(Run({"scan"}), kExitClean);
  const auto clean = log.Entries();
  ASSERT_EQ(clean.size(), 1u);
  EXPECT_EQ(clean[0].source, "Tidewall");
  EXPECT_EQ(clean[0].strings, (std::vector<std::string>{"TidewallCmd's quick scan found nothing.", ""}));
  log.Clear();

  PlantQuickTraces();
  Files().PutFile("C:\\Data\\evilspy.exe", "spy");
  EXPECT_EQ(Run({"scan", "custom", "C:\\Data", "--remove"}), kExitFindings);
  const auto removal = log.Entries();
  ASSERT_EQ(removal.size(), 2u);
  EXPECT_EQ(removal[0].strings[0], "TidewallCmd's custom scan of C:\\Data found 1 item.");
  EXPECT_EQ(removal[1].strings[0], "TidewallCmd removed the item the scan found; files went into the quarantine.");
  EXPECT_EQ(Written(log), (Kinds{{kScanEvent, L::Warning}, {kRemovalEvent, L::Information}}));

  const struct {
    Args args;
    int status;
    Kinds entries;
  } cases[] = {
      {{"scan", "--quiet"}, kExitFindings, {{kScanEvent, L::Warning}}},
      {{"scan", "custom", "C:\\Nowhere"}, kExitError, {{kScanEvent, L::Error}}},
      {{"quarantine", "restore", "evilspy.exe"}, kExitClean, {{kQuarantineRestoreEvent, L::Information}}},
      {{"quarantine", "restore", "evilspy.exe"}, kExitError, {{kQuarantineRestoreEvent, L::Error}}},
      {{"quarantine", "delete", "nothing.exe"}, kExitError, {{kQuarantineDeleteEvent, L::Error}}},
      {{"backups", "restore", "20240131-090502-999"}, kExitError, {{kBackupRestoreEvent, L::Error}}},
      {{"immunize", "websites"}, kExitClean, {{kImmunizeEvent, L::Information}}},
      {{"immunize", "spyware"}, kExitError, {{kImmunizeEvent, L::Error}}},
      {{"immunize", "websites", "--none", "--no-eventlog"}, kExitClean, {}},
      {{"scan", "--no-eventlog"}, kExitFindings, {}},
      // Reading commands leave none.
      {{"list", "quarantine"}, kExitClean, {}},
      {{"backups", "list"}, kExitClean, {}},
      {{"--help"}, kExitClean, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    EXPECT_EQ(Run(c.args), c.status) << err.str();
    EXPECT_EQ(Written(log), c.entries);
  }

  // An immunizer change lists what it protected or took back.
  EXPECT_EQ(Run({"immunize", "websites"}), kExitClean);
  EXPECT_EQ(log.Entries().at(0).strings,
            (std::vector<std::string>{"TidewallCmd set the websites protection: 1 line written.",
                                      "Protected: ads.example"}));
  log.Clear();
  EXPECT_EQ(Run({"immunize", "websites", "--none"}), kExitClean);
  EXPECT_EQ(log.Entries().at(0).strings.at(1), "Taken back: ads.example");
  log.Clear();

  // The restored key: its backup's restore is logged with where it went.
  ASSERT_EQ(Run({"scan", "--remove"}), kExitFindings);
  log.Clear();
  const std::string id = context.Backups.List().back().Id;
  EXPECT_EQ(Run({"backups", "restore", id}), kExitClean);
  const auto restored = log.Entries();
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].strings[0], "TidewallCmd restored backup " + id + " of HKEY_CURRENT_USER\\Software\\" +
                                        kHijackId + ".");

  // A log that refuses is told as a warning; the command's outcome stands.
  archiveDamaged = true;
  log.Refuse();
  EXPECT_EQ(Run({"scan"}), kExitError);
  EXPECT_EQ(err.str(), std::string("TidewallCmd: Ref.dbd: ") + kCorrupted +
                           "\nTidewallCmd: warning: the event log: The event log is full.\n");
}

TEST_F(ConsoleCommandsTest, QuietPrintsNothingButErrors) {
  PlantQuickTraces();
  archiveDamaged = false;
  Files().PutFile("C:\\Data\\evilspy.exe", "spy");
  EXPECT_EQ(Run({"--quiet", "scan", "custom", "C:\\Data", "--remove"}), kExitFindings);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Quarantined("evilspy.exe"), "spy");

  EXPECT_EQ(Run({"immunize", "websites", "--quiet"}), kExitClean);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(Run({"list", "quarantine", "--quiet"}), kExitClean);
  EXPECT_EQ(out.str(), "");

  // Warnings go; errors stay.
  archiveDamaged = true;
  EXPECT_EQ(Run({"quarantine", "restore", "evilspy.exe", "--quiet"}), kExitClean);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Run({"scan", "--quiet"}), kExitError);
  EXPECT_EQ(err.str(), std::string("TidewallCmd: Ref.dbd: ") + kCorrupted + "\n");
  EXPECT_EQ(Run({"immunize", "spyware", "--quiet"}), kExitError);
  EXPECT_EQ(out.str(), "");
}

TEST_F(ConsoleCommandsTest, RegisteringTheSourceNeedsAnAdministrator) {
  EXPECT_EQ(Run({"eventlog", "register"}), kExitError);
  EXPECT_EQ(err.str(), "TidewallCmd: " +
                           RegistryChangeFailure(std::string("HKEY_LOCAL_MACHINE\\") + kEventSourceKey,
                                                 RegStatus::Refused) +
                           "\nTidewallCmd: " + kConsoleElevationHint + "\n");
  // A standard user's scan does not try.
  EXPECT_EQ(Run({"scan"}), kExitClean);
  EXPECT_FALSE(Registry().KeyExists(RegRoot::LocalMachine, kEventSourceKey));
}

// The console as an administrator runs it, elevated.
class ConsoleAsAdministratorTest : public ::testing::Test {
 protected:
  int Run(const Args& args) {
    out.str("");
    err.str("");
    return RunTidewallCmd(args, console);
  }
  bool Registered() { return system.platform.registry.KeyExists(RegRoot::LocalMachine, kEventSourceKey); }

  test::TTestSystem system{MemoryRegistry::User::Administrator};
  std::ostringstream out, err;
  TConsolePrompter prompter{out, err};
  TAppContext context{system.Get(), prompter, DefaultLinkSettings(), test::TTestSystem::kAppPath};
  THandOver handOver;
  CannedPages pages;
  TConsole console{context, prompter, handOver, pages, out, err, {}};
};

TEST_F(ConsoleAsAdministratorTest, TheFirstElevatedRunRegistersTheSourceAndTheCommandUndoesIt) {
  console.loadSignatures = [](TAppContext& loaded) { loaded.IndexSignatures(); };
  const std::string exe = system.platform.system.exePath;
  system.platform.files.PutFile(exe, "MZ");

  // Reading commands and --no-eventlog leave the registry alone.
  EXPECT_EQ(Run({"list", "quarantine"}), kExitClean);
  EXPECT_EQ(Run({"scan", "--no-eventlog"}), kExitClean);
  EXPECT_FALSE(Registered());
  EXPECT_EQ(Run({"scan"}), kExitClean);
  EXPECT_EQ(context.Events.RegisteredFile(), exe);

  EXPECT_EQ(Run({"eventlog", "unregister"}), kExitClean);
  EXPECT_EQ(out.str(), "Removed the event source \"Tidewall\" of the Application log.\n");
  EXPECT_FALSE(Registered());
  EXPECT_EQ(Run({"eventlog", "unregister"}), kExitClean);
  EXPECT_EQ(out.str(), "The event source \"Tidewall\" was not registered.\n");
  EXPECT_EQ(Run({"eventlog", "register"}), kExitClean);
  EXPECT_EQ(out.str(), "Registered the event source \"Tidewall\" of the Application log with the messages of " +
                           exe + ".\n");
  EXPECT_TRUE(Registered());
}

// What `data remove` finds in a data folder: the program's own entries,
// nested and read-only ones among them, beside files that are not its own.
void PlantData(MemoryFileSystem& files, const std::string& folder) {
  for (const char* name : {"Common.ini", "Immunized.txt", "Bak\\20270104-090000-001.reg", "Bak\\index.txt",
                           "Bak\\Startup\\Updater.lnk", "Quarantine\\evil.exe", "Reports\\scan-quick-logon.txt",
                           "Notes.txt", "Bak2\\keep.reg"})
    files.PutFile(folder + name, "x");
  files.Administrator().SetAttributes(folder + "Quarantine\\evil.exe", FileAttr::ReadOnly);
}

std::vector<std::string> FilesBelow(MemoryFileSystem& files, const std::string& folder) {
  std::vector<std::string> found;
  for (const FileEntry& entry : files.FindFiles(folder + "*")) {
    if (entry.name == "." || entry.name == "..") continue;
    if (entry.attributes & FileAttr::Directory) {
      for (const std::string& inner : FilesBelow(files, folder + entry.name + "\\")) found.push_back(entry.name + "\\" + inner);
    } else {
      found.push_back(entry.name);
    }
  }
  return found;
}

// This run's data folder loses exactly the program's entries; --all also
// reaches the folder for all users and this user's, and takes away a data
// folder of its own once it is empty. A standard user may not delete the
// administrators' folder: that is told, and the rest still goes.
TEST(DataRemoveTest, DeletesOnlyTheProgramsOwnFiles) {
  const std::string program = test::TTestSystem::kAppPath;
  const std::string machine = std::string(test::TTestSystem::kCommonAppData) + "\\Tidewall\\";
  const std::string user = std::string(test::TTestSystem::kLocalAppData) + "\\Tidewall\\";
  const std::vector<std::string> others{"Bak2\\keep.reg", "Notes.txt"};
  struct Case {
    MemoryRegistry::User user;
    int status;
    std::vector<std::string> machineLeft;
    std::string err;
  };
  const Case cases[] = {
      {MemoryRegistry::User::Standard, kExitError, {"Bak\\1.reg"},
       "TidewallCmd: The file \"" + machine + "Bak\\1.reg\" could not be deleted (in use, or no rights to it).\n"},
      {MemoryRegistry::User::Administrator, kExitClean, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    test::TTestSystem system{c.user};
    MemoryFileSystem& files = system.platform.files;
    for (const std::string& folder : {program, user}) PlantData(files, folder);
    ASSERT_TRUE(files.Administrator().CreateAdminOnlyFolder(machine.substr(0, machine.size() - 1)));
    files.PutFile(machine + "Bak\\1.reg", "x");
    std::ostringstream out, err;
    TConsolePrompter prompter{out, err};
    TAppContext context{system.Get(), prompter, DefaultLinkSettings(), program};
    THandOver handOver;
    CannedPages pages;
    TConsole console{context, prompter, handOver, pages, out, err, {}};
    // An administrator's run keeps its data in the folder for all users.
    const std::string own = c.user == MemoryRegistry::User::Standard ? program : machine;
    ASSERT_EQ(context.DataPath(), own);

    EXPECT_EQ(RunTidewallCmd({"data", "remove"}, console), kExitClean) << err.str();
    EXPECT_EQ(FilesBelow(files, user).size(), 9u) << "another folder is left alone without --all";
    if (own == program) {
      EXPECT_EQ(FilesBelow(files, program), others);
      EXPECT_EQ(out.str(), "Removed \"" + program + "Common.ini\".\nRemoved \"" + program + "Immunized.txt\".\nRemoved \"" +
                               program + "Bak\".\nRemoved \"" + program + "Quarantine\".\nRemoved \"" + program +
                               "Reports\".\n");
    }

    err.str("");
    EXPECT_EQ(RunTidewallCmd({"data", "remove", "--all"}, console), c.status);
    EXPECT_EQ(err.str(), c.err);
    for (const std::string& folder : {program, user}) EXPECT_EQ(FilesBelow(files, folder), others) << folder;
    EXPECT_EQ(FilesBelow(files, machine), c.machineLeft);
    EXPECT_EQ(files.FolderExists(machine), !c.machineLeft.empty()) << "an empty data folder of its own goes";
  }
}

// A junction where the program's folders were, or as the data folder, may
// lead anywhere: it stays, with what it leads to, and the user is told.
TEST_F(ConsoleCommandsTest, DataRemoveFollowsNoJunction) {
  const std::string windows = "C:\\WINDOWS\\system32\\";
  Files().PutFile(windows + "config\\SAM", "x");
  Files().PutFile(windows + "drivers\\etc\\hosts", "x");
  Files().SetWritableByStandardUsers("C:\\WINDOWS", true);
  PlantData(Files(), kAppPath);
  Files().PutFile(std::string(kAppPath) + "Quarantine\\Deep\\a.exe", "x");
  ASSERT_TRUE(Files().MakeJunction(std::string(kAppPath) + "Reports\\Old", windows + "config"));
  Files().RemoveFile(std::string(kAppPath) + "Bak\\index.txt");
  Files().RemoveFile(std::string(kAppPath) + "Bak\\20270104-090000-001.reg");
  Files().RemoveFile(std::string(kAppPath) + "Bak\\Startup\\Updater.lnk");
  Files().RemoveFolder(std::string(kAppPath) + "Bak\\Startup");
  Files().RemoveFolder(std::string(kAppPath) + "Bak");
  ASSERT_TRUE(Files().MakeJunction(std::string(kAppPath) + "Bak", windows + "drivers"));
  const std::string user = std::string(test::TTestSystem::kLocalAppData) + "\\Tidewall";
  Files().PutFile(std::string(test::TTestSystem::kLocalAppData) + "\\Temp\\t.txt", "x");
  ASSERT_TRUE(Files().MakeJunction(user, "C:\\WINDOWS"));

  EXPECT_EQ(Run({"data", "remove", "--all"}), kExitError);
  EXPECT_TRUE(Files().FileExists(windows + "config\\SAM"));
  EXPECT_TRUE(Files().FileExists(windows + "drivers\\etc\\hosts"));
  EXPECT_EQ(err.str(), "TidewallCmd: " + std::string(kAppPath) + "Bak is a junction or link: it is left as it is, and nothing it leads to.\n"
                       "TidewallCmd: " + kAppPath + "Reports\\Old is a junction or link: it is left as it is, and nothing it leads to.\n"
                       "TidewallCmd: " + user + " is a junction or link: nothing in it or where it leads was deleted.\n");
  // What is the program's and no link goes all the same.
  EXPECT_FALSE(Files().FileExists(std::string(kAppPath) + "Common.ini"));
  EXPECT_FALSE(Files().Attributes(std::string(kAppPath) + "Quarantine"));
  EXPECT_TRUE(Files().FileExists(std::string(kAppPath) + "Notes.txt"));
}

// An all-users folder that standard users may write was never the
// program's (it refuses to keep data there): an administrator's run leaves
// it whole and says why, and still takes what is its own elsewhere.
TEST(DataRemoveTest, LeavesAnAllUsersFolderThatStandardUsersMayWrite) {
  test::TTestSystem system{MemoryRegistry::User::Administrator};
  MemoryFileSystem& files = system.platform.files;
  const std::string machine = std::string(test::TTestSystem::kCommonAppData) + "\\Tidewall";
  for (const char* name : {"\\Common.ini", "\\Bak\\1.reg", "\\Quarantine\\doc.exe"}) files.PutFile(machine + name, "x");
  files.SetWritableByStandardUsers(machine, true);
  // Installed: the program folder is the administrators', and the data of
  // an administrator's run is kept there.
  files.SetWritableByStandardUsers(test::TTestSystem::kAppPath, false);
  PlantData(files, test::TTestSystem::kAppPath);
  std::ostringstream out, err;
  TConsolePrompter prompter{out, err};
  TAppContext context{system.Get(), prompter, DefaultLinkSettings(), test::TTestSystem::kAppPath};
  THandOver handOver;
  CannedPages pages;
  TConsole console{context, prompter, handOver, pages, out, err, {}};
  ASSERT_EQ(context.DataPath(), test::TTestSystem::kAppPath);

  EXPECT_EQ(RunTidewallCmd({"data", "remove", "--all"}, console), kExitError);
  EXPECT_EQ(err.str(), "TidewallCmd: " + machine +
                           " may be changed by users without administrator rights, so it holds no data of "
                           "Tidewall's: it is left as it is.\n");
  EXPECT_EQ(FilesBelow(files, machine + "\\"), (std::vector<std::string>{"Bak\\1.reg", "Common.ini", "Quarantine\\doc.exe"}));
  EXPECT_EQ(FilesBelow(files, test::TTestSystem::kAppPath), (std::vector<std::string>{"Bak2\\keep.reg", "Notes.txt"}));
}

// A copy kept among the user's own files has its data folder there, where
// a Reports\ may be the user's: only the scheduled scans' reports leave it,
// and the folder goes only when nothing else was in it.
TEST_F(ConsoleCommandsTest, DataRemoveTakesOnlyTheScansReportsFromReports) {
  const std::string reports = std::string(kAppPath) + "Reports\\";
  struct Case {
    std::vector<std::string> planted, left;
    std::string out;
  };
  const Case cases[] = {
      {{"scan-quick-logon.txt", "SCAN-full-daily-0900.TXT"}, {}, "Removed \"" + reports.substr(0, reports.size() - 1) + "\".\n"},
      {{"scan-quick-logon.txt", "Tax 2026.xlsx", "scan-notes.doc", "Letters\\mum.txt"},
       {"Letters\\mum.txt", "scan-notes.doc", "Tax 2026.xlsx"},
       "Removed \"" + reports + "scan-quick-logon.txt\".\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted.size());
    for (const std::string& name : c.planted) Files().PutFile(reports + name, "x");
    EXPECT_EQ(Run({"data", "remove"}), kExitClean) << err.str();
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(Files().FolderExists(reports), !c.left.empty());
    if (!c.left.empty()) {
      EXPECT_EQ(FilesBelow(Files(), reports), c.left);
    }
    for (const std::string& name : c.left) Files().RemoveFile(reports + name);
  }
}

TEST_F(ConsoleCommandsTest, UsageGoesWithUnknownCommandsOnly) {
  EXPECT_EQ(Run({"frob"}), kExitError);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "TidewallCmd: unknown command \"frob\".\n\n" + UsageText(pages.ListNames(), DataFolderText(context.DataFolder)));
  EXPECT_NE(err.str().find("PAGE is one of: ignore, quarantine."), std::string::npos);

  EXPECT_EQ(Run({"scan", "custom"}), kExitError);
  EXPECT_EQ(err.str(), "TidewallCmd: scan custom needs the FOLDER to scan: TidewallCmd scan custom FOLDER.\n");

  EXPECT_EQ(Run({"--help"}), kExitClean);
  EXPECT_EQ(out.str(), UsageText(pages.ListNames(), DataFolderText(context.DataFolder)));
  EXPECT_NE(out.str().find("\n\nSettings, quarantine and registry backups: " + std::string(kAppPath) +
                           " (the program folder)\n"),
            std::string::npos);
  EXPECT_EQ(Run({"--version"}), kExitClean);
  EXPECT_EQ(out.str(), std::string("TidewallCmd ") + kProgramVersion + "\n");
}

// The task `schedule add` registers, read back as the Scheduled Tasks page
// reads any task: TidewallCmd by its full path, quoted, told to scan
// quietly into the data folder's Reports\, started by the trigger asked for.
TEST_F(ConsoleCommandsTest, ScheduleAddRegistersATaskThatRunsTheQuietScan) {
  system.platform.system.exePath = std::string(kAppPath) + "TidewallCmd.exe";
  system.platform.system.environment["USERNAME"] = "ann";
  system.platform.system.environment["USERDOMAIN"] = "HOME";
  console.today = [] { return LocalTime{2027, 1, 4, 2, 50, 0}; };
  struct Case {
    Args args;
    std::string path, report, extra;
    TaskTriggerKind trigger;
    std::string start;
  };
  const Case cases[] = {
      {{"schedule", "add", "quick", "--daily", "09:00"}, "\\Tidewall\\Quick scan daily 09.00",
       "scan-quick-daily-0900.txt", "", TaskTriggerKind::Daily, "2027-01-04T09:00:00"},
      {{"schedule", "add", "full", "--weekly", "Fri", "21:30", "--remove"},
       "\\Tidewall\\Full scan and removal weekly Friday 21.30", "scan-full-remove-fri-2130.txt", " --remove",
       TaskTriggerKind::Weekly, "2027-01-04T21:30:00"},
      {{"schedule", "add", "quick", "--at-logon"}, "\\Tidewall\\Quick scan at logon", "scan-quick-logon.txt", "",
       TaskTriggerKind::Logon, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(Run(c.args), kExitClean) << err.str();
    ASSERT_TRUE(system.tasks.Exists(c.path));
    std::string xml;
    for (const RegisteredTask& task : system.tasks.List())
      if (task.path == c.path) xml = task.xml;
    const TaskDefinition definition = ReadTaskDefinition(xml);
    ASSERT_TRUE(definition.readable);
    ASSERT_EQ(definition.actions.size(), 1u);
    EXPECT_EQ(definition.actions[0].kind, TaskActionKind::Exec);
    EXPECT_EQ(definition.actions[0].path, "\"C:\\Program Files\\Tidewall\\TidewallCmd.exe\"");
    const std::string report = std::string(kAppPath) + "Reports\\" + c.report;
    const std::string scan = c.path.find("Full") != std::string::npos ? "full" : "quick";
    EXPECT_EQ(definition.actions[0].arguments, "scan " + scan + " --report \"" + report + "\"" + c.extra + " --quiet");
    ASSERT_EQ(definition.triggers.size(), 1u);
    EXPECT_EQ(definition.triggers[0].kind, c.trigger);
    EXPECT_EQ(definition.triggers[0].start, c.start);
    if (c.trigger == TaskTriggerKind::Weekly) {
      EXPECT_EQ(definition.triggers[0].daysOfWeek, std::vector<std::string>{"Friday"});
    }
    EXPECT_FALSE(definition.hidden);
    // The run's account, in a session of its own.
    EXPECT_NE(xml.find("<UserId>HOME\\ann</UserId>"), std::string::npos);
    EXPECT_NE(xml.find("<LogonType>S4U</LogonType>"), std::string::npos);
    EXPECT_NE(xml.find("<RunLevel>LeastPrivilege</RunLevel>"), std::string::npos);
    // The folder the report goes into is there for the first run.
    EXPECT_TRUE(Files().Attributes(std::string(kAppPath) + "Reports").has_value());
  }
  EXPECT_EQ(system.tasks.Count(), 3u);
  // Asked again, a schedule replaces its task.
  ASSERT_EQ(Run({"schedule", "add", "quick", "--daily", "09:00"}), kExitClean);
  EXPECT_EQ(system.tasks.Count(), 3u);
}

// Scheduled from an elevated run, the scan keeps the administrator's rights
// (and may remove machine-wide findings).
TEST_F(ConsoleCommandsTest, ScheduleAddFromAnElevatedRunRunsWithTheAdministratorsRights) {
  system.platform.system.elevated = true;
  ASSERT_EQ(Run({"schedule", "add", "full", "--daily", "03:00", "--remove"}), kExitClean) << err.str();
  const std::vector<RegisteredTask> tasks = system.tasks.List();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_NE(tasks[0].xml.find("<RunLevel>HighestAvailable</RunLevel>"), std::string::npos);
}

TEST_F(ConsoleCommandsTest, ScheduleListAndRemoveSeeOnlyTheTidewallFolder) {
  system.tasks.Add("\\Vendor\\Updater", "<Task><Actions><Exec><Command>u.exe</Command></Exec></Actions></Task>");
  ASSERT_EQ(Run({"schedule", "add", "quick", "--daily", "09:00"}), kExitClean);
  ASSERT_EQ(Run({"schedule", "add", "full", "--at-logon"}), kExitClean);

  ASSERT_EQ(Run({"schedule", "list"}), kExitClean);
  const std::string command = std::string("\"") + kAppPath + "Tidewall.exe\" scan ";
  const std::string reports = std::string(kAppPath) + "Reports\\";
  EXPECT_EQ(out.str(), "Name\tTriggers\tCommand\n"
                       "Full scan at logon\tAt logon\t" + command + "full --report \"" + reports +
                           "scan-full-logon.txt\" --quiet\n"
                           "Quick scan daily 09.00\tDaily 09:00\t" + command + "quick --report \"" + reports +
                           "scan-quick-daily-0900.txt\" --quiet\n");
  ASSERT_EQ(Run({"schedule", "list", "--json"}), kExitClean);
  const nlohmann::json document = nlohmann::json::parse(out.str());
  EXPECT_EQ(document["command"], "schedule list");
  EXPECT_EQ(document["rows"].size(), 2u);

  // Names are matched as the Task Scheduler matches them, without regard to case.
  EXPECT_EQ(Run({"schedule", "remove", "quick scan DAILY 09.00"}), kExitClean);
  EXPECT_EQ(out.str(), "Removed the schedule \"Quick scan daily 09.00\".\n");
  EXPECT_FALSE(system.tasks.Exists("\\Tidewall\\Quick scan daily 09.00"));
  EXPECT_TRUE(system.tasks.Exists("\\Tidewall\\Full scan at logon"));

  struct Failure {
    Args args;
    std::string err;
  };
  const Failure failures[] = {
      {{"schedule", "remove", "Quick scan daily 09.00"},
       "TidewallCmd: there is no schedule \"Quick scan daily 09.00\": see the Name column of TidewallCmd schedule "
       "list.\n"},
      // Only our folder's tasks are schedules.
      {{"schedule", "remove", "Updater"},
       "TidewallCmd: there is no schedule \"Updater\": see the Name column of TidewallCmd schedule list.\n"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.args.back());
    EXPECT_EQ(Run(f.args), kExitError);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), f.err);
  }
  EXPECT_TRUE(system.tasks.Exists("\\Vendor\\Updater"));

  // An uninstall takes every schedule, and only those.
  ASSERT_EQ(Run({"schedule", "add", "quick", "--at-logon"}), kExitClean);
  EXPECT_EQ(Run({"schedule", "remove", "--all"}), kExitClean);
  EXPECT_EQ(out.str(), "Removed the schedule \"Full scan at logon\".\nRemoved the schedule \"Quick scan at logon\".\n");
  EXPECT_EQ(system.tasks.Count(), 1u);
  EXPECT_EQ(Run({"schedule", "remove", "--all"}), kExitClean);
  EXPECT_EQ(out.str(), "There were no schedules.\n");
}

// A schedule an administrator set up for the machine is not a standard
// user's to change: the refusal says so and what to do.
TEST_F(ConsoleCommandsTest, ScheduleChangesRefusedForLackOfRightsSayWhatToDo) {
  system.tasks.Add("\\Tidewall\\Full scan daily 03.00", "<Task><Actions><Exec><Command>x</Command></Exec></Actions></Task>");
  EXPECT_EQ(Run({"schedule", "remove", "Full scan daily 03.00"}), kExitError);
  EXPECT_TRUE(system.tasks.Exists("\\Tidewall\\Full scan daily 03.00"));
  EXPECT_EQ(Run({"schedule", "add", "full", "--daily", "03:00"}), kExitError);
  for (const std::string& text : {std::string("TidewallCmd: "), std::string(kConsoleElevationHint)})
    EXPECT_NE(err.str().find(text), std::string::npos) << err.str();
  const std::string lines = err.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
  EXPECT_EQ(lines.substr(lines.find('\n') + 1), std::string("TidewallCmd: ") + kConsoleElevationHint + "\n");

  system.tasks.SetUnavailable(true);
  EXPECT_EQ(Run({"schedule", "list", "--json"}), kExitError);
  EXPECT_EQ(nlohmann::json::parse(out.str())["command"], "schedule list");
}

}  // namespace
}  // namespace tw
