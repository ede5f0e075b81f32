// The routines over the platform interfaces, run on every contract target:
// the fakes natively, the real system (and the fakes) under Wine.
#include <iterator>
#include <memory>

#include "common/Text.h"
#include "routines/FileRoutines.h"
#include "routines/OsVersionName.h"
#include "routines/RegistryRoutines.h"
#include "routines/ShellRoutines.h"
#include "routines/VersionInfo.h"
#include "tests/platform/PlatformTarget.h"

namespace tw::testing {
namespace {

using namespace std::string_literals;

class Routines : public ContractTest {
 protected:
  // The backups the deletions save into, in a scratch program folder.
  TBackups& Backups() {
    if (!backups_)
      backups_ = std::make_unique<TBackups>(P().registry, P().files, P().profiles, Target().ScratchFolder());
    return *backups_;
  }

 private:
  std::unique_ptr<TBackups> backups_;
};

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// A registry that says every deletion worked and deletes nothing, as a key
// a system keeps for itself may do.
class KeepingRegistry final : public Registry {
 public:
  explicit KeepingRegistry(Registry& inner) : inner_(inner) {}
  OpenedKey OpenKey(RegRoot root, std::string_view path, RegAccess access, RegView view) override {
    return inner_.OpenKey(root, path, access, view);
  }
  OpenedKey CreateKey(RegRoot root, std::string_view path, RegView view) override {
    return inner_.CreateKey(root, path, view);
  }
  bool KeyExists(RegRoot root, std::string_view path, RegView view) override {
    return inner_.KeyExists(root, path, view);
  }
  RegStatus DeleteKey(RegRoot, std::string_view, RegView) override { return RegStatus::Ok; }
  bool KeepsTwoViews() override { return inner_.KeepsTwoViews(); }

 private:
  Registry& inner_;
};

TEST_P(Routines, DeleteRegKeyBacksUpAndDeletesTheTreeAtItsPlaceUnderEveryRoot) {
  Registry& reg = P().registry;
  const struct {
    RegPlace made;     // where the tree is made
    RegPlace removed;  // the place removal is given
  } cases[] = {
      {{RegRoot::CurrentUser, "Software\\TwDel\\User"}, {RegRoot::CurrentUser, "Software\\TwDel\\User"}},
      {{RegRoot::LocalMachine, "Software\\TwDel\\Machine"}, {RegRoot::LocalMachine, "\\Software\\TwDel\\Machine\\"}},
      {{RegRoot::LocalMachine, "Software\\Classes\\TwDelClass"}, {RegRoot::ClassesRoot, "TwDelClass"}},
      {{RegRoot::Users, ".DEFAULT\\Software\\TwDel"}, {RegRoot::Users, ".DEFAULT\\Software\\TwDel"}},
      {{RegRoot::CurrentConfig, "Software\\TwDel"}, {RegRoot::CurrentConfig, "Software\\TwDel"}},
      {{RegRoot::LocalMachine, "Software\\TwDel\\Other", kOtherView},
       {RegRoot::LocalMachine, "Software\\TwDel\\Other", kOtherView}},
  };
  for (const auto& c : cases) {
    const RegPlace& m = c.made;
    reg.CreateKey(m.root, m.path + "\\a\\b\\c\\d", m.view)->WriteString("deep", "1");
    reg.CreateKey(m.root, m.path + "\\side", m.view)->WriteInteger("n", 1);
    EXPECT_EQ(DeleteRegKey(reg, Backups(), c.removed, "Scan Report", "Critical Object: Tw"), RegStatus::Ok)
        << c.removed.FullName();
    EXPECT_FALSE(reg.KeyExists(m.root, m.path, m.view)) << c.removed.FullName();
  }
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, "Software\\TwDel"));  // only the named key goes
  // Nothing to do, no error.
  EXPECT_EQ(DeleteRegKey(reg, Backups(), {RegRoot::CurrentUser, "Software\\TwDel\\Missing"}, "p", "w"),
            RegStatus::Missing);
  const auto saved = Backups().List();
  ASSERT_EQ(saved.size(), std::size(cases));  // one per deleted key, none for the missing one
  EXPECT_EQ(BackupKeyName(saved[2]), "HKEY_CLASSES_ROOT\\TwDelClass");
  EXPECT_EQ(BackupKeyName(saved[3]), "HKEY_USERS\\.DEFAULT\\Software\\TwDel");
  EXPECT_EQ(saved[2].Page, "Scan Report");
  EXPECT_EQ(saved[2].What, "Critical Object: Tw");
  // Each comes back where it was, in its view.
  for (const size_t i : {size_t{0}, size_t{5}}) {
    Backups().Restore(saved[i].Id);
    const RegPlace& m = cases[i].made;
    EXPECT_TRUE(reg.OpenKey(m.root, m.path + "\\a\\b\\c\\d", RegAccess::Read, m.view)->ValueExists("deep"));
  }
  EXPECT_FALSE(reg.KeyExists(RegRoot::LocalMachine, "Software\\TwDel\\Other"));
  reg.DeleteKey(RegRoot::CurrentUser, "Software\\TwDel");
  for (const RegView view : {RegView::Native, kOtherView}) reg.DeleteKey(RegRoot::LocalMachine, "Software\\TwDel", view);
}

