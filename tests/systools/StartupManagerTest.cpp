#include "systools/StartupManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/Text.h"
#include "pagekit/Elevation.h"
#include "routines/CommandPath.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

using namespace std::string_literals;

// These paths carry neither the root name nor a closing backslash. Expected row locations add the
// root in front and, for the keys other than RunOnceEx, a backslash behind.
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kRunOnceEx[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr char kWinlogon[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr char kWindows[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr char kUserStartup[] = "C:\\Users\\me\\Start Menu\\Programs\\Startup";
constexpr char kCommonStartup[] = "C:\\ProgramData\\Start Menu\\Programs\\Startup";

// INI files whose section `refused` refuses every write and delete, as a
// file that changes under another program does, while other sections change.
class SectionRefusingProfiles final : public ProfileFile {
 public:
  explicit SectionRefusingProfiles(ProfileFile& inner) : inner_(inner) {}
  std::string refused;

  std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    return inner_.ReadString(file, section, key, fallback);
  }
  void WriteString(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) override {
    Check(file, section);
    inner_.WriteString(file, section, key, value);
  }
  void DeleteKey(const std::string& file, std::string_view section, std::string_view key) override {
    Check(file, section);
    inner_.DeleteKey(file, section, key);
  }
  std::vector<std::string> ReadSection(const std::string& file, std::string_view section) override {
    return inner_.ReadSection(file, section);
  }
  std::shared_ptr<void> Lock(const std::string& file, std::chrono::milliseconds wait) override {
    return inner_.Lock(file, wait);
  }

 private:
  void Check(const std::string& file, std::string_view section) const {
    if (AsciiEqualsNoCase(section, refused)) throw ProfileError("Unable to write to " + file);
  }
  ProfileFile& inner_;
};

class StartupManagerTest : public ::testing::Test {
 protected:
  // The flag decides which view of the registry the manager works through. Without it, changes
  // under HKEY_LOCAL_MACHINE are refused, which the refusal tests rely on.
  explicit StartupManagerTest(bool administrator = false)
      : platform{administrator ? app.platform.registry.Administrator() : app.platform.registry,
                 app.platform.profiles, app.platform.files, app.platform.shell, app.platform.system} {
    // The character after the equals sign selects the verdict: # gives spyware, $ a virus, @ a
    // system process and % general software. The rest is descriptive text.
    app.context.Signatures.ProcessDb = {"spy.exe=#Spy Thing", "vir.exe=$Bad Worm", "sys.exe=@Host",
                                        "tool.exe=%Tool"};
    app.platform.files.CreateFolder("C:\\Program Files\\Tidewall");
    app.platform.files.CreateFolder("C:\\WINDOWS");
    app.platform.shell.SetSpecialFolder(Csidl::Startup, kUserStartup);
    app.platform.shell.SetSpecialFolder(Csidl::CommonStartup, kCommonStartup);
  }

  void Put(RegRoot root, const char* path, const std::string& name, const std::string& data,
           RegType type = RegType::String, RegView view = RegView::Native) {
    auto key = app.platform.registry.Administrator().CreateKey(root, path, view);
    ASSERT_TRUE(key);
    key->WriteValue(name, {type, data + '\0'});
  }
  std::optional<RegValue> Get(RegRoot root, const char* path, const std::string& name,
                              RegView view = RegView::Native) {
    auto key = app.platform.registry.OpenKey(root, path, RegAccess::Read, view);
    return key ? key->ReadValue(name) : std::nullopt;
  }
  void PutShortcut(const std::string& folder, const std::string& name, const std::string& target) {
    const std::string file = folder + "\\" + name + ".lnk";
    ASSERT_TRUE(app.platform.files.PutFile(file, "link"));
    app.platform.shell.SetShortcut(file, {target, "/min", 0});
  }
  // "name|value|location|checked" per row.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (const TStartupRow& row : manager.StartupList)
      rows.push_back(row.ItemName + "|" + row.Value + "|" + row.Location + "|" + (row.Checked ? "on" : "off"));
    return rows;
  }
  TStartupRow* Row(const std::string& name, const std::string& locationStart = "") {
    for (TStartupRow& row : manager.StartupList)
      if (row.ItemName == name && row.Location.rfind(locationStart, 0) == 0) return &row;
    return nullptr;
  }
  void Uncheck(const std::string& name, const std::string& locationStart = "") {
    TStartupRow* row = Row(name, locationStart);
    ASSERT_NE(row, nullptr) << name;
    row->Checked = false;
  }
  void SaveExpectingSuccess() {
    manager.ToolButton4Click();
    ASSERT_FALSE(app.prompter.boxes.empty());
    EXPECT_EQ(app.prompter.boxes.back().text, kStartupSavedText);
  }

  test::TTestApp app;
  Platform platform;
  TStartupManager manager{platform, app.context.Backups, app.context.Quarantine, app.context.MyIni, app.context.AppPath,
                          app.context.Signatures.ProcessDb, app.prompter};
};

// The same, run as an administrator, who may change machine-wide keys.
class StartupManagerAdminTest : public StartupManagerTest {
 protected:
  StartupManagerAdminTest() : StartupManagerTest(true) {}
};

// The signer column over the Startup page's rows: nothing is verified while
// the page fills, each state reads as the column shows it once verified, a
// company the signature does not back is marked, and the option hides only
// a signature by Microsoft that verifies.
TEST_F(StartupManagerTest, SignerColumnShowsEachVerdictAndHidesOnlyVerifiedMicrosoft) {
  const auto program = [&](const std::string& path, const std::string& company) {
    ASSERT_TRUE(app.platform.files.PutFile(path, "MZ"));
    app.platform.shell.SetVersionResource(
        path, {{"\\VarFileInfo\\Translation", std::string("\x09\x04\xB0\x04", 4)},
               {"\\StringFileInfo\\040904B0\\CompanyName", company}});
  };
  program("C:\\Apps\\acme.exe", "Acme Inc.");
  program("C:\\Program Files\\MS\\ms.exe", "Microsoft Corporation");
  program("C:\\Apps\\fake.exe", "Microsoft Corporation");
  program("C:\\Apps\\plain.exe", "Microsoft Corporation");
  app.signatures.SetSigned("C:\\Apps\\acme.exe", "Acme Software LLC");
  app.signatures.SetSigned("C:\\Program Files\\MS\\ms.exe", "Microsoft Windows");
  app.signatures.Set("C:\\Apps\\fake.exe", {SignatureState::Invalid, "Microsoft Corporation", "changed"});
  Put(RegRoot::CurrentUser, kRun, "Acme", "C:\\Apps\\acme.exe /tray");
  Put(RegRoot::CurrentUser, kRun, "MS", "C:\\Program Files\\MS\\ms.exe -boot");
  Put(RegRoot::CurrentUser, kRun, "Fake", "\"C:\\Apps\\fake.exe\"");
  Put(RegRoot::CurrentUser, kRun, "Plain", "C:\\Apps\\plain.exe");
  Put(RegRoot::CurrentUser, kRun, "Gone", "C:\\Apps\\gone.exe");
  TSignerColumn column(app.context.Signers, app.platform.shell, app.context.Options);

  manager.Refresh1Click();
  EXPECT_EQ(app.signatures.Calls(), 0);
  // A file that is not there needs no verifying.
  for (const TStartupRow& row : manager.StartupList)
    EXPECT_EQ(column.Cell(manager.FileOf(row)), row.ItemName == "Gone" ? "File missing" : kSignerChecking) << row.ItemName;

  column.VerifyAll(manager.SignerFiles());
  const struct {
    const char* name;
    const char* cell;
    const char* claim;
  } cases[] = {
      {"Acme", "Signed: Acme Software LLC", ""},
      {"MS", "Signed: Microsoft Windows", ""},
      {"Fake", "Signature invalid", "Claims Microsoft Corporation, not signed by it"},
      {"Plain", "Not signed", "Claims Microsoft Corporation, not signed by it"},
      {"Gone", "File missing", ""},
  };
  for (const auto& c : cases) {
    const TStartupRow* row = Row(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ(column.Cell(manager.FileOf(*row)), c.cell) << c.name;
    EXPECT_EQ(column.Claim(manager.FileOf(*row)), c.claim) << c.name;
  }
  // Verified once each, whatever the column asks afterwards.
  EXPECT_EQ(app.signatures.Calls(), 4);

  EXPECT_FALSE(manager.HideSigned(column));
  app.context.Options.SetChecked(Preference::HideMicrosoft, true);
  manager.Selected = static_cast<int>(Row("Plain") - manager.StartupList.data());
  EXPECT_TRUE(manager.HideSigned(column));
  std::vector<std::string> names;
  for (const TStartupRow& row : manager.StartupList) names.push_back(row.ItemName);
  EXPECT_EQ(names, (std::vector<std::string>{"Acme", "Fake", "Plain", "Gone"}));
  ASSERT_GE(manager.Selected, 0);
  EXPECT_EQ(manager.StartupList[static_cast<size_t>(manager.Selected)].ItemName, "Plain");
}

TEST_F(StartupManagerTest, ListsEveryLocationInOrderAndPassesOverWhatIsNoEntry) {
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\Apps\\tray.exe");
  Put(RegRoot::CurrentUser, kRun, "Expanded", "%ProgramFiles%\\x.exe", RegType::ExpandString);
  Put(RegRoot::CurrentUser, kWindows, "load", "C:\\load.exe");
  Put(RegRoot::CurrentUser, kWindows, "run", "C:\\notread.exe");
  // A flags value before a text one: the text one and every later location still show.
  auto ex = app.platform.registry.CreateKey(RegRoot::CurrentUser, kRunOnceEx);
  ex->WriteInteger("Flags", 20);
  ex->WriteString("Title", "C:\\setup.exe");
  Put(RegRoot::CurrentUser, kWinlogon, "Shell", "Explorer.exe");
  Put(RegRoot::CurrentUser, kWinlogon, "Userinit", "C:\\WINDOWS\\userinit.exe");
  Put(RegRoot::LocalMachine, kRun, "Agent", "\"C:\\Program Files\\Agent\\agent.exe\" -q");
  Put(RegRoot::LocalMachine, kRunOnce, "Flag", "not a path");
  auto& profiles = app.platform.profiles;
  profiles.WriteString("C:\\WINDOWS\\Win.ini", "Windows", "load", "C:\\old.exe");
  profiles.WriteString("C:\\WINDOWS\\System.ini", "boot", "shell", "Explorer.exe");
  PutShortcut(kUserStartup, "Notes", "C:\\notes.exe");
  PutShortcut(kCommonStartup, "Sync", "C:\\sync.exe");
  ASSERT_TRUE(app.platform.files.PutFile(std::string(kUserStartup) + "\\readme.txt", "x"));

  manager.Refresh1Click();

  const std::string user = "HKEY_CURRENT_USER\\Software\\Microsoft\\";
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Tray|C:\\Apps\\tray.exe|" + user + "Windows\\CurrentVersion\\Run\\|on",
                        "Load|C:\\load.exe|" + user + "Windows NT\\CurrentVersion\\Windows\\|on",
                        "Title|C:\\setup.exe|" + user + "Windows\\CurrentVersion\\RunOnceEx|on",
                        "Shell|Explorer.exe|" + user + "Windows NT\\CurrentVersion\\Winlogon\\|on",
                        "Userinit|C:\\WINDOWS\\userinit.exe|" + user + "Windows NT\\CurrentVersion\\Winlogon\\|on",
                        "Agent|\"C:\\Program Files\\Agent\\agent.exe\" -q|"
                        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\|on",
                        "C:\\old.exe|C:\\old.exe|Win.ini|on",
                        "Explorer.exe|Explorer.exe|System.ini|on",
                        "Notes|C:\\notes.exe /min|Startup Menu|on",
                        "Sync|C:\\sync.exe /min|Common_Startup Menu|on",
                    }));
  // Reading created no key.
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::LocalMachine,
                                               "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce"));
}

