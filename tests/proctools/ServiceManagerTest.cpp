#include "proctools/ServiceManager.h"

#include <gtest/gtest.h>

#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kServices[] = "SYSTEM\\CurrentControlSet\\Services\\";
constexpr char kSvchost[] = "C:\\WINDOWS\\system32\\svchost.exe";
constexpr char kSpy[] = "C:\\Program Files\\Spy\\spysvc.exe";

// The page over the memory platform, as a standard user or an administrator.
class ServiceManagerTest : public ::testing::Test {
 protected:
  explicit ServiceManagerTest(bool administrator = false)
      : platform{administrator ? app.platform.registry.Administrator() : app.platform.registry,
                 app.platform.profiles, app.platform.files, app.platform.shell, app.platform.system},
        manager(platform, administrator ? app.services.Administrator() : app.services.StandardUser(),
                app.context.Backups, app.context.Quarantine, app.context.HijackList, app.context.Signatures.ProcessDb, app.prompter) {
    app.platform.files.CreateFolder("C:\\Program Files\\Tidewall");
    Program(kSvchost, "Microsoft Corporation");
    Program(kSpy, "Spy Soft");
  }

  void Program(const std::string& path, const std::string& company) {
    ASSERT_TRUE(app.platform.files.PutFile(path, "MZ"));
    app.platform.shell.SetVersionResource(
        path, {{"\\VarFileInfo\\Translation", std::string("\x09\x04\xB0\x04", 4)},
               {"\\StringFileInfo\\040904B0\\CompanyName", company}});
  }
  std::unique_ptr<RegistryKey> Key(const std::string& service) {
    return std::move(app.platform.registry.Administrator().CreateKey(RegRoot::LocalMachine, kServices + service).key);
  }
  // "name|description|state|startup|path|analyze" per row.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const TServiceRow& r : manager.ServiceList)
      rows.push_back(r.KeyName + "|" + r.Description + "|" + r.State + "|" + r.Startup + "|" + r.Path + "|" +
                     r.Analyze);
    return rows;
  }
  void Select(const std::string& key) {
    manager.Selected = -1;
    for (size_t i = 0; i < manager.ServiceList.size(); ++i)
      if (manager.ServiceList[i].KeyName == key) manager.Selected = static_cast<int>(i);
    ASSERT_GE(manager.Selected, 0) << key;
  }
  const TServiceRow& Row(const std::string& key) {
    Select(key);
    return manager.ServiceList[static_cast<size_t>(manager.Selected)];
  }
  void RestoreAsAdministrator(const std::string& id) {
    TBackups(app.platform.registry.Administrator(), app.platform.files, app.platform.profiles,
             test::TTestSystem::kAppPath)
        .Restore(id);
  }
  std::vector<std::string> HijackRows() const {
    std::vector<std::string> rows;
    for (const THijackRow& row : app.context.HijackList.Rows()) rows.push_back(row.Description + ": " + row.ItemName);
    return rows;
  }

  test::TTestApp app;
  Platform platform;
  TServiceManager manager;
};

class AdminServiceManagerTest : public ServiceManagerTest {
 protected:
  AdminServiceManagerTest() : ServiceManagerTest(true) {}
};

