// Where the settings, the quarantine and the registry backups live: a
// standard user's fixes can be backed up and undone by that user, and an
// elevated run trusts nothing a standard user could have written.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "pagekit/AppContext.h"
#include "pagekit/DataFolder.h"
#include "routines/RegistryRoutines.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

using User = MemoryRegistry::User;
using test::TTestSystem;

constexpr char kUserData[] = "C:\\Users\\User\\AppData\\Local\\Tidewall\\";
constexpr char kMachineData[] = "C:\\ProgramData\\Tidewall\\";
const RegPlace kSpyPlace{RegRoot::CurrentUser, "Software\\SpyBar"};

TAppContext ContextOf(TTestSystem& sys) {
  return TAppContext{sys.Get(), sys.prompter, DefaultLinkSettings(), TTestSystem::kAppPath};
}

// The rule, case by case: who runs, who may write the program folder, and
// what the known folders hold.
TEST(DataFolderRule, EachRunGetsAFolderItMayWriteAndNoStandardUserCouldChange) {
  struct Case {
    const char* name;
    User user;
    bool programFolderOpen;
    std::function<void(TTestSystem&)> setUp;
    std::optional<std::string> path;  // nothing: DataFolderError
    DataFolderKind kind;
  };
  const Case cases[] = {
      {"a standard user's own copy", User::Standard, true, nullptr, TTestSystem::kAppPath,
       DataFolderKind::ProgramFolder},
      {"a standard user, installed copy", User::Standard, false, nullptr, kUserData, DataFolderKind::PerUser},
      {"a standard user without a profile folder", User::Standard, false,
       [](TTestSystem& sys) { sys.platform.shell.SetSpecialFolder(Csidl::LocalAppData, ""); }, TTestSystem::kAppPath,
       DataFolderKind::ProgramFolder},
      {"elevated, installed copy", User::Administrator, false, nullptr, TTestSystem::kAppPath,
       DataFolderKind::ProgramFolder},
      {"elevated, a copy standard users may write", User::Administrator, true, nullptr, kMachineData,
       DataFolderKind::PerMachine},
      {"elevated, installed copy whose backups were opened to users", User::Administrator, false,
       [](TTestSystem& sys) {
         sys.platform.files.CreateFolder(std::string(TTestSystem::kAppPath) + "Bak");
         sys.platform.files.SetWritableByStandardUsers(std::string(TTestSystem::kAppPath) + "Bak", true);
       },
       kMachineData, DataFolderKind::PerMachine},
      {"elevated, its settings file opened to users", User::Administrator, true,
       [](TTestSystem& sys) {
         sys.platform.files.CreateAdminOnlyFolder("C:\\ProgramData\\Tidewall");
         sys.platform.files.PutFile("C:\\ProgramData\\Tidewall\\Common.ini", "");
         sys.platform.files.SetWritableByStandardUsers("C:\\ProgramData\\Tidewall\\Common.ini", true);
       },
       std::nullopt, DataFolderKind::PerMachine},
      {"elevated, its folder made before", User::Administrator, true,
       [](TTestSystem& sys) { sys.platform.files.CreateAdminOnlyFolder("C:\\ProgramData\\Tidewall"); }, kMachineData,
       DataFolderKind::PerMachine},
      {"elevated, its folder made first by a standard user", User::Administrator, true,
       [](TTestSystem& sys) { sys.platform.files.StandardUser().CreateFolder("C:\\ProgramData\\Tidewall"); },
       std::nullopt, DataFolderKind::PerMachine},
      {"elevated, no folder for all users' data", User::Administrator, true,
       [](TTestSystem& sys) { sys.platform.shell.SetSpecialFolder(Csidl::CommonAppData, ""); }, std::nullopt,
       DataFolderKind::PerMachine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestSystem sys{c.user};
    sys.platform.files.SetWritableByStandardUsers(TTestSystem::kAppPath, c.programFolderOpen);
    if (c.setUp) c.setUp(sys);
    Platform platform = sys.platform.Get();
    if (!c.path) {
      EXPECT_THROW(ChooseDataFolder(platform, TTestSystem::kAppPath), DataFolderError);
      continue;
    }
    const TDataFolder chosen = ChooseDataFolder(platform, TTestSystem::kAppPath);
    EXPECT_EQ(chosen.Path, *c.path);
    EXPECT_EQ(chosen.Kind, c.kind);
    if (c.kind != DataFolderKind::ProgramFolder) {
      EXPECT_TRUE(sys.platform.files.FolderExists(chosen.Path));
      // The run may write there; a standard user may not write an elevated run's folder.
      EXPECT_EQ(sys.platform.files.WritableByStandardUsers(chosen.Path), c.user == User::Standard);
    }
  }
}

TEST(DataFolderRule, TheMessagesNameTheFolderAndWhatToDo) {
  TTestSystem sys{User::Administrator};
  sys.platform.files.StandardUser().CreateFolder("C:\\ProgramData\\Tidewall");
  Platform platform = sys.platform.Get();
  try {
    ChooseDataFolder(platform, TTestSystem::kAppPath);
    FAIL() << "no error";
  } catch (const DataFolderError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Tidewall runs as administrator and keeps its settings, quarantine and registry backups in "
              "\"C:\\ProgramData\\Tidewall\", but users without administrator rights may change that folder, so "
              "nothing in it can be trusted. Move the folder away, or give only Administrators and SYSTEM rights to "
              "it, then start Tidewall again.");
  }
  EXPECT_EQ(DataFolderText({"C:\\ProgramData\\Tidewall\\", DataFolderKind::PerMachine}),
            "Settings, quarantine and registry backups: C:\\ProgramData\\Tidewall\\ (all users', administrators only)");
  EXPECT_EQ(DataFolderText({"C:\\Tools\\Tidewall\\", DataFolderKind::ProgramFolder}),
            "Settings, quarantine and registry backups: C:\\Tools\\Tidewall\\ (the program folder)");
  EXPECT_EQ(DataFolderText({kUserData, DataFolderKind::PerUser}),
            "Settings, quarantine and registry backups: C:\\Users\\User\\AppData\\Local\\Tidewall\\ (this user's)");
}