// A key's own name may end as a view's suffix does: the place, not the
// text, says which key goes.
TEST_P(Routines, AKeyNamedLikeAViewIsRemovedAsItself) {
  Registry& reg = P().registry;
  const std::string named = std::string("Software\\TwSfx") + ViewSuffix(kOtherView);
  reg.CreateKey(RegRoot::LocalMachine, named)->WriteString("v", "own view");
  reg.CreateKey(RegRoot::LocalMachine, "Software\\TwSfx", kOtherView)->WriteString("v", "other view");
  reg.CreateKey(RegRoot::CurrentUser, named);
  reg.CreateKey(RegRoot::CurrentUser, "Software\\TwSfx");

  for (const RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser})
    EXPECT_EQ(DeleteRegKey(reg, Backups(), {root, named}, "p", "w"), RegStatus::Ok);
  EXPECT_FALSE(reg.KeyExists(RegRoot::LocalMachine, named));
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, named));
  EXPECT_EQ(reg.OpenKey(RegRoot::LocalMachine, "Software\\TwSfx", RegAccess::Read, kOtherView)->ReadString("v"),
            "other view");
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, "Software\\TwSfx"));
  // And the other way round: the key of the other view, not its namesake.
  reg.CreateKey(RegRoot::LocalMachine, named);
  EXPECT_EQ(DeleteRegKey(reg, Backups(), {RegRoot::LocalMachine, "Software\\TwSfx", kOtherView}, "p", "w"),
            RegStatus::Ok);
  EXPECT_TRUE(reg.KeyExists(RegRoot::LocalMachine, named));
  ASSERT_EQ(Backups().List().size(), 3u);
  EXPECT_EQ(Backups().List()[0].Path, named);
  EXPECT_EQ(Backups().List()[0].View, kBuildView);
  reg.DeleteKey(RegRoot::LocalMachine, named);
  reg.DeleteKey(RegRoot::CurrentUser, named);
  reg.DeleteKey(RegRoot::CurrentUser, "Software\\TwSfx");
}