TEST_F(ServiceManagerTest, ListsEachServiceFromItsOwnKeyAndJudgesItsProgram) {
  MemoryServices& s = app.services;
  s.Add("Dhcp", "DHCP Client", "%SystemRoot%\\system32\\svchost.exe -k netsvcs", ServiceStartType::Auto,
        ServiceState::Running);
  Key("Dhcp")->WriteString("Description", "Gets addresses");
  // Odd value types cost only that value; a missing "Start" is "Unknown", not the previous row's.
  s.Add("Odd", "Odd Types", kSpy, ServiceStartType::Disabled, ServiceState::Paused);
  Key("Odd")->WriteInteger("Description", 7);
  Key("Odd")->DeleteValue("Start");
  // No description after one that has none; a start type Windows does not define.
  s.Add("SpySvc", "Spy Service", std::string("\"") + kSpy + "\" /run", ServiceStartType::Manual);
  Key("SpySvc")->WriteInteger("Start", 9);
  s.Add("Pending", "Pending", kSvchost, ServiceStartType::Boot, ServiceState::StartPending);
  s.SetProgress("Pending", {0, 0, true});
  s.Add("Locked", "Locked", kSvchost, ServiceStartType::System);
  s.DenyAccess("Locked");
  s.Add("NoType", "No Type", kSpy);
  Key("NoType")->DeleteValue("Type");

  manager.Refresh2Click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Dhcp|Gets addresses|Running|Auto_Start|C:\\WINDOWS\\SYSTEM32\\SVCHOST.EXE -K NETSVCS|"
                        "Windows System File",
                        "Odd||Running|Unknown|C:\\PROGRAM FILES\\SPY\\SPYSVC.EXE|Distrustful File",
                        "SpySvc||Stopped|Unknown|\"C:\\PROGRAM FILES\\SPY\\SPYSVC.EXE\" /RUN|Distrustful File",
                        "Pending||Running|Boot_Start|C:\\WINDOWS\\SYSTEM32\\SVCHOST.EXE|Windows System File",
                        "Locked||Unknown|System_Start|C:\\WINDOWS\\SYSTEM32\\SVCHOST.EXE|Windows System File",
                    }));
  // Every rebuild feeds the hijack list again.
  manager.Refresh2Click();
  EXPECT_EQ(HijackRows(), (std::vector<std::string>{"System Service: Odd", "System Service: SpySvc",
                                                    "System Service: Odd", "System Service: SpySvc"}));
  EXPECT_EQ(app.context.HijackList.Rows()[0].Image, kSystemServiceHijackImage);
}