// Covers the four kinds of signature line and a program that has none. The first case also needs
// the lookup to ignore case, folder and arguments: "C:\x\SPY.EXE /s" must reach the line for
// spy.exe. An unknown program gets the stop sign too, so the marker alone does not mean spyware.
TEST_F(StartupManagerTest, AnalysisMarksSpywareWithTheStopSign) {
  struct Case {
    const char* command;
    const char* analysisStart;
    StartupMarker marker;
  } cases[] = {
      {"C:\\x\\SPY.EXE /s", "(Spyware/Adware)", StartupMarker::Stop},
      {"\"C:\\x\\vir.exe\"", "(Virus/Trojan/Worm)", StartupMarker::Stop},
      {"C:\\x\\sys.exe", "(System Process)", StartupMarker::Good},
      {"C:\\x\\tool.exe", "(General Software)", StartupMarker::Good},
      {"C:\\x\\new.exe", "(Unknown)", StartupMarker::Stop},
  };
  for (const Case& c : cases) {
    const std::string analysis = AnalyseStartupCommand(c.command, "C:\\WINDOWS", app.context.Signatures.ProcessDb);
    // Finding the text at position 0 makes this a prefix check, which leaves the description after
    // the verdict free.
    EXPECT_EQ(analysis.rfind(c.analysisStart, 0), 0u) << c.command << " -> " << analysis;
    EXPECT_EQ(MarkerOf(analysis), c.marker) << c.command;
  }
}

// Every set-aside entry comes back exactly: where it came from, with its
// type, whatever its name and command hold.
TEST_F(StartupManagerAdminTest, DisableAndEnableBringEveryEntryBackAsItWas) {
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\agent.exe");
  Put(RegRoot::CurrentUser, kRun, "agent", "C:\\user agent.exe");
  Put(RegRoot::CurrentUser, kRunOnce, "Setup", "C:\\setup.exe %TEMP%", RegType::ExpandString);
  Put(RegRoot::CurrentUser, kRun, "a=b", "C:\\ab.exe");
  Put(RegRoot::CurrentUser, kRun, "Quoted", "\"C:\\Program Files\\q.exe\"");
  Put(RegRoot::CurrentUser, kRun, " Padded ", " C:\\padded.exe /x ");
  Put(RegRoot::CurrentUser, kWinlogon, "VmApplet", "C:\\WINDOWS\\applet.exe,");
  manager.Refresh1Click();
  const std::vector<std::string> before = Rows();
  for (TStartupRow& row : manager.StartupList) row.Checked = false;
  SaveExpectingSuccess();

  for (const char* name : {"agent", "a=b", "Quoted"}) EXPECT_FALSE(Get(RegRoot::CurrentUser, kRun, name)) << name;
  EXPECT_FALSE(Get(RegRoot::LocalMachine, kRun, "Agent"));
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kRunOnce, "Setup"));
  EXPECT_EQ(app.context.Backups.List().size(), before.size());
  manager.Refresh1Click();
  ASSERT_EQ(manager.StartupList.size(), before.size());
  std::vector<std::string> expected = before;
  for (std::string& row : expected) row.replace(row.rfind('|'), std::string::npos, "|off");
  std::vector<std::string> shown = Rows();
  // Set-aside rows come after the live ones, in the order they were set aside;
  // each still names its own key (without the separator after it).
  for (std::string& row : expected) row.erase(row.rfind("\\|"), 1);
  EXPECT_EQ(shown, expected);

  for (TStartupRow& row : manager.StartupList) row.Checked = true;
  SaveExpectingSuccess();
  EXPECT_EQ(app.platform.profiles.ReadSection(app.context.MyIni.FileName(), kStartupSection).size(), 0u);
  EXPECT_EQ(Get(RegRoot::LocalMachine, kRun, "Agent")->data, std::string("C:\\agent.exe") + '\0');
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "agent")->data, std::string("C:\\user agent.exe") + '\0');
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "a=b")->data, std::string("C:\\ab.exe") + '\0');
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "Quoted")->data, std::string("\"C:\\Program Files\\q.exe\"") + '\0');
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, " Padded ")->data, std::string(" C:\\padded.exe /x ") + '\0');
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRunOnce, "Setup")->type, RegType::ExpandString);
  EXPECT_TRUE(Get(RegRoot::CurrentUser, kWinlogon, "VmApplet"));
  manager.Refresh1Click();
  EXPECT_EQ(Rows(), before);
}

