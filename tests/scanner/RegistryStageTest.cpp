// The registry stage: the ten places tested for every hijack-table line, by
// a program not run as administrator (the fake's standard user).
#include "tests/scanner/ScanFixture.h"

namespace tw::test {
namespace {

constexpr char kId[] = "{11111111-2222-3333-4444-555555555555}";

class RegistryStageTest : public ScanFixture {
 protected:
  void SetUp() override { OnlyStages({kRegistryStage}); }
  // Planted as an installer (an administrator) would.
  void Plant(RegRoot root, const std::string& path, RegView regView = RegView::Native) {
    ASSERT_TRUE(p.registry.Administrator().CreateKey(root, path, regView));
  }
  std::vector<std::pair<std::string, std::string>> Found() {
    std::vector<std::pair<std::string, std::string>> found;
    for (const TFindingRow& row : results.Rows) {
      EXPECT_EQ(row.InfectionType, "Critical Object");
      EXPECT_EQ(row.ObjectName, "Bad Toolbar");
      EXPECT_EQ(row.ImageIndex, 14);
      // The entry shows the place removal deletes.
      EXPECT_EQ(row.Place.FullName(), row.InfectionEntry);
      found.emplace_back(row.InfectionEntry, row.Risk);
    }
    return found;
  }
};

// Each planted key shows at every place that sees it (HKEY_CLASSES_ROOT is
// the merged view of the machine's and the user's classes). Machine-wide
// keys, HKEY_USERS\.DEFAULT and the machine's classes are found by a user
// who may read them but not change them.
TEST_F(RegistryStageTest, EveryPlaceThatHoldsTheKeyIsOneFinding) {
  const std::string k = kId;
  struct Case {
    RegRoot root;
    std::string planted;
    std::vector<std::pair<std::string, std::string>> found;  // entry, risk
  } cases[] = {
      {RegRoot::CurrentUser, "Software\\Classes\\CLSID\\" + k, {{"HKEY_CLASSES_ROOT\\CLSID\\" + k, "High"}}},
      {RegRoot::CurrentUser, "Software\\Classes\\TypeLib\\" + k + "\\1.0", {{"HKEY_CLASSES_ROOT\\TypeLib\\" + k, "High"}}},
      {RegRoot::CurrentUser, "Software\\Classes\\Interface\\" + k, {{"HKEY_CLASSES_ROOT\\Interface\\" + k, "High"}}},
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\Interface\\" + k,
       {{"HKEY_CLASSES_ROOT\\Interface\\" + k, "High"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Interface\\" + k, "High"}}},
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + k,
       {{"HKEY_CLASSES_ROOT\\CLSID\\" + k, "High"}, {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\" + k, "High"}}},
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\TypeLib\\" + k + "\\1.0",
       {{"HKEY_CLASSES_ROOT\\TypeLib\\" + k, "High"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\TypeLib\\" + k, "High"}}},
      {RegRoot::CurrentUser, "Software\\" + k, {{"HKEY_CURRENT_USER\\Software\\" + k, "Medium"}}},
      {RegRoot::LocalMachine, "Software\\" + k, {{"HKEY_LOCAL_MACHINE\\Software\\" + k, "Medium"}}},
      {RegRoot::Users, ".DEFAULT\\Software\\" + k, {{"HKEY_USERS\\.default\\software\\" + k, "Medium"}}},
      {RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer\\Extensions\\" + k,
       {{"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Extensions\\" + k, "High"}}},
      // A type library key without subkeys is no finding.
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\TypeLib\\" + k, {}},
  };
  signatures.HijackDb = {k + "=Bad Toolbar"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    MemoryRegistry fresh;
    p.registry = std::move(fresh);
    Plant(c.root, c.planted);
    OnlyStages({kRegistryStage});
    Scan();
    EXPECT_EQ(Found(), c.found);
  }
}

// 32-bit add-ons register in the view 64-bit Windows keeps for 32-bit
// programs: the 64-bit build looks there too, after the ten places, and names
// the view in the entry. Places both views share are not listed twice.
TEST_F(RegistryStageTest, The64BitBuildAlsoFindsTheKeysOf32BitProgramsAndNamesTheirView) {
  if (kBuildView != RegView::Bits64) GTEST_SKIP() << "the 32-bit build's own view is the 32-bit one";
  const std::string k = kId;
  const std::string v32 = " (32-bit view)";
  struct Case {
    RegRoot root;
    std::string planted;
    std::vector<std::pair<std::string, std::string>> found;  // entry, risk
  } cases[] = {
      {RegRoot::LocalMachine, "Software\\" + k, {{"HKEY_LOCAL_MACHINE\\Software\\" + k + v32, "Medium"}}},
      {RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer\\Extensions\\" + k,
       {{"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Extensions\\" + k + v32, "High"}}},
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID\\" + k,
       {{"HKEY_CLASSES_ROOT\\CLSID\\" + k + v32, "High"}, {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\" + k + v32, "High"}}},
      {RegRoot::CurrentUser, "Software\\Classes\\Interface\\" + k, {{"HKEY_CLASSES_ROOT\\Interface\\" + k + v32, "High"}}},
      // Shared by both views: found once, in the native view.
      {RegRoot::LocalMachine, "SOFTWARE\\Classes\\TypeLib\\" + k + "\\1.0",
       {{"HKEY_CLASSES_ROOT\\TypeLib\\" + k, "High"}, {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\TypeLib\\" + k, "High"}}},
      {RegRoot::CurrentUser, "Software\\" + k, {{"HKEY_CURRENT_USER\\Software\\" + k, "Medium"}}},
  };
  signatures.HijackDb = {k + "=Bad Toolbar"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    MemoryRegistry fresh;
    p.registry = std::move(fresh);
    Plant(c.root, c.planted, RegView::Bits32);
    OnlyStages({kRegistryStage});
    Scan();
    EXPECT_EQ(Found(), c.found);
  }

  // A key in both views is two findings, native first.
  MemoryRegistry fresh;
  p.registry = std::move(fresh);
  for (const RegView regView : {RegView::Bits32, RegView::Bits64}) Plant(RegRoot::LocalMachine, "Software\\" + k, regView);
  OnlyStages({kRegistryStage});
  Scan();
  EXPECT_EQ(Found(), (std::vector<std::pair<std::string, std::string>>{
                         {"HKEY_LOCAL_MACHINE\\Software\\" + k, "Medium"},
                         {"HKEY_LOCAL_MACHINE\\Software\\" + k + v32, "Medium"}}));
  ASSERT_EQ(results.Rows.size(), 2u);
  EXPECT_EQ(results.Rows[0].Place, (RegPlace{RegRoot::LocalMachine, "Software\\" + k, RegView::Native}));
  EXPECT_EQ(results.Rows[1].Place, (RegPlace{RegRoot::LocalMachine, "Software\\" + k, RegView::Bits32}));
}

TEST_F(RegistryStageTest, KeyThatCannotBeOpenedIsNoFindingAndTheStageGoesOn) {
  signatures.HijackDb = {std::string(kId) + "=Bad"};
  Plant(RegRoot::CurrentUser, std::string("Software\\") + kId);
  Plant(RegRoot::LocalMachine, std::string("Software\\") + kId);
  p.registry.DenyAccess(RegRoot::CurrentUser, std::string("Software\\") + kId);
  Scan();
  EXPECT_EQ(Entries(), (std::vector<std::string>{std::string("HKEY_LOCAL_MACHINE\\Software\\") + kId}));
}

// Outside input: a line whose key is empty or holds a separator would name a
// whole place, or a key elsewhere, that removal would then delete.
TEST_F(RegistryStageTest, KeysThatNameNoSingleKeyAreNeverReported) {
  Plant(RegRoot::CurrentUser, "Software\\Classes\\CLSID\\{x}");
  Plant(RegRoot::CurrentUser, "Software\\Policies");
  signatures.HijackDb = {"=Empty", "\\=Slash", "Classes\\CLSID=Deep", "Policies\\=Trailing", "no equals sign"};
  Scan();
  EXPECT_TRUE(results.Rows.empty()) << Entries()[0];
}

// A key whose own name ends as a view's suffix does is a key like any
// other: found in the build's own view, under its own name.
TEST_F(RegistryStageTest, AKeyNamedLikeAViewIsFoundAsItself) {
  Plant(RegRoot::CurrentUser, "Software\\{x} (32-bit view)");
  signatures.HijackDb = {"{x} (32-bit view)=Bad Toolbar", "{x} (64-bit view)=Bad Toolbar"};
  Scan();
  EXPECT_EQ(Found(), (std::vector<std::pair<std::string, std::string>>{
                         {"HKEY_CURRENT_USER\\Software\\{x} (32-bit view)", "Medium"}}));
  EXPECT_EQ(results.Rows[0].Place, (RegPlace{RegRoot::CurrentUser, "Software\\{x} (32-bit view)", RegView::Native}));
}

TEST_F(RegistryStageTest, CounterStepsByFifteenAndEmptyLinesMoveNothing) {
  signatures.HijackDb.assign(31, "{A}=A");
  Scan();
  EXPECT_EQ(LastBeforeCompletion().processed, "45");

  signatures.HijackDb = {"{A}=A", "", "{B}=B"};
  view.shown.clear();
  view.pumps = 0;
  OnlyStages({kRegistryStage});
  Scan();
  std::vector<int> totals;
  for (const Shown& s : view.shown)
    if (s.currentL == "Registry Scanner" && (totals.empty() || totals.back() != s.total)) totals.push_back(s.total);
  EXPECT_EQ(totals, (std::vector<int>{0, 100}));  // no step for the empty line
  EXPECT_EQ(view.pumps, 2);
}

TEST_F(RegistryStageTest, SingleLineShowsDone) {
  signatures.HijackDb = {"{A}=A"};
  Scan();
  EXPECT_EQ(LastBeforeCompletion().total, 100);
  EXPECT_EQ(LastBeforeCompletion().percent, "100%");
}

}  // namespace
}  // namespace tw::test