// Whether a service's program belongs to Windows: a signature decides
// wherever there is one, the version information only for a file that
// carries none. The fill takes the verdicts known; those that come later
// judge the rows again, and a row turned distrustful joins the hijack list.
TEST_F(ServiceManagerTest, ASignatureDecidesWhetherAProgramIsAWindowsSystemFile) {
  const TSignature notSigned{SignatureState::NotSigned, {}, {}};
  const TSignature invalid{SignatureState::Invalid, "Microsoft Corporation", "changed after signing"};
  const TSignature byMicrosoft{SignatureState::Signed, "Microsoft Windows", {}};
  const TSignature byOther{SignatureState::Signed, "Spy Soft Ltd", {}};
  const struct {
    const char* name;
    const char* company;
    TSignature signature;
    const char* analyze;
  } cases[] = {
      {"Unsigned", "Microsoft Corporation", notSigned, kSystemFileText},
      {"UnsignedOther", "Spy Soft", notSigned, kDistrustfulFileText},
      {"Tampered", "Microsoft Corporation", invalid, kDistrustfulFileText},
      {"SignedOther", "Microsoft Corporation", byOther, kDistrustfulFileText},
      {"SignedMicrosoft", "", byMicrosoft, kSystemFileText},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("C:\\Program Files\\S\\") + c.name + ".exe";
    Program(path, c.company);
    app.signatures.Set(path, c.signature);
    app.services.Add(c.name, c.name, path);
  }
  TSignerColumn column(app.context.Signers, app.platform.shell, app.context.Options);
  TServiceManager judged(platform, app.services.StandardUser(), app.context.Backups, app.context.Quarantine,
                         app.context.HijackList, app.context.Signatures.ProcessDb, app.prompter, nullptr,
                         &app.context.Signers);
  judged.Refresh2Click();
  EXPECT_EQ(app.signatures.Calls(), 0);
  // Nothing known yet: the version information alone, as without signatures.
  std::vector<std::string> before;
  for (const TServiceRow& row : judged.ServiceList) before.push_back(row.KeyName + "|" + row.Analyze);
  EXPECT_EQ(before, (std::vector<std::string>{"Unsigned|Windows System File", "UnsignedOther|Distrustful File",
                                              "Tampered|Windows System File", "SignedOther|Windows System File",
                                              "SignedMicrosoft|Distrustful File"}));

  column.VerifyAll(judged.SignerFiles());
  EXPECT_FALSE(judged.TakeVerdicts(column));
  ASSERT_EQ(judged.ServiceList.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(judged.ServiceList[i].Analyze, cases[i].analyze) << cases[i].name;
  EXPECT_EQ(HijackRows(), (std::vector<std::string>{"System Service: UnsignedOther", "System Service: Tampered",
                                                    "System Service: SignedOther"}));
}

// The hijack scan's refill has no window to wait for verdicts: each
// service is judged by its verified signature at once, whatever its version
// information claims.
TEST_F(ServiceManagerTest, AFillNoWindowWatchesJudgesByVerifiedSignatures) {
  const struct {
    const char* name;
    TSignature signature;
    bool hijack;
  } cases[] = {
      {"Tampered", {SignatureState::Invalid, "Microsoft Corporation", "changed after signing"}, true},
      {"SignedOther", {SignatureState::Signed, "Spy Soft Ltd", {}}, true},
      {"SignedMicrosoft", {SignatureState::Signed, "Microsoft Windows", {}}, false},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    const std::string path = std::string("C:\\Program Files\\S\\") + c.name + ".exe";
    Program(path, "Microsoft Corporation");
    app.signatures.Set(path, c.signature);
    app.services.Add(c.name, c.name, path);
    if (c.hijack) expected.push_back(std::string("System Service: ") + c.name);
  }
  TServiceManager judged(platform, app.services.StandardUser(), app.context.Backups, app.context.Quarantine,
                         app.context.HijackList, app.context.Signatures.ProcessDb, app.prompter, nullptr,
                         &app.context.Signers);
  judged.RefreshVerified();
  EXPECT_EQ(HijackRows(), expected);
  ASSERT_EQ(judged.ServiceList.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(judged.ServiceList[i].Analyze, cases[i].hijack ? kDistrustfulFileText : kSystemFileText)
        << cases[i].name;
  // The verdicts are cached: the window's next fill judges by them at once.
  const int calls = app.signatures.Calls();
  app.context.HijackList.Clear();
  judged.Refresh2Click();
  EXPECT_EQ(app.signatures.Calls(), calls);
  EXPECT_EQ(HijackRows(), expected);
}

// The "Signer" column sorts by the verdicts known, a pending one last.
TEST_F(ServiceManagerTest, SignerColumnSortsByTheKnownVerdicts) {
  const struct {
    const char* name;
    TSignature signature;
    bool verified;
  } cases[] = {
      {"Pending", {SignatureState::Signed, "Aardvark Ltd", {}}, false},
      {"Unsigned", {SignatureState::NotSigned, {}, {}}, true},
      {"Windows", {SignatureState::Signed, "Microsoft Windows", {}}, true},
  };
  std::vector<std::string> verified;
  for (const auto& c : cases) {
    const std::string path = std::string("C:\\Program Files\\S\\") + c.name + ".exe";
    Program(path, "Microsoft Corporation");
    app.signatures.Set(path, c.signature);
    app.services.Add(c.name, c.name, path);
    if (c.verified) verified.push_back(path);
  }
  TSignerColumn column(app.context.Signers, app.platform.shell, app.context.Options);
  manager.Refresh2Click();
  column.VerifyAll(verified);
  const auto order = [&] {
    std::vector<std::string> names;
    for (const TServiceRow& row : manager.ServiceList) names.push_back(row.KeyName);
    return names;
  };
  TListSortState state;
  manager.ColumnClick(state, 6, PortableCollation(), &column);
  EXPECT_EQ(order(), (std::vector<std::string>{"Windows", "Unsigned", "Pending"}));
  manager.ColumnClick(state, 6, PortableCollation(), &column);
  EXPECT_EQ(order(), (std::vector<std::string>{"Unsigned", "Windows", "Pending"}));
}

// A description of hundreds of megabytes is shown as too large; the list
// goes on with the services after it.
TEST_F(ServiceManagerTest, AHugeValueIsShownAsTooLargeAndTheListGoesOn) {
  MemoryServices& s = app.services;
  s.Add("Huge", "Huge", kSpy, ServiceStartType::Manual);
  app.platform.registry.PutHugeValue(RegRoot::LocalMachine, kServices + std::string("Huge"), "Description",
                                     RegType::String, 400u << 20);
  s.Add("Next", "Next", kSvchost, ServiceStartType::Auto, ServiceState::Running);
  manager.Refresh2Click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Huge|(too large to read: 400 MB)|Stopped|Manual_Start|C:\\PROGRAM FILES\\SPY\\SPYSVC.EXE|"
                        "Distrustful File",
                        "Next||Running|Auto_Start|C:\\WINDOWS\\SYSTEM32\\SVCHOST.EXE|Windows System File"}));
}

