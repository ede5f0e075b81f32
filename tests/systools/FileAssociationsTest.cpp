#include "systools/FileAssociations.h"

#include <gtest/gtest.h>

#include "pagekit/Elevation.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

class FileAssociationsTest : public ::testing::Test {
 protected:
  FileAssociationsTest() { app.platform.system.windowsDir = "C:\\Windows"; }
  void Command(const std::string& path, const std::string& command) {
    OpenedKey key = app.platform.registry.Administrator().CreateKey(RegRoot::ClassesRoot, path);
    ASSERT_TRUE(key);
    key->WriteString("", command);
  }
  void Seed(int index, const std::string& command) {
    Command(app.context.Associations.AssocKeyPaths[static_cast<size_t>(index)], command);
  }
  std::vector<std::string> HijackNames() const {
    std::vector<std::string> names;
    for (const THijackRow& row : app.context.HijackList.Rows()) names.push_back(row.ItemName);
    return names;
  }

  test::TTestApp app;
  // Made after the Windows folder is set: the help viewer's default holds it.
  std::unique_ptr<TFileAssociations> assoc;
  TFileAssociations& Assoc() {
    if (!assoc) {
      app.context.Associations = MakeAssociationTables(app.platform.system.windowsDir);
      assoc = std::make_unique<TFileAssociations>(app.context);
    }
    return *assoc;
  }
};

TEST_F(FileAssociationsTest, JudgesEachGroupAgainstItsDefaults) {
  struct Case {
    int index;
    std::string command;
    const char* analysis;
    int marker;
  };
  const Case cases[] = {
      {0, "regedit.exe \"%1\"", kAllRight, kRightMarker},
      {1, "\"%1\" %*", kAllRight, kRightMarker},
      {2, "\"%1\" /S", kDistrustful, kHazardMarker},  // the screen-saver default is no program default
      {3, "", kDistrustful, kHazardMarker},            // an empty command set on purpose
      {6, "\"%1\" /s", kAllRight, kRightMarker},
      {7, "%SystemRoot%\\system32\\NOTEPAD.EXE %1", kAllRight, kRightMarker},
      {5, "\"%1\" %* /extra", kDistrustful, kHazardMarker},
      {8, "C:\\Windows\\Temp\\notepad.exe %1", kDistrustful, kHazardMarker},  // the name, but not the system's
      {9, "\"C:\\Windows\\system32\\winhlp32.exe\" \"%1\"", kAllRight, kRightMarker},
      {10, "\"C:\\Windows\\hh.exe\" %1", kAllRight, kRightMarker},  // letter case aside, the default
      {11, "C:\\browser.exe %1", kOwnVerdict, kInfoMarker},
  };
  for (const Case& c : cases) Seed(c.index, c.command);
  // The class key's text names the row; a type without one is named by its class.
  Command("\\exefile", "Application");

  Assoc().Refresh4Click();

  ASSERT_EQ(Assoc().FileSList.size(), 20u);
  EXPECT_EQ(Assoc().FileSList[1].Name, "Application");
  EXPECT_EQ(Assoc().FileSList[2].Name, "comfile");
  for (const Case& c : cases) {
    const TAssocRow& row = Assoc().FileSList[static_cast<size_t>(c.index)];
    EXPECT_EQ(row.Command, c.command) << c.index;
    EXPECT_EQ(row.Analysis, c.analysis) << c.index;
    EXPECT_EQ(row.Marker, c.marker) << c.index;
  }
  // Types never set up are no hijack: nothing to open them with.
  EXPECT_EQ(Assoc().FileSList[4].Analysis, kNotSet);
  EXPECT_EQ(Assoc().FileSList[12].Analysis, kOwnVerdict);
  // Only the distrustful program types feed the hijack list, on every refresh.
  EXPECT_EQ(HijackNames(), (std::vector<std::string>{"comfile", "batfile", "piffile"}));
  EXPECT_EQ(app.context.HijackList.Rows()[0].Description, "System Association");
  EXPECT_EQ(app.context.HijackList.Rows()[0].Index, 2);
  Assoc().Refresh4Click();
  EXPECT_EQ(HijackNames().size(), 6u);
}