// Every name the registry can hold goes through a fix and back: the value or
// key is deleted after its backup, nothing else is, and the restore gives
// back the same name, type and bytes. Only names an export file cannot carry
// are saved in the program's own form.
TEST_P(Routines, EveryNameIsRemovedAndRestoredWhole) {
  Registry& reg = P().registry;
  const std::string base = "Software\\TwNames";
  const struct {
    std::string name;
    bool ownForm;
  } cases[] = {
      {"Run\nHidden", true},
      {"Run\r\n", true},
      {std::string("Run\0Hidden", 10), true},
      {"q\"u\"o=te", false},
      {"back\\slash", false},  // a value name only: a key name never holds one
      {"Run (32-bit view)", false},
      {"R\xC3\xBCn \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", false},
  };
  for (const auto& c : cases) {
    const std::string shown = ShownName(c.name);
    auto run = reg.CreateKey(RegRoot::CurrentUser, base + "\\Run");
    ASSERT_TRUE(run);
    // The names a cut or a misread name would reach instead.
    for (const char* other : {"Run", "Run (32-bit view) (64-bit view)"}) run->WriteString(other, "keep");
    run->WriteString(c.name, "C:\\spy.exe /q");
    EXPECT_EQ(DeleteRegValue(reg, Backups(), {RegRoot::CurrentUser, base + "\\Run"}, c.name, "p", "w"),
              RegStatus::Ok)
        << shown;
    EXPECT_FALSE(run->ValueExists(c.name)) << shown;
    EXPECT_EQ(run->ReadString("Run"), "keep") << shown;
    auto saved = Backups().List();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back().ValueName, c.name) << shown;
    EXPECT_EQ(Backups().FileOf(saved.back().Id).ends_with(".twreg"), c.ownForm) << shown;
    Backups().Restore(saved.back().Id);
    EXPECT_EQ(run->ReadValue(c.name)->data, "C:\\spy.exe /q"s + '\0') << shown;
    EXPECT_EQ(run->ValueType(c.name), RegType::String) << shown;

    if (c.name.find('\\') != std::string::npos) continue;
    const std::string path = base + "\\" + c.name;
    reg.CreateKey(RegRoot::CurrentUser, base + "\\Run")->WriteString("marker", "untouched");
    reg.CreateKey(RegRoot::CurrentUser, path)->WriteString(c.name, "v");
    reg.CreateKey(RegRoot::CurrentUser, path + "\\" + c.name)->WriteInteger(c.name, 5);
    EXPECT_EQ(DeleteRegKey(reg, Backups(), {RegRoot::CurrentUser, path}, "p", "w"), RegStatus::Ok)
        << shown;
    EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, path)) << shown;
    EXPECT_TRUE(reg.OpenKey(RegRoot::CurrentUser, base + "\\Run", RegAccess::Read)->ValueExists("marker")) << shown;
    saved = Backups().List();
    EXPECT_EQ(Backups().FileOf(saved.back().Id).ends_with(".twreg"), c.ownForm) << shown;
    Backups().Restore(saved.back().Id);
    auto back = reg.OpenKey(RegRoot::CurrentUser, path, RegAccess::Read);
    ASSERT_TRUE(back) << shown;
    EXPECT_EQ(back->ValueNames(), std::vector<std::string>{c.name}) << shown;
    EXPECT_EQ(back->ReadString(c.name), "v") << shown;
    EXPECT_EQ(back->SubkeyNames(), std::vector<std::string>{c.name}) << shown;
    EXPECT_EQ(reg.OpenKey(RegRoot::CurrentUser, path + "\\" + c.name, RegAccess::Read)->ReadInteger(c.name), 5u)
        << shown;
    reg.DeleteKey(RegRoot::CurrentUser, path);
  }
  reg.DeleteKey(RegRoot::CurrentUser, base);
}

// A root never goes, and a name holding a NUL is never cut to its namesake.
TEST_P(Routines, DeleteRegKeyNeverTakesARootNorANulNamesNamesake) {
  Registry& reg = P().registry;
  reg.CreateKey(RegRoot::CurrentUser, "Software\\TwKeep");
  for (const std::string path : {"", "\\", "\\\\"})
    EXPECT_EQ(DeleteRegKey(reg, Backups(), {RegRoot::CurrentUser, path}, "p", "w"), RegStatus::Failed) << path;
  const RegPlace nul{RegRoot::CurrentUser, std::string("Software\\TwKeep\0\\x", 17)};
  EXPECT_EQ(DeleteRegKey(reg, Backups(), nul, "p", "w"), RegStatus::Missing);
  EXPECT_EQ(DeleteRegValue(reg, Backups(), nul, "", "p", "w"), RegStatus::Missing);
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, "Software\\TwKeep"));
  EXPECT_TRUE(reg.KeyExists(RegRoot::CurrentUser, "Software"));
  EXPECT_TRUE(Backups().List().empty());
  reg.DeleteKey(RegRoot::CurrentUser, "Software\\TwKeep");
}