// A service of the shared host is the DLL it names: the row shows it after
// the host's command and the verdict is the DLL's.
TEST_F(ServiceManagerTest, ASharedHostsServiceIsJudgedByItsDll) {
  const std::string host = "%SystemRoot%\\system32\\svchost.exe -k netsvcs";
  Program("C:\\WINDOWS\\system32\\wuaueng.dll", "Microsoft Corporation");
  Program("C:\\WINDOWS\\system32\\spyhost.dll", "Microsoft Corporation");
  Program("C:\\Program Files\\Spy\\evil.dll", "Spy Soft");
  Program("C:\\WINDOWS\\system32\\foreign.dll", "Spy Soft");
  ASSERT_TRUE(app.platform.files.PutFile("C:\\WINDOWS\\system32\\unmarked.dll", "MZ"));
  app.context.Signatures.ProcessDb = {"spyhost.dll=#Spy Host"};
  struct Case {
    const char* name;
    const char* image;
    const char* where;  // "Parameters", "key" (the service key itself) or "both"
    RegType type;
    const char* dll;
    const char* path;  // the Path column after the command
    const char* analyze;
  };
  const Case cases[] = {
      {"Wuau", host.c_str(), "Parameters", RegType::ExpandString, "%SystemRoot%\\system32\\wuaueng.dll",
       " -> C:\\WINDOWS\\SYSTEM32\\WUAUENG.DLL", kSystemFileText},
      {"Evil", host.c_str(), "Parameters", RegType::ExpandString, "%ProgramFiles%\\Spy\\evil.dll",
       " -> C:\\PROGRAM FILES\\SPY\\EVIL.DLL", kDistrustfulFileText},
      // Older services keep the value in their own key.
      {"OldEvil", host.c_str(), "key", RegType::String, "C:\\Program Files\\Spy\\evil.dll",
       " -> C:\\PROGRAM FILES\\SPY\\EVIL.DLL", kDistrustfulFileText},
      // Parameters wins over the service key.
      {"Both", host.c_str(), "both", RegType::String, "C:\\Program Files\\Spy\\evil.dll",
       " -> C:\\PROGRAM FILES\\SPY\\EVIL.DLL", kDistrustfulFileText},
      // Naming Microsoft does not clear a DLL the process table lists.
      {"Forged", host.c_str(), "Parameters", RegType::String, "C:\\WINDOWS\\system32\\spyhost.dll",
       " -> C:\\WINDOWS\\SYSTEM32\\SPYHOST.DLL", kDistrustfulFileText},
      // Of the Windows folder: one naming no maker is the system's (as Wine's
      // are), one naming another maker is not, nor is a missing one.
      {"Unmarked", host.c_str(), "Parameters", RegType::String, "C:\\WINDOWS\\system32\\unmarked.dll",
       " -> C:\\WINDOWS\\SYSTEM32\\UNMARKED.DLL", kSystemFileText},
      {"Foreign", host.c_str(), "Parameters", RegType::String, "C:\\WINDOWS\\system32\\foreign.dll",
       " -> C:\\WINDOWS\\SYSTEM32\\FOREIGN.DLL", kDistrustfulFileText},
      {"Gone", host.c_str(), "Parameters", RegType::String, "C:\\WINDOWS\\system32\\gone.dll",
       " -> C:\\WINDOWS\\SYSTEM32\\GONE.DLL", kDistrustfulFileText},
      // A program of its own is judged by itself, whatever value its key holds.
      {"OwnExe", kSpy, "Parameters", RegType::String, "C:\\WINDOWS\\system32\\wuaueng.dll", "",
       kDistrustfulFileText},
      // No value, or one that is not text: the host's own verdict.
      {"NoDll", host.c_str(), "none", RegType::String, "", "", kSystemFileText},
      {"Number", host.c_str(), "Parameters", RegType::DWord, "", "", kSystemFileText},
  };
  for (const Case& c : cases) {
    app.services.Add(c.name, c.name, c.image, ServiceStartType::Auto, ServiceState::Running);
    const std::string where = c.where;
    if (where == "none") continue;
    if (c.type == RegType::DWord) {
      Key(std::string(c.name) + "\\Parameters")->WriteInteger("ServiceDll", 1);
      continue;
    }
    if (where == "key" || where == "both") Key(c.name)->WriteString("ServiceDll", where == "both" ? "x.dll" : c.dll, c.type);
    if (where != "key") Key(std::string(c.name) + "\\Parameters")->WriteString("ServiceDll", c.dll, c.type);
  }
  manager.Refresh2Click();
  for (const Case& c : cases) {
    const TServiceRow& row = Row(c.name);
    EXPECT_EQ(ServicePathText(row), row.Path + c.path) << c.name;
    EXPECT_EQ(row.Analyze, c.analyze) << c.name;
  }
  EXPECT_EQ(Row("Evil").Path, "C:\\WINDOWS\\SYSTEM32\\SVCHOST.EXE -K NETSVCS");
}