// Set aside and enabled again, a command keeps every quote and blank it had,
// also one whose line was written without its record (by hand or by an
// older version).
TEST_F(StartupManagerTest, ACommandComesBackWithItsQuotesExactly) {
  const std::vector<std::string> commands = {
      "\"C:\\Program Files\\A\\a.exe\"",
      "\"C:\\Program Files\\A\\a.exe\" /min",
      "C:\\A\\a.exe \"C:\\My Files\\x.txt\"",
      "\"C:\\A\\a.exe\" \"x y\" \"\"",
      "'C:\\Program Files\\A\\a.exe'",
      "\"C:\\unclosed quote\\a.exe -x",
      "C:\\A\\a.exe\"",
      " \"C:\\A\\a b.exe\" ",
      "\"\"",
      "C:\\Program Files\\A\\a.exe /x=\"1\"",
  };
  for (size_t i = 0; i < commands.size(); ++i) Put(RegRoot::CurrentUser, kRun, "Q" + std::to_string(i), commands[i]);
  manager.Refresh1Click();
  for (TStartupRow& row : manager.StartupList) row.Checked = false;
  SaveExpectingSuccess();
  // Lines of an older version: the command alone, no record beside it.
  for (size_t i = 0; i < commands.size(); ++i)
    app.context.MyIni.WriteString(kStartupSection, "Old" + std::to_string(i), commands[i]);
  manager.Refresh1Click();
  for (TStartupRow& row : manager.StartupList) row.Checked = true;
  SaveExpectingSuccess();
  for (const char* prefix : {"Q", "Old"})
    for (size_t i = 0; i < commands.size(); ++i) {
      const std::string name = prefix + std::to_string(i);
      const auto value = Get(RegRoot::CurrentUser, kRun, name);
      ASSERT_TRUE(value) << name;
      // The INI file keeps no blank at either end of an old line.
      const std::string expected = prefix[0] == 'Q' ? commands[i] : TrimAtOrBelow(commands[i], ' ');
      EXPECT_EQ(value->data, expected + '\0') << name;
    }
}

// Win.ini and System.ini lines are never changed: Save says so, and the box
// shows the line's true state again.
TEST_F(StartupManagerTest, SaveTellsThatAnIniLineWasNotChanged) {
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\tray.exe");
  app.platform.profiles.WriteString("C:\\WINDOWS\\Win.ini", "Windows", "load", "C:\\old.exe");
  app.platform.profiles.WriteString("C:\\WINDOWS\\System.ini", "boot", "shell", "Explorer.exe");
  manager.Refresh1Click();
  for (TStartupRow& row : manager.StartupList) row.Checked = false;
  manager.ToolButton4Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Warning);
  EXPECT_EQ(app.prompter.boxes[0].text,
            FailureSummary({"The line of Win.ini was not changed: change it in the file itself.",
                            "The line of System.ini was not changed: change it in the file itself."}));
  EXPECT_TRUE(Row("C:\\old.exe")->Checked);
  EXPECT_TRUE(Row("Explorer.exe")->Checked);
  EXPECT_EQ(app.platform.profiles.ReadString("C:\\WINDOWS\\Win.ini", "Windows", "load", ""), "C:\\old.exe");
  // The registry row was still set aside.
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kRun, "Tray"));
}

// Saving acts on differences between a row's box and its present state, so an unchecked row that
// is already set aside must cause no deletion.
TEST_F(StartupManagerTest, SaveLeavesASetAsideRowAloneAndKeepsTheStoreReadable) {
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\tray.exe");
  manager.Refresh1Click();
  Uncheck("Tray");
  SaveExpectingSuccess();
  // The line stays as the section has always held it.
  EXPECT_EQ(app.context.MyIni.ReadString(kStartupSection, "Tray", ""), "C:\\tray.exe");
  // The program is installed again; saving with the old row unchecked must not remove it.
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\new tray.exe");
  // Two rows now share the name Tray, the live one checked and the set-aside one unchecked. The
  // save must not apply the second row's state to the first row's value.
  manager.Refresh1Click();
  SaveExpectingSuccess();
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "Tray")->data, std::string("C:\\new tray.exe") + '\0');
  // A hand-written line without its record comes back as a current-user run value.
  app.context.MyIni.WriteString(kStartupSection, "Old", "C:\\old.exe");
  manager.Refresh1Click();
  // With no record of its origin, the line has only a name and a command, and the restore falls
  // back to the user's Run key.
  Row("Old")->Checked = true;
  SaveExpectingSuccess();
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "Old")->data, std::string("C:\\old.exe") + '\0');
}

// One save carries a change that is refused and one that is allowed. They must be handled
// separately, with the refusal reported in a single box that names the root concerned.
TEST_F(StartupManagerTest, RefusedChangesAreToldAndLoseNothing) {
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\agent.exe");
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\tray.exe");
  manager.Refresh1Click();
  Uncheck("Agent");
  Uncheck("Tray");
  manager.ToolButton4Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_NE(app.prompter.boxes[0].text.find("HKEY_LOCAL_MACHINE"), std::string::npos);
  EXPECT_TRUE(Get(RegRoot::LocalMachine, kRun, "Agent"));
  // A line left here after a refused deletion would show the entry twice, once live and once set
  // aside.
  EXPECT_EQ(app.context.MyIni.ReadString(kStartupSection, "Agent", "none"), "none");
  // The allowed change was still made.
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kRun, "Tray"));
  EXPECT_EQ(app.context.MyIni.ReadString(kStartupSection, "Tray", ""), "C:\\tray.exe");
}

// A value may go only after its backup exists. When the backup cannot be written, the value stays
// in the registry and no set-aside line is left either.
TEST_F(StartupManagerTest, NoValueIsDeletedWithoutItsBackup) {
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\tray.exe");
  // A file where the backup folder should be: no backup can be written.
  ASSERT_TRUE(app.platform.files.PutFile(manager.UserBakFolder(), "in the way"));
  manager.Refresh1Click();
  Uncheck("Tray");
  manager.ToolButton4Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Warning);
  EXPECT_TRUE(Get(RegRoot::CurrentUser, kRun, "Tray"));
  EXPECT_EQ(app.context.MyIni.ReadString(kStartupSection, "Tray", "none"), "none");
}

// Both folders hold a file called App.lnk, so a shared backup folder would make the two collide.
// Each goes to its own folder and has to return to the one it came from.
TEST_F(StartupManagerTest, ShortcutsAreSetAsideApartAndComeBack) {
  PutShortcut(kUserStartup, "App", "C:\\user.exe");
  PutShortcut(kCommonStartup, "App", "C:\\common.exe");
  manager.Refresh1Click();
  for (TStartupRow& row : manager.StartupList) row.Checked = false;
  SaveExpectingSuccess();
  auto& files = app.platform.files;
  // Comparing the bytes shows that the file itself was moved, not merely that some file of that
  // name was made.
  EXPECT_EQ(files.FileBytes(manager.UserBakFolder() + "\\App.lnk"), "link");
  EXPECT_EQ(files.FileBytes(manager.CommonBakFolder() + "\\App.lnk"), "link");
  EXPECT_FALSE(files.FileBytes(std::string(kUserStartup) + "\\App.lnk"));
  manager.Refresh1Click();
  EXPECT_EQ(manager.StartupList.size(), 2u);
  for (TStartupRow& row : manager.StartupList) {
    EXPECT_FALSE(row.Checked);
    row.Checked = true;
  }
  SaveExpectingSuccess();
  EXPECT_TRUE(files.FileBytes(std::string(kUserStartup) + "\\App.lnk"));
  EXPECT_TRUE(files.FileBytes(std::string(kCommonStartup) + "\\App.lnk"));
  EXPECT_FALSE(files.FileBytes(manager.UserBakFolder() + "\\App.lnk"));
}