// Installed where only administrators write, a standard user's run still
// backs up and undoes its own fixes, keeps its settings and quarantines a
// file of its own.
TEST(DataFolderStandardUser, AReadOnlyProgramFolderStillLetsTheUsersFixesBeBackedUpAndUndone) {
  TTestSystem sys{User::Standard};
  sys.platform.files.SetWritableByStandardUsers(TTestSystem::kAppPath, false);
  sys.platform.registry.CreateKey(RegRoot::CurrentUser, "Software\\SpyBar")->WriteString("Url", "http://spy");
  TAppContext context = ContextOf(sys);
  EXPECT_EQ(context.DataPath(), kUserData);
  EXPECT_EQ(context.AppPath, TTestSystem::kAppPath);

  ASSERT_EQ(DeleteRegKey(context.platform.registry, context.Backups, kSpyPlace, "Scan Report", "SpyBar"),
            RegStatus::Ok);
  EXPECT_FALSE(sys.platform.registry.KeyExists(RegRoot::CurrentUser, "Software\\SpyBar"));
  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(sys.platform.files.FileExists(context.Backups.FileOf(backups[0].Id)));
  context.Backups.Restore(backups[0].Id);
  auto key = sys.platform.registry.OpenKey(RegRoot::CurrentUser, "Software\\SpyBar", RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("Url"), "http://spy");

  context.Options.SetChecked(Preference::Alarm, false);
  context.ApplySettings();
  EXPECT_TRUE(sys.platform.files.FileExists(std::string(kUserData) + "Common.ini"));
  EXPECT_FALSE(sys.platform.files.FileExists(std::string(TTestSystem::kAppPath) + "Common.ini"));
  TAppContext again = ContextOf(sys);
  again.LoadSettings();
  EXPECT_FALSE(again.Options.Checked(Preference::Alarm));

  ASSERT_TRUE(sys.platform.files.PutFile("C:\\Users\\User\\Downloads\\spy.exe", "MZ"));
  EXPECT_EQ(context.Quarantine.QuarantineFile("C:\\Users\\User\\Downloads\\spy.exe"), QuarantineResult::Moved);
  EXPECT_TRUE(sys.platform.files.FileExists(std::string(kUserData) + "Quarantine\\spy.exe"));
}