TEST_P(Routines, AKeyStillThereAfterItsDeletionIsAFailure) {
  KeepingRegistry keeping(P().registry);
  P().registry.CreateKey(RegRoot::CurrentUser, "Software\\TwStays")->WriteString("v", "1");
  TBackups backups(keeping, P().files, P().profiles, Target().ScratchFolder());
  EXPECT_EQ(DeleteRegKey(keeping, backups, {RegRoot::CurrentUser, "Software\\TwStays"}, "p", "w"), RegStatus::Failed);
  EXPECT_TRUE(P().registry.KeyExists(RegRoot::CurrentUser, "Software\\TwStays"));
  P().registry.DeleteKey(RegRoot::CurrentUser, "Software\\TwStays");
}

TEST_P(Routines, DeleteRegValueBacksUpAndDeletesOnlyAnExistingValueAtItsPlace) {
  Registry& reg = P().registry;
  auto user = reg.CreateKey(RegRoot::CurrentUser, "Software\\TwVal\\Run");
  auto machine = reg.CreateKey(RegRoot::LocalMachine, "Software\\TwVal\\Run");
  auto other = reg.CreateKey(RegRoot::LocalMachine, "Software\\TwVal\\Run", kOtherView);
  auto classes = reg.CreateKey(RegRoot::ClassesRoot, "TwValClass");
  for (RegistryKey* key : {user.key.get(), machine.key.get(), other.key.get(), classes.key.get()}) {
    key->WriteString("Bad App", "x.exe");
    key->WriteString("Good", "y.exe");
  }
  const auto remove = [&](const RegPlace& key, const std::string& value) {
    return DeleteRegValue(reg, Backups(), key, value, "Startup Manager", "Bad App");
  };
  EXPECT_EQ(remove({RegRoot::CurrentUser, "Software\\TwVal\\Run"}, "Bad App"), RegStatus::Ok);
  EXPECT_EQ(remove({RegRoot::LocalMachine, "Software\\TwVal\\Run\\", kOtherView}, "bad app"), RegStatus::Ok);
  EXPECT_EQ(remove({RegRoot::ClassesRoot, "TwValClass"}, "Bad App"), RegStatus::Ok);
  EXPECT_EQ(remove({RegRoot::CurrentUser, "Software\\TwVal\\Run"}, "Missing"), RegStatus::Missing);
  EXPECT_EQ(remove({RegRoot::CurrentUser, "Software\\TwVal\\NoKey"}, "Bad App"), RegStatus::Missing);
  EXPECT_EQ(user->ValueNames(), std::vector<std::string>{"Good"});
  EXPECT_EQ(other->ValueNames(), std::vector<std::string>{"Good"});
  EXPECT_EQ(classes->ValueNames(), std::vector<std::string>{"Good"});
  EXPECT_TRUE(machine->ValueExists("Bad App"));  // the build's own view keeps its value
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, "Software\\TwVal\\NoKey"));  // never created
  ASSERT_EQ(Backups().List().size(), 3u);
  EXPECT_EQ(Backups().List()[1].View, ResolveView(kOtherView));
  Backups().Restore(Backups().List()[1].Id);
  EXPECT_EQ(other->ReadString("Bad App"), "x.exe");
  EXPECT_EQ(machine->ValueNames(), (std::vector<std::string>{"Bad App", "Good"}));
  reg.DeleteKey(RegRoot::CurrentUser, "Software\\TwVal");
  for (const RegView view : {RegView::Native, kOtherView}) reg.DeleteKey(RegRoot::LocalMachine, "Software\\TwVal", view);
  reg.DeleteKey(RegRoot::ClassesRoot, "TwValClass");
}