// Covers two separate obstacles in one save: for App the destination name is taken, and for Held
// the source file is in use. Both shortcuts must stay in place, and one warning covers them.
TEST_F(StartupManagerTest, AShortcutThatCannotBeSetAsideStays) {
  PutShortcut(kUserStartup, "App", "C:\\user.exe");
  PutShortcut(kUserStartup, "Held", "C:\\held.exe");
  // An earlier set-aside copy of the same name is never written over.
  ASSERT_TRUE(app.platform.files.PutFile(manager.UserBakFolder() + "\\App.lnk", "older"));
  app.platform.files.HoldOpen(std::string(kUserStartup) + "\\Held.lnk");
  manager.Refresh1Click();
  // The location is given because the older copy in the backup folder is also called App; the live
  // row's location begins with "Startup".
  Uncheck("App", "Startup");
  Uncheck("Held");
  manager.ToolButton4Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Warning);
  auto& files = app.platform.files;
  EXPECT_EQ(files.FileBytes(manager.UserBakFolder() + "\\App.lnk"), "older");
  EXPECT_TRUE(files.FileBytes(std::string(kUserStartup) + "\\App.lnk"));
  EXPECT_TRUE(files.FileBytes(std::string(kUserStartup) + "\\Held.lnk"));
}

// A removed shortcut, enabled or set aside, goes into the quarantine and can
// be restored; one the quarantine cannot take stays, and the user is told.
TEST_F(StartupManagerTest, ARemovedShortcutGoesIntoTheQuarantine) {
  PutShortcut(kUserStartup, "App", "C:\\user.exe");
  PutShortcut(kCommonStartup, "Held", "C:\\held.exe");
  ASSERT_TRUE(app.platform.files.PutFile(manager.UserBakFolder() + "\\Aside.lnk", "aside"));
  app.platform.shell.SetShortcut(manager.UserBakFolder() + "\\Aside.lnk", {"C:\\aside.exe", "", 0});
  app.platform.files.HoldOpen(std::string(kCommonStartup) + "\\Held.lnk");
  manager.Refresh1Click();
  ASSERT_EQ(manager.StartupList.size(), 3u);
  for (const char* name : {"App", "Aside", "Held"}) {
    const auto at = static_cast<size_t>(Row(name) - manager.StartupList.data());
    app.prompter.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(manager.RemoveItem(at)) << name;
  }
  EXPECT_EQ(Rows(), std::vector<std::string>{"Held|C:\\held.exe /min|Common_Startup Menu|on"});
  ASSERT_EQ(app.prompter.boxes.back().icon, PromptIcon::Warning);
  EXPECT_NE(app.prompter.boxes.back().text.find("Held.lnk"), std::string::npos);
  EXPECT_TRUE(app.platform.files.FileExists(std::string(kCommonStartup) + "\\Held.lnk"));

  TQuarantine& quarantine = app.context.Quarantine;
  const auto entries = quarantine.ReadRegister();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(OriginalFullPath(entries[0]), std::string(kUserStartup) + "\\App.lnk");
  EXPECT_EQ(OriginalFullPath(entries[1]), manager.UserBakFolder() + "\\Aside.lnk");
  EXPECT_EQ(app.platform.files.FileBytes(quarantine.PathOf(entries[0].StoredName)), "link");
  EXPECT_FALSE(app.platform.files.FileExists(std::string(kUserStartup) + "\\App.lnk"));
  for (const TQuarantineEntry& entry : entries) EXPECT_EQ(quarantine.Restore(entry), RestoreResult::Restored);
  EXPECT_EQ(app.platform.files.FileBytes(std::string(kUserStartup) + "\\App.lnk"), "link");
  EXPECT_EQ(app.platform.files.FileBytes(manager.UserBakFolder() + "\\Aside.lnk"), "aside");
}

// Without quotes, Windows could take "C:\Program" as the program and the rest as arguments. The
// value is named after the file, and the new row is judged at once from the signature line for
// tool.exe.
TEST_F(StartupManagerTest, AddProgramQuotesAPathWithBlanks) {
  app.prompter.OpenFile("C:\\Program Files\\Tool\\tool.exe");
  manager.ToolButton11Click();
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "tool.exe")->data, std::string("\"C:\\Program Files\\Tool\\tool.exe\"") + '\0');
  ASSERT_EQ(manager.StartupList.size(), 1u);
  EXPECT_EQ(manager.StartupList[0].Analysis.rfind("(General Software)", 0), 0u);
  // No file chosen stands for a cancelled dialog, which must leave the list as it was.
  app.prompter.OpenFile(std::nullopt);
  manager.ToolButton11Click();
  EXPECT_EQ(manager.StartupList.size(), 1u);
}

// Two entries agree in name and command and differ only in root, so only the row's location can
// tell which one to delete. Rows 0, 1 and 2 are the user's Tray, the machine's Tray and the
// System.ini line.
TEST_F(StartupManagerAdminTest, RemoveDeletesOnlyTheRowsOwnEntry) {
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\tray.exe");
  Put(RegRoot::LocalMachine, kRun, "Tray", "C:\\tray.exe");
  app.platform.profiles.WriteString("C:\\WINDOWS\\System.ini", "boot", "shell", "Explorer.exe");
  manager.Refresh1Click();
  ASSERT_EQ(manager.StartupList.size(), 3u);

  app.prompter.Answer(PromptAnswer::No);
  // False reports that the question was answered No, and nothing has changed.
  EXPECT_FALSE(manager.RemoveItem(0));
  EXPECT_EQ(manager.StartupList.size(), 3u);

  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.RemoveItem(0));
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kRun, "Tray"));
  EXPECT_TRUE(Get(RegRoot::LocalMachine, kRun, "Tray"));
  ASSERT_EQ(manager.StartupList.size(), 2u);

  // An INI line is not removed, and the row says so by staying.
  app.prompter.Answer(PromptAnswer::Yes);
  // After the first removal the System.ini line has moved from row 2 to row 1. The result is true
  // although nothing was removed: it reports the answer Yes, not the outcome.
  EXPECT_TRUE(manager.RemoveItem(1));
  EXPECT_EQ(manager.StartupList.size(), 2u);
  EXPECT_EQ(app.prompter.boxes.back().icon, PromptIcon::Warning);
}

// A run value of hundreds of megabytes (planted to end the tools that read
// it) is listed as too large, with the entries after it; removing it is
// refused, since its backup could not hold it, and the value stays.
TEST_F(StartupManagerTest, AHugeRunValueIsListedAsTooLargeAndStaysWhenItCannotBeSaved) {
  Put(RegRoot::CurrentUser, kRun, "Before", "C:\\before.exe");
  app.platform.registry.PutHugeValue(RegRoot::CurrentUser, kRun, "Huge", RegType::String, 300u << 20);
  Put(RegRoot::CurrentUser, kRun, "After", "C:\\after.exe");
  manager.Refresh1Click();
  const std::string run = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Before|C:\\before.exe|" + run + "|on",
                                              "Huge|(too large to read: 300 MB)|" + run + "|on",
                                              "After|C:\\after.exe|" + run + "|on"}));

  app.prompter.Answer(PromptAnswer::Yes);
  manager.RemoveItem(1);
  ASSERT_FALSE(app.prompter.boxes.empty());
  EXPECT_NE(app.prompter.boxes.back().text.find("too large to save: 300 MB"), std::string::npos)
      << app.prompter.boxes.back().text;
  const auto kept = Get(RegRoot::CurrentUser, kRun, "Huge");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->tooLargeBytes, 300u << 20);
  EXPECT_EQ(Row("Huge")->Value, "(too large to read: 300 MB)");

  // Disabled by "Save", it stays too, and leaves no line behind.
  Uncheck("Huge");
  manager.ToolButton4Click();
  EXPECT_TRUE(Get(RegRoot::CurrentUser, kRun, "Huge"));
  EXPECT_TRUE(app.context.MyIni.ReadSectionValues(kStartupSection).empty());
}