// A copy in a folder a standard user may write, then run as administrator:
// what the user left beside it (settings, a quarantine line naming where a
// restore goes, a backup that writes into the machine's keys) is never read.
TEST(DataFolderElevated, AnElevatedRunNeverReadsWhatAStandardUserCouldWrite) {
  TTestSystem sys{User::Administrator};
  const std::string beside = TTestSystem::kAppPath;
  ASSERT_TRUE(sys.platform.files.PutFile(beside + "Common.ini",
                                         "[Main]\r\nAlarm=0\r\n[Quarantine]\r\nsvchost.exe=C:\\WINDOWS\\system32\\\r\n"));
  ASSERT_TRUE(sys.platform.files.PutFile(beside + "Quarantine\\svchost.exe", "MZ planted"));
  ASSERT_TRUE(sys.platform.files.PutFile(
      beside + "Bak\\Backups.txt",
      "# id\twhen\tpage\twhat\tkind\tkey\tview\tvalue\r\n#\r\n20240131-142502-001\t2024-01-31 "
      "14:25:02\tScan Report\tx\tkey\tHKEY_LOCAL_MACHINE\\Software\\Planted\t64-bit\t\r\n"));
  ASSERT_TRUE(sys.platform.files.PutFile(beside + "Bak\\20240131-142502-001.reg",
                                         "Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_LOCAL_MACHINE\\Software\\Planted]\r\n\"Run\"=\"evil.exe\"\r\n"));

  TAppContext elevated = ContextOf(sys);
  EXPECT_EQ(elevated.DataPath(), kMachineData);
  EXPECT_FALSE(sys.platform.files.WritableByStandardUsers(kMachineData));
  elevated.LoadSettings();
  EXPECT_TRUE(elevated.Options.Checked(Preference::Alarm));
  EXPECT_TRUE(elevated.Quarantine.ReadRegister().empty());
  EXPECT_TRUE(elevated.Backups.List().empty());
  EXPECT_THROW(elevated.Backups.Restore("20240131-142502-001"), BackupError);
  EXPECT_FALSE(sys.platform.registry.KeyExists(RegRoot::LocalMachine, "Software\\Planted"));

  // The same copy run by the standard user keeps using what is there.
  TTestSystem user{User::Standard};
  ASSERT_TRUE(user.platform.files.PutFile(beside + "Common.ini", "[Main]\r\nAlarm=0\r\n"));
  TAppContext standard = ContextOf(user);
  EXPECT_EQ(standard.DataPath(), beside);
  standard.LoadSettings();
  EXPECT_FALSE(standard.Options.Checked(Preference::Alarm));
}

// Data already beside the program stays in use wherever the rule keeps the
// program folder: a copy of the user's own, and an installed copy run as
// administrator.
TEST(DataFolderExisting, FilesBesideTheProgramKeepWorkingWhereTheRuleAllows) {
  for (const User user : {User::Standard, User::Administrator}) {
    SCOPED_TRACE(user == User::Standard ? "standard user, own copy" : "elevated, installed copy");
    TTestSystem sys{user};
    sys.platform.files.SetWritableByStandardUsers(TTestSystem::kAppPath, user == User::Standard);
    const std::string beside = TTestSystem::kAppPath;
    sys.platform.registry.CreateKey(RegRoot::CurrentUser, "Software\\Kept")->WriteString("Url", "http://kept");
    {
      TAppContext before = ContextOf(sys);
      ASSERT_EQ(before.DataPath(), beside);
      ASSERT_EQ(DeleteRegKey(before.platform.registry, before.Backups, {RegRoot::CurrentUser, "Software\\Kept"},
                             "Scan Report", "Kept"),
                RegStatus::Ok);
      before.Options.SetChecked(Preference::Alarm, false);
      before.ApplySettings();
    }
    TAppContext after = ContextOf(sys);
    EXPECT_EQ(after.DataPath(), beside);
    EXPECT_TRUE(sys.platform.files.FileExists(beside + "Bak\\Backups.txt"));
    after.LoadSettings();
    EXPECT_FALSE(after.Options.Checked(Preference::Alarm));
    const auto backups = after.Backups.List();
    ASSERT_EQ(backups.size(), 1u);
    after.Backups.Restore(backups[0].Id);
    EXPECT_TRUE(sys.platform.registry.KeyExists(RegRoot::CurrentUser, "Software\\Kept"));
    EXPECT_FALSE(sys.platform.files.FolderExists(kUserData));
    EXPECT_FALSE(sys.platform.files.FolderExists(kMachineData));
  }
}

}  // namespace
}  // namespace tw