TEST_P(Routines, NothingIsDeletedWhenItsBackupCannotBeMadeOrTheUserMayNot) {
  Registry& reg = P().registry;
  reg.CreateKey(RegRoot::CurrentUser, "Software\\TwNoBak")->WriteString("v", "1");
  // A file where the backup folder should be: no backup can be written.
  ASSERT_EQ(P().files.CreateNewFile(Backups().Folder(), "in the way"), FileSystem::CreateResult::Created);
  const RegPlace userKey{RegRoot::CurrentUser, "Software\\TwNoBak"};
  EXPECT_THROW(DeleteRegKey(reg, Backups(), userKey, "p", "w"), BackupError);
  EXPECT_THROW(DeleteRegValue(reg, Backups(), userKey, "v", "p", "w"), BackupError);
  EXPECT_EQ(reg.OpenKey(RegRoot::CurrentUser, "Software\\TwNoBak", RegAccess::Read)->ReadString("v"), "1");
  reg.DeleteKey(RegRoot::CurrentUser, "Software\\TwNoBak");
  P().files.RemoveFile(Backups().Folder());

  // Machine-wide keys, in either view, and the default user's a standard
  // user may not delete are refused before any backup is made.
  if (Registry* user = Target().StandardUserRegistry()) {
    const RegPlace refused[] = {{RegRoot::LocalMachine, "Software\\TwNoBak"},
                                {RegRoot::LocalMachine, "Software\\TwNoBak", kOtherView},
                                {RegRoot::Users, ".DEFAULT\\Software\\TwNoBak"},
                                {RegRoot::CurrentConfig, "Software\\TwNoBak"}};
    TBackups backups(*user, P().files, P().profiles, Target().ScratchFolder());
    for (const RegPlace& key : refused) {
      reg.CreateKey(key.root, key.path, key.view)->WriteString("v", "1");
      EXPECT_EQ(DeleteRegKey(*user, backups, key, "p", "w"), RegStatus::Refused) << key.FullName();
      EXPECT_EQ(DeleteRegValue(*user, backups, key, "v", "p", "w"), RegStatus::Refused) << key.FullName();
      EXPECT_EQ(reg.OpenKey(key.root, key.path, RegAccess::Read, key.view)->ReadString("v"), "1");
      reg.DeleteKey(key.root, key.path, key.view);
    }
    EXPECT_TRUE(backups.List().empty());
  }
}

TEST_P(Routines, IsFileLockedWhileAnotherProcessHoldsTheFile) {
  const std::string file = Target().ScratchFolder() + "in use.dll";
  P().files.WriteLines(file, {"MZ"});
  EXPECT_FALSE(IsFileLocked(P().files, file));
  {
    auto held = Target().HoldOpen(file);
    EXPECT_TRUE(IsFileLocked(P().files, file));
  }
  EXPECT_FALSE(IsFileLocked(P().files, file));
  EXPECT_FALSE(IsFileLocked(P().files, file + ".missing"));
  EXPECT_FALSE(IsFileLocked(P().files, std::string("C:\\x\0y", 6)));
}