// Spyware names its run value so that tools cut or misread it. Every such
// name is listed (with the entries after it), removed after its backup and
// restored whole.
TEST_F(StartupManagerTest, EveryRunValueNameIsListedRemovedAndRestoredWhole) {
  const std::vector<std::string> names = {"Spy\nHidden",        "Spy\r\n",          std::string("Spy\0Hidden", 10),
                                          "q\"u\"o=te",           "back\\slash",       "Spy (32-bit view)",
                                          "Sp\xC3\xBC \xE6\x97\xA5 \xF0\x9F\x98\x80"};
  for (const std::string& name : names) Put(RegRoot::CurrentUser, kRun, name, "C:\\spy.exe " + ShownName(name));
  Put(RegRoot::CurrentUser, kRun, "Spy", "C:\\kept.exe");
  Put(RegRoot::CurrentUser, kRun, "zz after", "C:\\after.exe");
  manager.Refresh1Click();
  for (const std::string& name : names) {
    const TStartupRow* row = Row(name);
    ASSERT_NE(row, nullptr) << ShownName(name);
    EXPECT_EQ(row->Value, "C:\\spy.exe " + ShownName(name));
  }
  EXPECT_NE(Row("zz after"), nullptr);

  for (const std::string& name : names) {
    size_t at = 0;
    while (at < manager.StartupList.size() && manager.StartupList[at].ItemName != name) ++at;
    ASSERT_LT(at, manager.StartupList.size()) << ShownName(name);
    app.prompter.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(manager.RemoveItem(at));
    EXPECT_FALSE(Get(RegRoot::CurrentUser, kRun, name)) << ShownName(name);
  }
  for (const auto& box : app.prompter.boxes) EXPECT_NE(box.icon, PromptIcon::Warning) << box.text;
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "Spy")->data, "C:\\kept.exe"s + '\0');
  const auto saved = app.context.Backups.List();
  ASSERT_EQ(saved.size(), names.size());
  for (const TBackupEntry& entry : saved) app.context.Backups.Restore(entry.Id);
  for (const std::string& name : names)
    EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, name)->data, "C:\\spy.exe " + ShownName(name) + '\0') << ShownName(name);

  // Set aside and brought back, each name stays whole.
  manager.Refresh1Click();
  for (TStartupRow& row : manager.StartupList)
    row.Checked = std::find(names.begin(), names.end(), row.ItemName) == names.end();
  SaveExpectingSuccess();
  for (const std::string& name : names) EXPECT_FALSE(Get(RegRoot::CurrentUser, kRun, name)) << ShownName(name);
  manager.Refresh1Click();
  for (TStartupRow& row : manager.StartupList) row.Checked = true;
  SaveExpectingSuccess();
  for (const std::string& name : names)
    EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, name)->data, "C:\\spy.exe " + ShownName(name) + '\0') << ShownName(name);
  EXPECT_EQ(Get(RegRoot::CurrentUser, kRun, "Spy")->data, "C:\\kept.exe"s + '\0');
}

// The user agrees but the registry refuses. The row must stay, because it still describes an
// existing entry, and the message names the root that refused.
TEST_F(StartupManagerTest, ARefusedRemovalKeepsTheRowAndTells) {
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\agent.exe");
  manager.Refresh1Click();
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.RemoveItem(0));
  EXPECT_EQ(manager.StartupList.size(), 1u);
  EXPECT_TRUE(Get(RegRoot::LocalMachine, kRun, "Agent"));
  EXPECT_NE(app.prompter.boxes.back().text.find("HKEY_LOCAL_MACHINE"), std::string::npos);
}

// In the window a refusal of HKLM Run offers the restart as administrator;
// a failure of another kind (no backup) is told as before.
TEST_F(StartupManagerTest, InTheWindowARefusalOfRightsOffersTheRestart) {
  app.context.Elevation.EndForRestart = [] { ADD_FAILURE() << "restarted"; };
  TStartupManager window{platform, app.context.Backups, app.context.Quarantine, app.context.MyIni, app.context.AppPath,
                         app.context.Signatures.ProcessDb, app.prompter, &app.context.Elevation};
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\agent.exe");
  window.Refresh1Click();
  app.prompter.Answer(PromptAnswer::Yes);  // remove it?
  app.prompter.Answer(PromptAnswer::No);   // restart?
  EXPECT_TRUE(window.RemoveItem(0));
  for (TStartupRow& row : window.StartupList) row.Checked = false;
  app.prompter.Answer(PromptAnswer::No);
  window.ToolButton4Click();
  ASSERT_EQ(app.prompter.boxes.size(), 3u);
  for (size_t i : {1u, 2u}) {
    EXPECT_NE(app.prompter.boxes[i].text.find("HKEY_LOCAL_MACHINE"), std::string::npos) << i;
    EXPECT_EQ(app.prompter.boxes[i].buttons, PromptButtons::YesNo) << i;
    EXPECT_NE(app.prompter.boxes[i].text.find(kRestartQuestion), std::string::npos) << i;
  }
  EXPECT_TRUE(Get(RegRoot::LocalMachine, kRun, "Agent"));
  EXPECT_EQ(app.context.Elevation.Refusals(), 2);

  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\tray.exe");
  ASSERT_TRUE(app.platform.files.PutFile(window.UserBakFolder(), "in the way"));
  window.Refresh1Click();
  for (TStartupRow& row : window.StartupList) row.Checked = row.ItemName != "Tray";
  window.ToolButton4Click();
  ASSERT_EQ(app.prompter.boxes.size(), 4u);
  EXPECT_EQ(app.prompter.boxes[3].buttons, PromptButtons::Ok);
  EXPECT_EQ(app.context.Elevation.Refusals(), 2);
}

// Selected is an index, so sorting has to move it along with its entry. Here b is row 0 and
// selected; after sorting by name a is row 0 and the selection must be 1.
TEST_F(StartupManagerTest, MenuFollowsTheSelectionAndSortingKeepsIt) {
  Put(RegRoot::CurrentUser, kRun, "b", "C:\\b.exe");
  Put(RegRoot::CurrentUser, kRun, "a", "C:\\a.exe");
  manager.Refresh1Click();
  manager.PMStartupPopup();
  // Before anything is selected, the commands that need a row must be off.
  EXPECT_FALSE(manager.Menu.Setup || manager.Menu.DeleteItem || manager.Menu.OnlineSearch);
  manager.Selected = 0;
  manager.PMStartupPopup();
  EXPECT_TRUE(manager.Menu.Setup && manager.Menu.DeleteItem && manager.Menu.ViewEntry && manager.Menu.OnlineSearch);
  TListSortState state;
  manager.ColumnClick(state, 0, PortableCollation());
  EXPECT_EQ(manager.StartupList[0].ItemName, "a");
  EXPECT_EQ(manager.Selected, 1);
  // Returns the key and the value name of the selected row. The key has its root in front and no
  // closing backslash, unlike the location shown in the list.
  const auto entry = manager.Property1Click();
  EXPECT_EQ(entry.first, "HKEY_CURRENT_USER\\" + std::string(kRun));
  EXPECT_EQ(entry.second, "b");
}