TEST_F(ServiceManagerTest, AManagerThatCannotBeOpenedIsToldAndListsNothing) {
  app.services.Add("Dhcp", "DHCP Client", kSvchost);
  app.services.SetManagerUnavailable(true);
  manager.Refresh2Click();
  EXPECT_TRUE(manager.ServiceList.empty());
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_NE(app.prompter.boxes[0].text.find("could not be listed"), std::string::npos);
}

TEST_F(ServiceManagerTest, MenuFollowsTheSelectedRowsStartType) {
  app.services.Add("A", "A", kSpy, ServiceStartType::Auto);
  app.services.Add("M", "M", kSpy, ServiceStartType::Manual);
  app.services.Add("D", "D", kSpy, ServiceStartType::Disabled);
  manager.Refresh2Click();
  manager.PMServicePopup();
  EXPECT_FALSE(manager.Menu.Enabled);
  for (const auto& [key, autoOn, manualOn, disabledOn] :
       std::vector<std::tuple<std::string, bool, bool, bool>>{{"A", true, false, false}, {"M", false, true, false},
                                                              {"D", false, false, true}}) {
    Select(key);
    manager.PMServicePopup();
    EXPECT_TRUE(manager.Menu.Enabled);
    EXPECT_EQ(manager.Menu.AutoChecked, autoOn) << key;
    EXPECT_EQ(manager.Menu.ManualChecked, manualOn) << key;
    EXPECT_EQ(manager.Menu.DisabledChecked, disabledOn) << key;
  }
}

TEST_F(ServiceManagerTest, AStandardUsersChangesAreRefusedAndTold) {
  app.services.Add("SpySvc", "Spy", kSpy, ServiceStartType::Manual);
  manager.Refresh2Click();
  Select("SpySvc");
  manager.StartService1Click();
  manager.DISABLED1Click();
  manager.RemoveService1Click();
  const auto texts = app.prompter.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "The service SpySvc could not be started: Access is denied.");
  EXPECT_EQ(texts[1], "The start type of SpySvc could not be changed: Access is denied.");
  // A stopped service counts as stopped; the deletion is what is refused.
  EXPECT_EQ(texts[2], "The service SpySvc could not be removed: Access is denied.");
  EXPECT_TRUE(app.services.Exists("SpySvc"));
  EXPECT_EQ(Row("SpySvc").Startup, "Manual_Start");
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));

  // In the window each refusal offers the restart as administrator; No
  // leaves everything as it was.
  app.context.Elevation.EndForRestart = [] { ADD_FAILURE() << "restarted"; };
  TServiceManager window(platform, app.services.StandardUser(), app.context.Backups, app.context.Quarantine,
                         app.context.HijackList, app.context.Signatures.ProcessDb, app.prompter, &app.context.Elevation);
  window.Refresh2Click();
  window.Selected = manager.Selected;
  for (int i = 0; i < 3; ++i) app.prompter.Answer(PromptAnswer::No);
  window.StartService1Click();
  window.DISABLED1Click();
  window.RemoveService1Click();
  const auto offered = app.prompter.Texts();
  ASSERT_EQ(offered.size(), 6u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(offered[3 + i], texts[i] + "\n\n" + kRestartQuestion);
  EXPECT_EQ(app.context.Elevation.Refusals(), 3);
  EXPECT_TRUE(app.services.Exists("SpySvc"));
  EXPECT_TRUE(app.platform.shell.runs.empty());
}

TEST_F(AdminServiceManagerTest, StartAndStopWaitThroughThePagesPauseAndKeepTheSelection) {
  app.services.Add("Other", "Other", kSpy);
  app.services.Add("SpySvc", "Spy", kSpy);
  app.services.SetProgress("SpySvc", {3, 50});
  std::vector<long> pauses;
  manager.Pause = [&](std::chrono::milliseconds step) { pauses.push_back(static_cast<long>(step.count())); };
  manager.Refresh2Click();
  Select("SpySvc");
  manager.StartService1Click();
  EXPECT_EQ(Row("SpySvc").State, "Running");
  EXPECT_EQ(pauses, (std::vector<long>{100, 100}));
  manager.StopService1Click();
  EXPECT_EQ(manager.ServiceList[static_cast<size_t>(manager.Selected)].KeyName, "SpySvc");
  EXPECT_EQ(Row("SpySvc").State, "Stopped");
  EXPECT_TRUE(app.prompter.boxes.empty());
}