TEST_F(FileAssociationsTest, RefreshCreatesNoKeysAndAnUnreadableKeyIsNoHijack) {
  app.platform.registry.DenyAccess(RegRoot::ClassesRoot, "\\exefile\\shell\\open\\command");
  OpenedKey scr =
      app.platform.registry.Administrator().CreateKey(RegRoot::ClassesRoot, "\\scrfile\\shell\\open\\command");
  scr->WriteInteger("", 1);

  Assoc().Refresh4Click();

  EXPECT_EQ(Assoc().FileSList[1].Analysis, kUnreadable);
  EXPECT_EQ(Assoc().FileSList[6].Analysis, kUnreadable);
  EXPECT_TRUE(app.context.HijackList.Rows().empty());
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::ClassesRoot, "\\comfile"));
}

TEST_F(FileAssociationsTest, RestoreAndCustomSetWriteTheCommandOrTellTheRefusal) {
  Seed(1, "C:\\spy.exe \"%1\" %*");
  // A type the user set up alone is the user's to change.
  OpenedKey own =
      app.platform.registry.CreateKey(RegRoot::CurrentUser, "Software\\Classes\\mp3file\\shell\\open\\command");
  ASSERT_TRUE(own);
  own->WriteString("", "old.exe %1");
  Assoc().Refresh4Click();
  Assoc().Selected = 1;
  Assoc().PMFileAssPopup();
  EXPECT_TRUE(Assoc().Menu.RestoreDefaults);
  EXPECT_FALSE(Assoc().Menu.CustomSet);

  // The machine's classes refuse a standard user: told, and nothing changes.
  Assoc().Reset1Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text, RegistryChangeFailure("HKEY_CLASSES_ROOT\\exefile\\shell\\open\\command",
                                                                RegStatus::Refused) +
                                            "\n" + kConsoleElevationHint);
  EXPECT_EQ(Assoc().FileSList[1].Command, "C:\\spy.exe \"%1\" %*");

  Assoc().Selected = 17;
  Assoc().PMFileAssPopup();
  EXPECT_FALSE(Assoc().Menu.RestoreDefaults);
  EXPECT_TRUE(Assoc().Menu.CustomSet);
  app.prompter.OpenFile(std::nullopt);
  Assoc().SetFile1Click();
  EXPECT_EQ(Assoc().FileSList[17].Command, "old.exe %1");
  EXPECT_TRUE(app.context.Backups.List().empty());
  Assoc().Selected = 17;
  app.prompter.OpenFile("C:\\Tools\\viewer.exe");
  Assoc().SetFile1Click();
  EXPECT_EQ(Assoc().FileSList[17].Command, "\"C:\\Tools\\viewer.exe\" %1");
  EXPECT_EQ(app.prompter.boxes.size(), 1u);
  // The command written over is kept.
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::Value);
  EXPECT_EQ(BackupKeyName(backups[0]), "HKEY_CLASSES_ROOT\\mp3file\\shell\\open\\command");
}

TEST_F(FileAssociationsTest, FileItemsUseTheNormalisedCommand) {
  Seed(7, "%SystemRoot%\\system32\\NOTEPAD.EXE %1");
  ASSERT_TRUE(app.platform.files.PutFile("C:\\Windows\\System32\\notepad.exe", "MZ"));
  Assoc().Refresh4Click();
  Assoc().Selected = 7;
  Assoc().FilePoperty2Click();
  Assoc().FileFolder1Click();
  EXPECT_EQ(app.platform.shell.propertiesShown, (std::vector<std::string>{"C:\\Windows\\SYSTEM32\\NOTEPAD.EXE"}));
  EXPECT_EQ(app.platform.shell.explored,
            (std::vector<std::pair<std::string, std::string>>{
                {"C:\\Windows\\system32", "C:\\Windows\\system32\\NOTEPAD.EXE"}}));
  EXPECT_TRUE(app.platform.shell.opened.empty());
  EXPECT_EQ(Assoc().SelectedKeyName(), "HKEY_CLASSES_ROOT\\txtfile\\shell\\open\\command");
}

}  // namespace
}  // namespace tw