// The "Signer" column sorts by what is known at the click, verifying
// nothing: verified signers in order (rows of one signer together), then
// invalid, not signed and missing; a verdict still pending comes last in
// either direction.
TEST_F(StartupManagerTest, SignerColumnSortsByTheKnownVerdicts) {
  const struct {
    const char* name;
    std::optional<TSignature> signature;  // none: no file
    bool verified;
  } rows[] = {
      {"Plain", TSignature{SignatureState::NotSigned, {}, {}}, true},
      {"Zeta", TSignature{SignatureState::Signed, "Zeta Corp", {}}, true},
      {"Later", TSignature{SignatureState::Signed, "Aardvark Ltd", {}}, false},
      {"Fake", TSignature{SignatureState::Invalid, "Microsoft Corporation", "changed"}, true},
      {"Gone", std::nullopt, true},
      {"Acme", TSignature{SignatureState::Signed, "Acme Software", {}}, true},
      {"AcmeToo", TSignature{SignatureState::Signed, "acme software", {}}, true},
  };
  std::vector<std::string> verified;
  for (const auto& row : rows) {
    const std::string file = std::string("C:\\Apps\\") + row.name + ".exe";
    if (row.signature) {
      ASSERT_TRUE(app.platform.files.PutFile(file, "MZ"));
      app.signatures.Set(file, *row.signature);
    }
    if (row.verified) verified.push_back(file);
    Put(RegRoot::CurrentUser, kRun, row.name, file);
  }
  TSignerColumn column(app.context.Signers, app.platform.shell, app.context.Options);
  manager.Refresh1Click();
  column.VerifyAll(verified);
  const int calls = app.signatures.Calls();
  const auto sorted = [&] {
    std::vector<std::string> names;
    for (const TStartupRow& row : manager.StartupList) names.push_back(row.ItemName);
    return names;
  };
  const auto select = [&](const std::string& name) {
    for (size_t i = 0; i < manager.StartupList.size(); ++i)
      if (manager.StartupList[i].ItemName == name) manager.Selected = static_cast<int>(i);
  };

  TListSortState state;
  select("Fake");
  manager.ColumnClick(state, 4, PortableCollation(), &column);
  const std::vector<std::string> ascending = sorted();
  ASSERT_EQ(ascending.size(), std::size(rows));
  // Case aside, both Acme rows name one signer: together, in either order.
  EXPECT_EQ(std::set<std::string>(ascending.begin(), ascending.begin() + 2), (std::set<std::string>{"Acme", "AcmeToo"}));
  EXPECT_EQ(std::vector<std::string>(ascending.begin() + 2, ascending.end()),
            (std::vector<std::string>{"Zeta", "Fake", "Plain", "Gone", "Later"}));
  EXPECT_EQ(manager.StartupList[static_cast<size_t>(manager.Selected)].ItemName, "Fake");

  manager.ColumnClick(state, 4, PortableCollation(), &column);
  const std::vector<std::string> descending = sorted();
  EXPECT_EQ(std::vector<std::string>(descending.begin(), descending.begin() + 4),
            (std::vector<std::string>{"Gone", "Plain", "Fake", "Zeta"}));
  EXPECT_EQ(descending.back(), "Later");
  EXPECT_EQ(manager.StartupList[static_cast<size_t>(manager.Selected)].ItemName, "Fake");
  EXPECT_EQ(app.signatures.Calls(), calls);
}

// A run value is outside text: "Open Directory" and a Startup-folder row's
// "View Entry" show its program in its folder and never run it.
TEST_F(StartupManagerTest, OpenDirectoryShowsTheProgramInItsFolderAndRunsNothing) {
  for (const char* file : {"C:\\Apps\\tool.exe", "C:\\Notes\\notes.exe"})
    ASSERT_TRUE(app.platform.files.PutFile(file, "MZ"));
  // Cut at its last backslash, this was "C:\Apps\tool.exe ", which the shell runs.
  Put(RegRoot::CurrentUser, kRun, "Crafted", "C:\\Apps\\tool.exe \\");
  Put(RegRoot::CurrentUser, kRun, "Logged", "C:\\Apps\\tool.exe /LOG=C:\\Apps\\x.log");
  PutShortcut(kUserStartup, "Notes", "C:\\Notes\\notes.exe");
  manager.Refresh1Click();
  ASSERT_EQ(manager.StartupList.size(), 3u);
  for (int row = 0; row < 3; ++row) {
    manager.Selected = row;
    manager.OpenFolder1Click();
  }
  EXPECT_EQ(manager.Property1Click(), (std::pair<std::string, std::string>{}));
  using Explored = std::pair<std::string, std::string>;
  const Explored tool{"C:\\Apps", "C:\\Apps\\tool.exe"}, notes{"C:\\Notes", "C:\\Notes\\notes.exe"};
  EXPECT_EQ(app.platform.shell.explored, (std::vector<Explored>{tool, tool, notes, notes}));
  EXPECT_TRUE(app.platform.shell.opened.empty());
  EXPECT_TRUE(app.platform.shell.runs.empty());
}

// 32-bit programs register their autostarts in the machine's keys of the
// 32-bit view; the page lists both views (the other one naming its view),
// and the user's keys, which both views share, once.
TEST_F(StartupManagerTest, TheMachineKeysAreListedInBothViewsEachWithItsView) {
  Put(RegRoot::CurrentUser, kRun, "Tray", "C:\\tray.exe");
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\agent.exe");
  Put(RegRoot::LocalMachine, kRun, "Legacy", "C:\\legacy.exe", RegType::String, kOtherView);
  Put(RegRoot::LocalMachine, kRunOnce, "Once", "C:\\once.exe", RegType::String, kOtherView);
  manager.Refresh1Click();
  const std::string machine = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\";
  const std::string other = ViewSuffix(kOtherView);
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Tray|C:\\tray.exe|HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\|on",
                        "Agent|C:\\agent.exe|" + machine + "Run\\|on",
                        "Legacy|C:\\legacy.exe|" + machine + "Run\\" + other + "|on",
                        "Once|C:\\once.exe|" + machine + "RunOnce\\" + other + "|on",
                    }));
  ASSERT_NE(Row("Legacy"), nullptr);
  EXPECT_EQ(Row("Legacy")->Key, (RegPlace{RegRoot::LocalMachine, kRun, kOtherView}));

  // "View Entry" goes where the registry editor shows the 32-bit view.
  manager.Selected = 2;
  EXPECT_EQ(manager.Property1Click(),
            (std::pair<std::string, std::string>{
                "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run", "Legacy"}));
}

// Common.ini refusing a change midway: each failure is told, and no line is
// ever left without its record, which would come back as a current-user run
// value.
TEST_F(StartupManagerAdminTest, ARefusedCommonIniIsToldAndLeavesNoLineWithoutItsRecord) {
  SectionRefusingProfiles profiles{app.platform.profiles};
  IniFile ini{profiles, app.context.MyIni.FileName()};
  TStartupManager flaky{platform, app.context.Backups, app.context.Quarantine, ini, app.context.AppPath,
                        app.context.Signatures.ProcessDb, app.prompter};
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\agent.exe");
  const std::string where = "HKEY_LOCAL_MACHINE\\" + std::string(kRun);
  const std::string on = "Agent|C:\\agent.exe|" + where + "\\|on", off = "Agent|C:\\agent.exe|" + where + "|off";
  const auto toldRefusal = [&](const char* step) {
    ASSERT_FALSE(app.prompter.boxes.empty()) << step;
    EXPECT_EQ(app.prompter.boxes.back().icon, PromptIcon::Warning) << step;
    EXPECT_NE(app.prompter.boxes.back().text.find("Unable to write to"), std::string::npos) << step;
    app.prompter.boxes.clear();
  };

  for (const char* section : {kStartupOriginSection, kStartupSection}) {
    profiles.refused = section;
    flaky.Refresh1Click();
    flaky.StartupList[0].Checked = false;
    flaky.ToolButton4Click();
    toldRefusal(section);
    EXPECT_TRUE(Get(RegRoot::LocalMachine, kRun, "Agent")) << section;
    manager.Refresh1Click();
    EXPECT_EQ(Rows(), std::vector<std::string>{on}) << section;
  }

  profiles.refused.clear();
  flaky.Refresh1Click();
  flaky.StartupList[0].Checked = false;
  flaky.ToolButton4Click();
  EXPECT_EQ(app.prompter.boxes.back().text, kStartupSavedText);
  profiles.refused = kStartupSection;
  flaky.Refresh1Click();
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(flaky.RemoveItem(0));
  EXPECT_EQ(flaky.StartupList.size(), 1u);
  toldRefusal("remove");
  manager.Refresh1Click();
  EXPECT_EQ(Rows(), std::vector<std::string>{off});

  // Enabled, the value is back; the line that stays keeps its record.
  flaky.StartupList[0].Checked = true;
  flaky.ToolButton4Click();
  toldRefusal("enable");
  EXPECT_EQ(Get(RegRoot::LocalMachine, kRun, "Agent")->data, "C:\\agent.exe"s + '\0');
  manager.Refresh1Click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{on, off}));
}