TEST_F(AdminServiceManagerTest, AHangingStartIsToldAndAClickDuringTheWaitIsRefused) {
  app.services.Add("SpySvc", "Spy", kSpy);
  app.services.SetProgress("SpySvc", {0, 2000, true});
  manager.WaitLimit = std::chrono::milliseconds(2500);
  manager.Refresh2Click();
  Select("SpySvc");
  int pauses = 0;
  manager.Pause = [&](std::chrono::milliseconds) {
    ++pauses;
    EXPECT_TRUE(manager.Busy());
    // The window answers during the wait: a second click must not start another operation.
    manager.RemoveService1Click();
    manager.DISABLED1Click();
  };
  manager.StartService1Click();
  EXPECT_EQ(pauses, 3);
  EXPECT_FALSE(manager.Busy());
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{"The service SpySvc did not start within 2 seconds."}));
  EXPECT_TRUE(app.services.Exists("SpySvc"));
  EXPECT_EQ(app.services.StartType("SpySvc"), ServiceStartType::Manual);
}

TEST_F(AdminServiceManagerTest, StartTypeChangesGoThroughTheManagerAfterABackup) {
  app.services.Add("SpySvc", "Spy", kSpy, ServiceStartType::Manual);
  manager.Refresh2Click();
  Select("SpySvc");
  manager.AUTOSTART1Click();
  EXPECT_EQ(Row("SpySvc").Startup, "Auto_Start");
  manager.DISABLED1Click();
  EXPECT_EQ(Row("SpySvc").Startup, "Disabled");
  EXPECT_EQ(app.services.StartType("SpySvc"), ServiceStartType::Disabled);
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0].Kind, BackupKind::Value);
  EXPECT_EQ(backups[0].ValueName, "Start");
  // The first backup holds the start type from before any change.
  RestoreAsAdministrator(backups[0].Id);
  EXPECT_EQ(Key("SpySvc")->ReadInteger("Start"), 3u);
}

TEST_F(AdminServiceManagerTest, RemoveRefusesSystemServicesAndQuarantinesADistrustfulProgram) {
  app.services.Add("Dhcp", "DHCP", kSvchost, ServiceStartType::Auto, ServiceState::Running);
  app.services.Add("SpySvc", "Spy", std::string("\"") + kSpy + "\" -service", ServiceStartType::Auto,
                   ServiceState::Running);
  Key("SpySvc")->WriteString("Description", "Watches you");
  manager.Refresh2Click();

  Select("Dhcp");
  manager.RemoveService1Click();
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{kSystemServiceWarning}));
  EXPECT_TRUE(app.services.Exists("Dhcp"));

  Select("SpySvc");
  manager.RemoveService1Click();
  EXPECT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_FALSE(app.services.Exists("SpySvc"));
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::LocalMachine, std::string(kServices) + "SpySvc"));
  EXPECT_FALSE(app.platform.files.FileExists(kSpy));
  const auto quarantined = app.context.Quarantine.ReadRegister();
  ASSERT_EQ(quarantined.size(), 1u);
  EXPECT_EQ(OriginalFullPath(quarantined[0]), "C:\\PROGRAM FILES\\SPY\\SPYSVC.EXE");
  // The key comes back from its backup, description and all.
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  RestoreAsAdministrator(backups[0].Id);
  EXPECT_EQ(Key("SpySvc")->ReadString("Description"), "Watches you");
  EXPECT_EQ(manager.ServiceList.size(), 1u);
}

// A Delete key pressed by a slip removes nothing unasked: it asks first; a
// system service gets its warning without a question.
TEST_F(AdminServiceManagerTest, TheDeleteKeyAsksBeforeItRemoves) {
  app.services.Add("Dhcp", "DHCP", kSvchost, ServiceStartType::Auto, ServiceState::Running);
  app.services.Add("SpySvc", "Spy", kSpy, ServiceStartType::Manual, ServiceState::Stopped);
  manager.Refresh2Click();
  Select("SpySvc");
  app.prompter.Answer(PromptAnswer::No);
  manager.ServiceListDeleteKey();
  EXPECT_TRUE(app.services.Exists("SpySvc"));
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text, "Are you sure to remove this service?");
  EXPECT_EQ(app.prompter.boxes[0].caption, "Remove Service");
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Question);
  EXPECT_EQ(app.prompter.boxes[0].buttons, PromptButtons::YesNo);

  app.prompter.Answer(PromptAnswer::Yes);
  manager.ServiceListDeleteKey();
  EXPECT_FALSE(app.services.Exists("SpySvc"));
  EXPECT_EQ(app.context.Quarantine.ReadRegister().size(), 1u);

  app.prompter.boxes.clear();
  Select("Dhcp");
  manager.ServiceListDeleteKey();
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{kSystemServiceWarning}));
  EXPECT_TRUE(app.services.Exists("Dhcp"));
}