TEST_P(Routines, MoveFileOnRestartLeavesTheRequestsForTheNextStart) {
  const std::string dir = Target().ScratchFolder();
  const std::string file = dir + "spy.dll";
  P().files.WriteLines(file, {"MZ"});
  auto key = P().registry.OpenKey(RegRoot::LocalMachine, kSessionManager, RegAccess::Change);
  ASSERT_TRUE(key);
  const auto before = key->ReadValue("PendingFileRenameOperations");
  key->DeleteValue("PendingFileRenameOperations");

  EXPECT_TRUE(MoveFileOnRestart(P().files, P().system, file, "", 1));
  EXPECT_TRUE(MoveFileOnRestart(P().files, P().system, file, dir + "renamed.dll", 2));
  const auto pending = key->ReadValue("PendingFileRenameOperations");
  ASSERT_TRUE(pending.has_value());
  const std::string expected =
      "\\??\\" + file + '\0' + '\0' + "\\??\\" + file + '\0' + "!\\??\\" + dir + "renamed.dll" + '\0' + '\0';
  EXPECT_EQ(pending->data, expected);
  EXPECT_TRUE(P().files.FileExists(file));

  key->DeleteValue("PendingFileRenameOperations");
  if (before) key->WriteValue("PendingFileRenameOperations", *before);
}

TEST_P(Routines, ReadVersionInfoFillsTheRecordFromTheFirstTranslation) {
  const std::string file = Target().VersionedFile();
  TVersionInfoRec info;
  info.CompanyName = "stale";
  ASSERT_TRUE(ReadVersionInfo(P().shell, file, info, "WOW Version"));
  EXPECT_EQ(info.CompanyName, "");  // the resource lacks it
  EXPECT_EQ(info.FileDescription, "Tidewall test helper");
  EXPECT_EQ(info.FileVersion, "1.2.3.4");
  EXPECT_EQ(info.InternalName, "tw_testhelper");
  EXPECT_EQ(info.LegalCopyright, "Tidewall developers");
  EXPECT_EQ(info.LegalTrademarks, "");
  EXPECT_EQ(info.OriginalFileName, "tw_testhelper.exe");
  EXPECT_EQ(info.ProductName, "Tidewall tests");
  EXPECT_EQ(info.ProductVersion, "5.6.7.8");
  EXPECT_EQ(info.Comments, "Holds files and exits with a given code");
  EXPECT_EQ(info.Extra, "wow-42");
  EXPECT_EQ(info.FixedInfo[0], 0xFEEF04BDu);
  EXPECT_EQ(info.FixedInfo[2], 0x00010002u);  // file version 1.2
  EXPECT_EQ(info.FixedInfo[3], 0x00030004u);  //              .3.4
  EXPECT_EQ(info.FixedInfo[5], 0x00070008u);  // product version .7.8

  const char* items[] = {"Holds files and exits with a given code", "", "Tidewall test helper", "1.2.3.4",
                         "tw_testhelper", "Tidewall developers", "", "tw_testhelper.exe", "Tidewall tests",
                         "5.6.7.8", "wow-42", ""};
  for (int i = 0; i <= 11; ++i) EXPECT_EQ(GetVersionInfoItem(P().shell, file, i), items[i]) << i;
}

TEST_P(Routines, AFileWithoutVersionInformationGivesNothing) {
  const std::string file = Target().ScratchFolder() + "plain.txt";
  P().files.WriteLines(file, {"text"});
  TVersionInfoRec info;
  info.ProductName = "kept";
  EXPECT_FALSE(ReadVersionInfo(P().shell, file, info, ""));
  EXPECT_EQ(info.ProductName, "kept");
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(GetVersionInfoItem(P().shell, file, i), "") << i;
  EXPECT_EQ(GetVersionInfoItem(P().shell, file + ".missing", 1), "");
}

TEST_P(Routines, GetFolderSizeAddsPlainSubfoldersButNotDotFolders) {
  const std::string dir = Target().ScratchFolder();
  FileSystem& fs = P().files;
  fs.WriteLines(dir + "a.bin", {std::string(98, 'a')});        // 100 bytes
  ASSERT_TRUE(fs.CreateFolder(dir + "sub"));
  fs.WriteLines(dir + "sub\\b.bin", {std::string(48, 'b')});   // 50
  ASSERT_TRUE(fs.CreateFolder(dir + "sub\\deeper"));
  fs.WriteLines(dir + "sub\\deeper\\c.bin", {std::string(8, 'c')});  // 10
  ASSERT_TRUE(fs.CreateFolder(dir + ".cache"));
  fs.WriteLines(dir + ".cache\\skipped.bin", {std::string(998, 'd')});
  EXPECT_EQ(GetFolderSize(fs, dir + "*.*"), 160);
  EXPECT_EQ(GetFolderSize(fs, dir + "*.bin"), 100);
  EXPECT_EQ(GetFolderSize(fs, dir + "missing\\*.*"), 0);
}