// Each removal acts in its row's view: the namesake in the other view stays,
// the backup restores into the view the value came from, and a standard user
// is refused and told, in either view.
TEST_F(StartupManagerAdminTest, AnEntryOfTheOtherViewIsRemovedThereAndRestoredThere) {
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\native.exe");
  Put(RegRoot::LocalMachine, kRun, "Agent", "C:\\legacy.exe", RegType::String, kOtherView);
  manager.Refresh1Click();
  ASSERT_EQ(manager.StartupList.size(), 2u);
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.RemoveItem(1));
  EXPECT_EQ(manager.StartupList.size(), 1u);
  EXPECT_FALSE(Get(RegRoot::LocalMachine, kRun, "Agent", kOtherView));
  EXPECT_EQ(Get(RegRoot::LocalMachine, kRun, "Agent")->data, std::string("C:\\native.exe") + '\0');
  const auto saved = app.context.Backups.List();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].View, ResolveView(kOtherView));
  // Restoring a machine-wide key takes an administrator too.
  TBackups restorer{app.platform.registry.Administrator(), app.platform.files, app.platform.profiles,
                    app.context.AppPath};
  restorer.Restore(saved[0].Id);
  EXPECT_EQ(Get(RegRoot::LocalMachine, kRun, "Agent", kOtherView)->data, std::string("C:\\legacy.exe") + '\0');
  EXPECT_EQ(Get(RegRoot::LocalMachine, kRun, "Agent")->data, std::string("C:\\native.exe") + '\0');
}

TEST_F(StartupManagerTest, AStandardUsersRemovalInTheOtherViewIsRefusedAndTold) {
  Put(RegRoot::LocalMachine, kRun, "Legacy", "C:\\legacy.exe", RegType::String, kOtherView);
  manager.Refresh1Click();
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.RemoveItem(0));
  EXPECT_EQ(manager.StartupList.size(), 1u);
  EXPECT_TRUE(Get(RegRoot::LocalMachine, kRun, "Legacy", kOtherView));
  EXPECT_EQ(app.prompter.boxes.back().text,
            RegistryChangeFailure(FullKeyName(RegRoot::LocalMachine, kRun, kOtherView), RegStatus::Refused));
  EXPECT_TRUE(app.context.Backups.List().empty());
}

// Set aside and back: the entry returns to the view it was taken from, and a
// record written before views were kept reads as the build's own view.
TEST_F(StartupManagerAdminTest, ASetAsideEntryOfTheOtherViewComesBackThere) {
  Put(RegRoot::LocalMachine, kRun, "Legacy", "C:\\legacy.exe", RegType::String, kOtherView);
  manager.Refresh1Click();
  Uncheck("Legacy");
  SaveExpectingSuccess();
  EXPECT_FALSE(Get(RegRoot::LocalMachine, kRun, "Legacy", kOtherView));
  manager.Refresh1Click();
  const std::string where = std::string("HKEY_LOCAL_MACHINE\\") + kRun + ViewSuffix(kOtherView);
  EXPECT_EQ(Rows(), std::vector<std::string>{"Legacy|C:\\legacy.exe|" + where + "|off"});
  manager.StartupList[0].Checked = true;
  SaveExpectingSuccess();
  EXPECT_EQ(Get(RegRoot::LocalMachine, kRun, "Legacy", kOtherView)->data, std::string("C:\\legacy.exe") + '\0');
  EXPECT_FALSE(Get(RegRoot::LocalMachine, kRun, "Legacy"));

  app.context.MyIni.WriteString(kStartupSection, "Old", "C:\\old.exe");
  app.context.MyIni.WriteString(kStartupOriginSection, "Old",
                                std::string("1|HKEY_LOCAL_MACHINE\\") + kRun + "|Old|C:\\old.exe");
  manager.Refresh1Click();
  ASSERT_NE(Row("Old"), nullptr);
  EXPECT_EQ(Row("Old")->Key, (RegPlace{RegRoot::LocalMachine, kRun, RegView::Native}));
}


constexpr char kNt[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\";
constexpr char kMachineWinlogon[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// The points beyond the run keys, one case per kind: each is listed in every
// view it is kept apart in (named after its program where a key per program
// holds it), removed there alone with its backup, and the backup brings it
// back into its own view; set aside and enabled again, it comes back as well.
TEST_F(StartupManagerAdminTest, EveryOtherAutostartPointIsListedInBothViewsRemovedAndRestored) {
  const struct Case {
    std::string key;  // below HKEY_LOCAL_MACHINE
    const char* value;
    const char* item;
    bool shared;  // both views see one key
  } cases[] = {
      {kNt + "Image File Execution Options\\Notepad.exe"s, "Debugger", "Notepad.exe", false},
      {kNt + "SilentProcessExit\\calc.exe"s, "MonitorProcess", "calc.exe", false},
      {"Software\\Microsoft\\Active Setup\\Installed Components\\{5A1B-77}", "StubPath", "{5A1B-77}", false},
      {kNt + "Windows"s, "AppInit_DLLs", "AppInit_DLLs", false},
      {"System\\CurrentControlSet\\Control\\Session Manager\\AppCertDlls", "Hook", "Hook", true},
      {kMachineWinlogon, "Taskman", "Taskman", false},
      {kMachineWinlogon + "\\Notify\\TwNotify"s, "DllName", "TwNotify", false},
  };
  const auto command = [](const Case& c, RegView view) {
    return "C:\\x\\" + std::string(c.item) + (view == RegView::Native ? ".native" : ".other") + " /s";
  };
  std::vector<std::string> expected;
  for (const Case& c : cases)
    for (const RegView view : {RegView::Native, kOtherView}) {
      if (c.shared && view != RegView::Native) continue;
      Put(RegRoot::LocalMachine, c.key.c_str(), c.value, command(c, view), RegType::String, view);
      if (std::string(c.value) == "AppInit_DLLs")
        app.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine, c.key, view)->WriteInteger(
            "LoadAppInit_DLLs", 1);
      expected.push_back(std::string(c.item) + "|" + command(c, view) + "|HKEY_LOCAL_MACHINE\\" + c.key + "\\" +
                         ViewSuffix(view) + "|on");
    }
  // The same entry in both views is listed once, as where the system shows
  // both views one key.
  for (const RegView view : {RegView::Native, kOtherView})
    Put(RegRoot::LocalMachine, (kNt + "Image File Execution Options\\twin.exe"s).c_str(), "Debugger", "C:\\x\\t.exe",
        RegType::String, view);
  expected.push_back("twin.exe|C:\\x\\t.exe|HKEY_LOCAL_MACHINE\\"s + kNt +
                     "Image File Execution Options\\twin.exe\\|on");
  // Keys per program without the value, or with it empty, start nothing.
  Put(RegRoot::LocalMachine, (kNt + "Image File Execution Options\\empty.exe"s).c_str(), "Debugger", "");
  Put(RegRoot::LocalMachine, (kNt + "Image File Execution Options\\other.exe"s).c_str(), "GlobalFlag", "512");

  manager.Refresh1Click();
  std::vector<std::string> rows = Rows();
  std::sort(rows.begin(), rows.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(rows, expected);

  // Set aside and enabled again: the rows keep their program's name.
  for (TStartupRow& row : manager.StartupList) row.Checked = false;
  SaveExpectingSuccess();
  manager.Refresh1Click();
  for (const Case& c : cases) {
    ASSERT_NE(Row(c.item), nullptr) << c.item;
    EXPECT_TRUE(Row(c.item)->Disabled) << c.item;
    EXPECT_FALSE(Get(RegRoot::LocalMachine, c.key.c_str(), c.value)) << c.item;
  }
  for (TStartupRow& row : manager.StartupList) row.Checked = true;
  SaveExpectingSuccess();
  manager.Refresh1Click();
  rows = Rows();
  std::sort(rows.begin(), rows.end());
  ASSERT_EQ(rows, expected);

  std::vector<std::string> before;
  for (const TBackupEntry& entry : app.context.Backups.List()) before.push_back(entry.Id);
  while (!manager.StartupList.empty()) {
    app.prompter.Answer(PromptAnswer::Yes);
    const size_t count = manager.StartupList.size();
    ASSERT_TRUE(manager.RemoveItem(0));
    ASSERT_EQ(manager.StartupList.size(), count - 1) << app.prompter.boxes.back().text;
  }
  for (const Case& c : cases)
    for (const RegView view : {RegView::Native, kOtherView})
      EXPECT_FALSE(Get(RegRoot::LocalMachine, c.key.c_str(), c.value, view)) << c.item;
  std::vector<std::string> removals;
  for (const TBackupEntry& entry : app.context.Backups.List())
    if (std::find(before.begin(), before.end(), entry.Id) == before.end()) removals.push_back(entry.Id);
  ASSERT_EQ(removals.size(), expected.size());
  TBackups restorer{app.platform.registry.Administrator(), app.platform.files, app.platform.profiles,
                    app.context.AppPath};
  for (const std::string& id : removals) restorer.Restore(id);
  manager.Refresh1Click();
  rows = Rows();
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, expected);
}

TEST_F(StartupManagerTest, AppInitDllsAreListedOnlyWhileWindowsLoadsThem) {
  const std::string key = kNt + "Windows"s;
  const struct {
    std::optional<uint32_t> load;
    const char* dlls;
    bool listed;
  } cases[] = {
      {1, "C:\\x\\hook.dll", true}, {0, "C:\\x\\hook.dll", false}, {std::nullopt, "C:\\x\\hook.dll", false},
      {1, "", false},               {1, "  ", false},
  };
  for (const auto& c : cases) {
    auto written = app.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine, key);
    written->DeleteValue("LoadAppInit_DLLs");
    if (c.load) written->WriteInteger("LoadAppInit_DLLs", *c.load);
    written->WriteString("AppInit_DLLs", c.dlls);
    manager.Refresh1Click();
    EXPECT_EQ(Row("AppInit_DLLs") != nullptr, c.listed) << c.dlls << " " << c.load.value_or(99);
  }
}

