// Backup files against the system's own registry tools under Wine: what our
// writer makes, "reg import" puts back exactly; what "reg export" makes, our
// reader reads as the registry holds it.
#include <windows.h>

#include "common/Text.h"
#include "routines/ShellRoutines.h"
#include "tests/platform/Win32Target_win.h"
#include "tests/routines/BackupsFixture.h"

namespace tw::testing {
namespace {

// By full path: a reg.exe in the current folder would win otherwise.
constexpr char kRegExe[] = "C:\\windows\\system32\\reg.exe";

// Adds reg.exe to the shared fixture, so the same planted tree can pass through the system's tool
// and through our own reader and writer.
class SystemRegistryTool : public BackupsFixture {
 protected:
  // Waits for the tool to finish and returns its exit code, where 0 means success. The callers
  // need the wait, as they look at the registry or the file right afterwards.
  int64_t RunRegExe(const std::string& arguments) {
    return RunAndWait(P().shell, std::string(kRegExe) + " " + arguments, ShowMode::Hide);
  }
};

// 65001 is UTF-8.
TEST_P(SystemRegistryTool, RunsInTheProgramsCodePage) { EXPECT_EQ(GetACP(), 65001u); }

TEST_P(SystemRegistryTool, ImportsOurExportExactly) {
  PlantTree(kTree);
  const std::string file = Target().ScratchFolder() + "export.reg";
  // Goes straight through the exporter and the writer, without a store, so a failure here points
  // at the file format and not at the index.
  ASSERT_EQ(P().files.CreateNewFile(file, WriteRegFile(ExportKeyTree(Reg(), RegRoot::CurrentUser, kTree))),
            FileSystem::CreateResult::Created);
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  ASSERT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, kTree));

  ASSERT_EQ(RunRegExe("import \"" + file + "\""), 0);
  ExpectTree(kTree);
}

TEST_P(SystemRegistryTool, ImportsABackupFileAsRestoreDoes) {
  PlantTree(kTree);
  const std::string id =
      Store().SaveKey(RegRoot::CurrentUser, kTree, RegView::Native, "Scan Report", "Critical Object: Tw");
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  ASSERT_EQ(RunRegExe("import \"" + Store().FileOf(id) + "\""), 0);
  ExpectTree(kTree);

  // Clears what reg.exe imported, so that Restore also starts from nothing and both are judged on
  // the same file.
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  Store().Restore(id);
  ExpectTree(kTree);
}

// A value a fix made, saved as not there before it: the system's tool takes
// it away again and leaves the key's other values.
TEST_P(SystemRegistryTool, ImportTakesAwayAValueTheBackupSaysWasNotThere) {
  Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("other", "kept");
  const std::string id =
      Store().SaveValueBeforeWrite(RegRoot::CurrentUser, kTree, RegView::Native, "1", "Browser Add-ons", "Block");
  Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("1", "written by the fix");
  ASSERT_EQ(RunRegExe("import \"" + Store().FileOf(id) + "\""), 0);
  auto key = Reg().OpenKey(RegRoot::CurrentUser, kTree, RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->ValueExists("1"));
  EXPECT_EQ(key->ReadString("other"), "kept");
}

// A backup in the program's own form is never merged by hand with its names
// cut: the system's tool refuses the whole file and writes nothing.
TEST_P(SystemRegistryTool, RefusesTheOwnFormWhole) {
  PlantTree(kTree);
  Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("Spy\nHidden", "C:\\spy.exe");
  const std::string id =
      Store().SaveKey(RegRoot::CurrentUser, kTree, RegView::Native, "Scan Report", "Critical Object: Tw");
  ASSERT_TRUE(Store().FileOf(id).ends_with(kBackupOwnExtension));
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  EXPECT_NE(RunRegExe("import \"" + Store().FileOf(id) + "\""), 0);
  EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, kTree));
  Store().Restore(id);
  EXPECT_EQ(Reg().OpenKey(RegRoot::CurrentUser, kTree, RegAccess::Read)->ReadString("Spy\nHidden"), "C:\\spy.exe");
}