// Removing a service of the shared host acts on its DLL: the host stays, the
// DLL goes into the quarantine unless it is Windows' own, and the key comes
// back from its backup with its Parameters.
TEST_F(AdminServiceManagerTest, RemovingASharedHostsServiceActsOnItsDllAndNeverOnTheHost) {
  const std::string host = "%SystemRoot%\\system32\\svchost.exe -k netsvcs";
  const std::string evil = "C:\\Program Files\\Spy\\evil.dll";
  const std::string bare = "C:\\WINDOWS\\system32\\bare.dll";
  Program(evil, "Spy Soft");
  Program(bare, "Spy Soft");
  Program("C:\\WINDOWS\\system32\\wuaueng.dll", "Microsoft Corporation");
  const auto add = [&](const std::string& name, const std::string& dll) {
    app.services.Add(name, name, host, ServiceStartType::Auto, ServiceState::Running);
    Key(name + "\\Parameters")->WriteString("ServiceDll", dll, RegType::ExpandString);
  };
  add("Wuau", "%SystemRoot%\\system32\\wuaueng.dll");
  add("Evil", "%ProgramFiles%\\Spy\\evil.dll");
  add("Bare", bare);
  manager.Refresh2Click();

  Select("Wuau");
  manager.RemoveService1Click();
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{kSystemServiceWarning}));
  EXPECT_TRUE(app.services.Exists("Wuau"));

  app.prompter.boxes.clear();
  Select("Evil");
  manager.RemoveService1Click();
  EXPECT_TRUE(app.prompter.boxes.empty()) << app.prompter.boxes[0].text;
  EXPECT_FALSE(app.services.Exists("Evil"));
  EXPECT_FALSE(app.platform.files.FileExists(evil));
  EXPECT_TRUE(app.platform.files.FileExists(kSvchost));
  const auto quarantined = app.context.Quarantine.ReadRegister();
  ASSERT_EQ(quarantined.size(), 1u);
  EXPECT_EQ(OriginalFullPath(quarantined[0]), "C:\\PROGRAM FILES\\SPY\\EVIL.DLL");
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  RestoreAsAdministrator(backups[0].Id);
  EXPECT_EQ(Key("Evil\\Parameters")->ReadString("ServiceDll"), "%ProgramFiles%\\Spy\\evil.dll");

  Select("Bare");
  manager.RemoveService1Click();
  EXPECT_FALSE(app.services.Exists("Bare"));
  EXPECT_TRUE(app.platform.files.FileExists(bare));
  EXPECT_EQ(app.prompter.Texts(),
            (std::vector<std::string>{"The service Bare was removed. Its DLL C:\\WINDOWS\\SYSTEM32\\BARE.DLL is kept: "
                                      "it is part of Windows."}));
  EXPECT_EQ(app.context.Quarantine.ReadRegister().size(), 1u);
}

TEST_F(ServiceManagerTest, AStandardUserIsRefusedTheRemovalOfASharedHostsService) {
  const std::string evil = "C:\\Program Files\\Spy\\evil.dll";
  Program(evil, "Spy Soft");
  app.services.Add("Evil", "Evil", "%SystemRoot%\\system32\\svchost.exe -k netsvcs");
  Key("Evil\\Parameters")->WriteString("ServiceDll", evil);
  manager.Refresh2Click();
  Select("Evil");
  EXPECT_TRUE(Row("Evil").Distrustful);
  manager.RemoveService1Click();
  EXPECT_EQ(app.prompter.Texts(),
            (std::vector<std::string>{"The service Evil could not be removed: Access is denied."}));
  EXPECT_TRUE(app.services.Exists("Evil"));
  EXPECT_TRUE(app.platform.files.FileExists(evil));
  EXPECT_TRUE(app.context.Quarantine.ReadRegister().empty());
}