TEST(StartupLogonValues, WindowsOwnValuesAreRecognised) {
  const struct {
    const char* name;
    const char* data;
    bool own;
  } cases[] = {
      {"Shell", "explorer.exe", true},
      {"shell", " Explorer.EXE ", true},
      {"Shell", "C:\\Windows\\explorer.exe", true},
      {"Shell", "explorer.exe, C:\\x\\spy.exe", false},
      {"Shell", "C:\\x\\explorer.exe", false},
      {"Userinit", "C:\\Windows\\system32\\userinit.exe,", true},
      {"Userinit", "c:\\WINDOWS\\System32\\USERINIT.exe", true},
      {"Userinit", "C:\\Windows\\system32\\userinit.exe,C:\\x\\spy.exe,", false},
      {"Userinit", "C:\\x\\system32\\userinit.exe,", false},
      {"Taskman", "C:\\Windows\\taskmgr.exe", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsWindowsLogonValue(c.name, c.data, "C:\\Windows"), c.own) << c.name << " " << c.data;
  EXPECT_EQ(WindowsLogonValue("Userinit", "D:\\WIN"), "D:\\WIN\\system32\\userinit.exe,");
  EXPECT_EQ(WindowsLogonValue("Taskman", "D:\\WIN"), "");
}

// Windows' own logon values are shown as such and never removed nor set
// aside; a changed one of the machine is repaired to Windows' own (saved
// first, so the backup brings the change back), the user's own is deleted;
// neither can be set aside.
TEST_F(StartupManagerAdminTest, LogonValuesAreRepairedNotDeletedAndWindowsOwnAreKept) {
  const std::string own = "C:\\WINDOWS\\system32\\userinit.exe,";
  Put(RegRoot::LocalMachine, kMachineWinlogon, "Shell", "explorer.exe");
  Put(RegRoot::LocalMachine, kMachineWinlogon, "Userinit", own + "C:\\x\\spy.exe,");
  Put(RegRoot::LocalMachine, kMachineWinlogon, "Userinit", own, RegType::String, kOtherView);
  Put(RegRoot::CurrentUser, kWinlogon, "Shell", "C:\\x\\spy.exe");
  manager.Refresh1Click();
  ASSERT_EQ(manager.StartupList.size(), 4u);
  const auto rowOf = [&](RegRoot root, const char* name, RegView view) -> size_t {
    for (size_t i = 0; i < manager.StartupList.size(); ++i) {
      const TStartupRow& row = manager.StartupList[i];
      if (row.Key.root == root && row.ItemName == name && row.Key.view == view) return i;
    }
    ADD_FAILURE() << name;
    return 0;
  };
  const TStartupRow& shell = manager.StartupList[rowOf(RegRoot::LocalMachine, "Shell", RegView::Native)];
  EXPECT_EQ(shell.Analysis, kStartupWindowsDefault);
  EXPECT_EQ(MarkerOf(shell.Analysis), StartupMarker::Good);
  EXPECT_NE(manager.StartupList[rowOf(RegRoot::LocalMachine, "Userinit", RegView::Native)].Analysis,
            kStartupWindowsDefault);
  EXPECT_EQ(manager.StartupList[rowOf(RegRoot::LocalMachine, "Userinit", kOtherView)].Analysis,
            kStartupWindowsDefault);

  // Unchecked, none is set aside: each box goes back, and the message says why.
  for (TStartupRow& row : manager.StartupList) row.Checked = false;
  manager.ToolButton4Click();
  EXPECT_NE(app.prompter.boxes.back().text.find("Windows cannot log on without it"), std::string::npos);
  for (const TStartupRow& row : manager.StartupList) EXPECT_TRUE(row.Checked) << row.ItemName;
  EXPECT_TRUE(app.context.Backups.List().empty());
  EXPECT_TRUE(app.platform.profiles.ReadSection(app.context.MyIni.FileName(), kStartupSection).empty());

  // Windows' own: refused, told, kept, nothing saved.
  for (const auto& [name, view] : {std::pair{"Shell", RegView::Native}, std::pair{"Userinit", kOtherView}}) {
    app.prompter.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(manager.RemoveItem(rowOf(RegRoot::LocalMachine, name, view)));
    EXPECT_EQ(app.prompter.boxes.back().icon, PromptIcon::Warning);
    EXPECT_NE(app.prompter.boxes.back().text.find("holds Windows' own value"), std::string::npos);
    EXPECT_TRUE(Get(RegRoot::LocalMachine, kMachineWinlogon, name, view)) << name;
  }
  EXPECT_EQ(manager.StartupList.size(), 4u);
  EXPECT_TRUE(app.context.Backups.List().empty());

  // The machine's changed Userinit: Windows' own is written back, the row stays as it.
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.RemoveItem(rowOf(RegRoot::LocalMachine, "Userinit", RegView::Native)));
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMachineWinlogon, "Userinit")->data, own + '\0');
  const TStartupRow& repaired = manager.StartupList[rowOf(RegRoot::LocalMachine, "Userinit", RegView::Native)];
  EXPECT_EQ(repaired.Value, own);
  EXPECT_EQ(repaired.Analysis, kStartupWindowsDefault);
  // The user's Shell only stands in for the machine's: it is deleted.
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.RemoveItem(rowOf(RegRoot::CurrentUser, "Shell", RegView::Native)));
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kWinlogon, "Shell"));
  EXPECT_EQ(manager.StartupList.size(), 3u);

  const auto saved = app.context.Backups.List();
  ASSERT_EQ(saved.size(), 2u);
  TBackups restorer{app.platform.registry.Administrator(), app.platform.files, app.platform.profiles,
                    app.context.AppPath};
  for (const TBackupEntry& entry : saved) restorer.Restore(entry.Id);
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMachineWinlogon, "Userinit")->data, own + "C:\\x\\spy.exe," + '\0');
  EXPECT_EQ(Get(RegRoot::CurrentUser, kWinlogon, "Shell")->data, "C:\\x\\spy.exe"s + '\0');
}

TEST_F(StartupManagerTest, AStandardUsersRepairOfALogonValueIsRefusedAndTold) {
  const std::string changed = "C:\\WINDOWS\\system32\\userinit.exe,C:\\x\\spy.exe,";
  Put(RegRoot::LocalMachine, kMachineWinlogon, "Userinit", changed);
  manager.Refresh1Click();
  ASSERT_EQ(manager.StartupList.size(), 1u);
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.RemoveItem(0));
  EXPECT_EQ(app.prompter.boxes.back().text,
            RegistryChangeFailure(FullKeyName(RegRoot::LocalMachine, kMachineWinlogon), RegStatus::Refused));
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMachineWinlogon, "Userinit")->data, changed + '\0');
  EXPECT_EQ(manager.StartupList[0].Value, changed);
  EXPECT_TRUE(app.context.Backups.List().empty());
}

}  // namespace
}  // namespace tw