// A batch holding values of both registry views is one export file that the
// system's tool merges back into each view.
TEST_P(SystemRegistryTool, ImportsABatchIntoBothViews) {
  const std::string key = "Software\\TwBak View\\{A}";
  for (const RegView view : {RegView::Bits32, RegView::Bits64})
    Reg().CreateKey(RegRoot::LocalMachine, key, view)->WriteInteger("Flags", view == RegView::Bits32 ? 32 : 64);
  TBackupBatch batch = Store().BeginBatch("Spyware Immunizer", "Apply Settings");
  for (const RegView view : {RegView::Bits32, RegView::Bits64}) batch.AddValue(RegRoot::LocalMachine, key, view, "Flags");
  const std::string id = batch.Save();
  for (const RegView view : {RegView::Bits32, RegView::Bits64}) Reg().DeleteKey(RegRoot::LocalMachine, key, view);

  ASSERT_EQ(RunRegExe("import \"" + Store().FileOf(id) + "\""), 0);
  for (const RegView view : {RegView::Bits32, RegView::Bits64}) {
    auto opened = Reg().OpenKey(RegRoot::LocalMachine, key, RegAccess::Read, view);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ReadInteger("Flags"), view == RegView::Bits32 ? 32u : 64u);
  }
}

// A batch across roots with a whole key and a value recorded as not there:
// the system's tool brings the key back and takes the written value away.
TEST_P(SystemRegistryTool, ImportsABatchWithAKeyAndAnAbsentValue) {
  const std::string machine = "Software\\TwBak Machine";
  PlantTree(kTree);
  Reg().CreateKey(RegRoot::LocalMachine, machine, RegView::Bits32)->WriteString("other", "kept");
  TBackupBatch batch = Store().BeginBatch("Browser Add-ons", "The install of add-on x", true);
  batch.AddKey(RegRoot::CurrentUser, kTree, RegView::Native);
  batch.AddValueBeforeWrite(RegRoot::LocalMachine, machine, RegView::Bits32, "1");
  const std::string id = batch.Save();
  ASSERT_TRUE(Store().FileOf(id).ends_with(kBackupExportExtension));
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  Reg().CreateKey(RegRoot::LocalMachine, machine, RegView::Bits32)->WriteString("1", "written by the action");

  ASSERT_EQ(RunRegExe("import \"" + Store().FileOf(id) + "\""), 0);
  ExpectTree(kTree);
  auto key = Reg().OpenKey(RegRoot::LocalMachine, machine, RegAccess::Read, RegView::Bits32);
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->ValueExists("1"));
  EXPECT_EQ(key->ReadString("other"), "kept");
}

TEST_P(SystemRegistryTool, ItsExportReadsAsTheRegistryHoldsIt) {
  PlantTree(kTree);
  const std::string file = Target().ScratchFolder() + "theirs.reg";
  // The quotes are needed because the key name contains a space; /y overwrites an existing file
  // without asking.
  ASSERT_EQ(RunRegExe("export \"HKCU\\" + std::string(kTree) + "\" \"" + file + "\" /y"), 0);
  auto theirs = ReadRegFile(P().files.ReadBytes(file, 1 << 20));
  auto ours = ExportKeyTree(Reg(), RegRoot::CurrentUser, kTree);
  // Keys are paired by position below, so the counts must agree before theirs is indexed, and both
  // sides must list keys in the same order.
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE(ours[i].path);
    EXPECT_TRUE(AsciiEqualsNoCase(theirs[i].path, ours[i].path)) << theirs[i].path;
    ASSERT_EQ(theirs[i].values.size(), ours[i].values.size());
    for (const TRegFileValue& value : ours[i].values) {
      // Values are matched by name, because their order within a key may differ. With equal
      // counts, finding each of ours leaves no room for an extra one.
      auto same = std::find_if(theirs[i].values.begin(), theirs[i].values.end(),
                               [&](const TRegFileValue& v) { return v.name == value.name; });
      ASSERT_NE(same, theirs[i].values.end()) << value.name;
      EXPECT_EQ(static_cast<uint32_t>(same->value.type), static_cast<uint32_t>(value.value.type)) << value.name;
      EXPECT_EQ(same->value.data, value.value.data) << value.name;
    }
  }
}

// Runs on the real Win32 target alone: reg.exe works on the system registry and could not see a
// fake one.
INSTANTIATE_TEST_SUITE_P(Win32, SystemRegistryTool,
                         ::testing::Values(TargetFactory{
                             "Win32", [] { return std::unique_ptr<PlatformTarget>(new Win32Target()); }}),
                         TargetName);

}  // namespace
}  // namespace tw::testing