// A program that names Microsoft but whose signature does not verify is no
// part of Windows: removing its service quarantines it.
TEST_F(AdminServiceManagerTest, RemoveQuarantinesAProgramThatOnlyClaimsMicrosoft) {
  const std::string fake = "C:\\Program Files\\Fake\\update.exe";
  Program(fake, "Microsoft Corporation");
  app.signatures.Set(fake, {SignatureState::Invalid, "Microsoft Corporation", "changed after signing"});
  app.services.Add("FakeUpdate", "Fake Update", fake);
  TServiceManager judged(platform, app.services.Administrator(), app.context.Backups, app.context.Quarantine,
                         app.context.HijackList, app.context.Signatures.ProcessDb, app.prompter, nullptr,
                         &app.context.Signers);
  judged.Refresh2Click();
  // Known verdicts are none yet, so the row passes for a system one; Remove
  // verifies the file itself before it would refuse, and goes ahead.
  judged.Selected = 0;
  ASSERT_FALSE(judged.ServiceList[0].Distrustful);
  judged.RemoveService1Click();
  EXPECT_TRUE(app.prompter.Texts().empty()) << app.prompter.Texts()[0];
  EXPECT_FALSE(app.services.Exists("FakeUpdate"));
  EXPECT_FALSE(app.platform.files.FileExists(fake));
  EXPECT_EQ(app.context.Quarantine.ReadRegister().size(), 1u);
}

TEST_F(AdminServiceManagerTest, RemoveKeepsAProgramOtherServicesRun) {
  app.services.Add("SpyA", "Spy A", kSpy);
  app.services.Add("SpyB", "Spy B", std::string(kSpy) + " /b");
  manager.Refresh2Click();
  Select("SpyA");
  manager.RemoveService1Click();
  EXPECT_FALSE(app.services.Exists("SpyA"));
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_NE(app.prompter.boxes[0].text.find("other services run it too"), std::string::npos);
  EXPECT_TRUE(app.context.Quarantine.ReadRegister().empty());
}

// A program of the Windows folder whose maker is not named in it (as Wine's
// are) is never quarantined, whatever the verdict on it.
TEST_F(AdminServiceManagerTest, RemoveKeepsAProgramOfTheWindowsFolder) {
  const std::string spooler = "C:\\WINDOWS\\system32\\spoolsv.exe";
  ASSERT_TRUE(app.platform.files.PutFile(spooler, "MZ"));
  app.services.Add("Spooler", "Print Spooler", spooler);
  manager.Refresh2Click();
  Select("Spooler");
  manager.RemoveService1Click();
  EXPECT_FALSE(app.services.Exists("Spooler"));
  EXPECT_TRUE(app.platform.files.FileExists(spooler));
  EXPECT_TRUE(app.context.Quarantine.ReadRegister().empty());
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_NE(app.prompter.boxes[0].text.find("is kept: it is part of Windows"), std::string::npos);
}

TEST_F(AdminServiceManagerTest, NoBackupNoChange) {
  app.services.Add("SpySvc", "Spy", kSpy, ServiceStartType::Manual);
  // A file where the backup folder belongs: no backup can be written.
  ASSERT_TRUE(app.platform.files.PutFile("C:\\Program Files\\Tidewall\\Bak", "x"));
  manager.Refresh2Click();
  Select("SpySvc");
  manager.DISABLED1Click();
  manager.RemoveService1Click();
  const auto texts = app.prompter.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].rfind("The start type of SpySvc was not changed: ", 0), 0u) << texts[0];
  EXPECT_EQ(texts[1].rfind("The service SpySvc was not removed: ", 0), 0u) << texts[1];
  EXPECT_EQ(app.services.StartType("SpySvc"), ServiceStartType::Manual);
  EXPECT_TRUE(app.services.Exists("SpySvc"));
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));
}

TEST_F(AdminServiceManagerTest, AServiceThatWillNotStopIsNotRemoved) {
  app.services.Add("SpySvc", "Spy", kSpy, ServiceStartType::Auto, ServiceState::Running);
  app.services.SetProgress("SpySvc", {0, 0, true});
  manager.WaitLimit = std::chrono::milliseconds(300);
  manager.Refresh2Click();
  Select("SpySvc");
  manager.RemoveService1Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text, "Can not stop SpySvc\r\nThe service SpySvc did not stop within 0 seconds.");
  EXPECT_TRUE(app.services.Exists("SpySvc"));
  EXPECT_TRUE(app.context.Backups.List().empty());
}

}  // namespace
}  // namespace tw