TEST_P(Routines, ShellFileOperationPassesLongPathsWhole) {
  std::string deep = Target().ScratchFolder();
  for (int i = 0; i < 3; ++i) {
    deep += std::string(45, static_cast<char>('k' + i)) + "\\";
    ASSERT_TRUE(P().files.CreateFolder(deep));
  }
  const std::string source = deep + "source file.txt";
  P().files.WriteLines(source, {"whole"});
  ASSERT_GT(source.size(), 128u);
  EXPECT_EQ(ShellFileOperation(P().files, source, deep + "copied.txt", 1), 0);
  EXPECT_EQ(ShellFileOperation(P().files, deep + "copied.txt", deep + "renamed.txt", 3), 0);
  ASSERT_TRUE(P().files.CreateFolder(deep + "Quarantine"));
  EXPECT_EQ(ShellFileOperation(P().files, deep + "renamed.txt", deep + "Quarantine", 0), 0);
  EXPECT_EQ(P().files.ReadLines(deep + "Quarantine\\renamed.txt"), std::vector<std::string>{"whole"});
  EXPECT_EQ(ShellFileOperation(P().files, deep + "Quarantine\\renamed.txt", "", 2), 0);
  EXPECT_FALSE(P().files.FileExists(deep + "Quarantine\\renamed.txt"));
  EXPECT_EQ(ShellFileOperation(P().files, source + std::string(1, '\0') + deep, "", 2), 123);
  EXPECT_TRUE(P().files.FileExists(source));
}

TEST_P(Routines, RecycleOperationsAskFirst) {
  const std::string dir = Target().ScratchFolder();
  P().files.WriteLines(dir + "one.txt", {"1"});
  P().files.WriteLines(dir + "two.txt", {"2"});
  {
    auto answer = Target().AnswerShellQuestion();
    EXPECT_EQ(ShellFileOperation(P().files, dir + "one.txt", "", 4), 0);
  }
  {
    auto answer = Target().AnswerShellQuestion();
    EXPECT_TRUE(DeleteToRecycleBin(P().files, dir + "two.txt"));
  }
  EXPECT_FALSE(P().files.FileExists(dir + "one.txt"));
  EXPECT_FALSE(P().files.FileExists(dir + "two.txt"));
}

TEST_P(Routines, RunAndWaitPassesTheWholeCommandLine) {
  EXPECT_EQ(RunAndWait(P().shell, Target().ExitingProgram(3), ShowMode::Hide), 3);
  // Far past the 512 characters a fixed buffer once held.
  const std::string longLine = Target().ExitingProgram(5) + " " + std::string(1500, 'p');
  EXPECT_EQ(RunAndWait(P().shell, longLine, ShowMode::Hide), 5);
  EXPECT_EQ(RunAndWait(P().shell, "\"C:\\missing folder\\missing.exe\"", ShowMode::Normal), -1);
  EXPECT_EQ(RunAndWait(P().shell, std::string("x\0y", 3), ShowMode::Normal), -1);
}

TEST_P(Routines, SystemRoutinesAnswerFromTheSystem) {
  EXPECT_NE(DetectOSVersion(P().system), "");
  EXPECT_NE(GetSpecialFolderPath(P().shell, Csidl::Startup), "");
}

INSTANTIATE_TEST_SUITE_P(Targets, Routines, ::testing::ValuesIn(ContractTargets()), TargetName);

}  // namespace
}  // namespace tw::testing
