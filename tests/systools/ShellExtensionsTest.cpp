#include "systools/ShellExtensions.h"

#include <gtest/gtest.h>

#include "pagekit/Elevation.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

class ShellExtensionsTest : public ::testing::Test {
 protected:
  // Plants a key under HKEY_CLASSES_ROOT as an installer would (machine-wide).
  void Key(const std::string& path, std::optional<std::string> defaultValue = std::nullopt) {
    OpenedKey key = app.platform.registry.Administrator().CreateKey(RegRoot::ClassesRoot, path);
    ASSERT_TRUE(key);
    if (defaultValue) key->WriteString("", *defaultValue);
  }
  std::vector<std::vector<std::string>> Rows() {
    std::vector<std::vector<std::string>> rows;
    for (const TShellRow& row : shell.ShellList) rows.push_back({row.Type, row.ItemName, row.Value, row.Key});
    return rows;
  }
  int RowOf(const std::string& key) {
    for (size_t i = 0; i < shell.ShellList.size(); ++i)
      if (shell.ShellList[i].Key == key) return static_cast<int>(i);
    return -1;
  }

  test::TTestApp app;
  TShellExtensions shell{app.context};
};

TEST_F(ShellExtensionsTest, ListsTheSevenGroupsInOrderWithTheirRules) {
  const std::string bin = "\\CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\Shell";
  const std::string clsid = "{11111111-2222-3333-4444-555555555555}";
  Key("\\Drive\\shellex\\ContextMenuHandlers\\Sharing", "{f81e9010-6ea4-11ce-a7ff-00aa003ca9f6}");
  Key("\\Folder\\shellex\\ContextMenuHandlers\\Open With", "{09799AFB-AD67-11d1-ABCD-00C04FC30936}");
  Key("\\Folder\\shellex\\ContextMenuHandlers\\Unnamed");  // no class id: nothing to load
  Key("\\Folder\\shellex\\ContextMenuHandlers\\" + clsid);  // a class id key with no default
  Key("\\Directory\\shellex\\ContextMenuHandlers\\Sharing", "{f81e9010-6ea4-11ce-a7ff-00aa003ca9f6}");
  Key("\\Directory\\shell\\find", "&Find...");
  Key("\\Directory\\shell\\find\\command", "explorer.exe /find %1");
  Key("\\Directory\\shell\\quiet\\command", "quiet.exe");  // a verb without text: not listed
  Key(bin + "\\empty", "Empty &Recycle Bin");
  Key(bin + "\\empty\\command", "cleaner.exe");
  Key("\\*\\shellex\\ContextMenuHandlers\\Open With", "{09799AFB-AD67-11d1-ABCD-00C04FC30936}");
  Key("\\*\\shellex\\ContextMenuHandlers\\Adware", "{22222222-2222-2222-2222-222222222222}");
  Key("\\*\\shell\\spy\\Command", "C:\\spy.exe \"%1\"");  // a verb without text is listed here
  // A default value that is not text passes for empty and hides nothing after it.
  ASSERT_NO_THROW(app.platform.registry.Administrator()
                      .CreateKey(RegRoot::ClassesRoot, "\\*\\shell\\odd")
                      ->WriteInteger("", 5));

  shell.ToolButton32Click();

  const std::string mark = kDoNotRemoveMark;
  EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{
                        {"All File(Shell)", "", "", "\\*\\shell\\odd"},
                        {"All File(Shell)", "", "C:\\spy.exe \"%1\"", "\\*\\shell\\spy"},
                        {"All File(ContextMenu)", "Adware", "{22222222-2222-2222-2222-222222222222}",
                         "\\*\\shellex\\ContextMenuHandlers\\Adware"},
                        {"All File(ContextMenu)", "Open With" + mark, "{09799AFB-AD67-11d1-ABCD-00C04FC30936}",
                         "\\*\\shellex\\ContextMenuHandlers\\Open With"},
                        {"Recycle Bin(ContextMenu)", "empty", "cleaner.exe", bin + "\\empty"},
                        {"Directory(Shell)", "&Find...", "explorer.exe /find %1", "\\Directory\\shell\\find"},
                        {"Directory(ContextMenu)", "Sharing" + mark, "{f81e9010-6ea4-11ce-a7ff-00aa003ca9f6}",
                         "\\Directory\\shellex\\ContextMenuHandlers\\Sharing"},
                        {"Folder(ContextMenu)", "Open With", "{09799AFB-AD67-11d1-ABCD-00C04FC30936}",
                         "\\Folder\\shellex\\ContextMenuHandlers\\Open With"},
                        {"Folder(ContextMenu)", clsid, clsid, "\\Folder\\shellex\\ContextMenuHandlers\\" + clsid},
                        {"Drive(ContextMenu)", "Sharing" + mark, "{f81e9010-6ea4-11ce-a7ff-00aa003ca9f6}",
                         "\\Drive\\shellex\\ContextMenuHandlers\\Sharing"},
                    }));
}

TEST_F(ShellExtensionsTest, RefreshCreatesNoKeys) {
  shell.ToolButton32Click();
  EXPECT_TRUE(shell.ShellList.empty());
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::ClassesRoot, "\\Drive\\shellex\\ContextMenuHandlers"));
  EXPECT_FALSE(app.platform.registry.KeyExists(RegRoot::ClassesRoot, "\\*\\shell"));
}

TEST_F(ShellExtensionsTest, RemoveDeletesTheWholeVerbKeyOfTheSelectedRowOnly) {
  MemoryRegistry& admin = app.platform.registry.Administrator();
  Key("\\*\\shell\\spy", "Spy");
  Key("\\*\\shell\\spy\\Command", "spy.exe");
  Key("\\*\\shell\\keep", "Keep");
  shell.ToolButton32Click();
  shell.Selected = RowOf("\\*\\shell\\spy");

  // As a standard user the machine's classes cannot be changed: the user is told, the row stays.
  shell.ToolButton33Click();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text,
            RegistryChangeFailure("HKEY_CLASSES_ROOT\\*\\shell\\spy", RegStatus::Refused) + "\n" + kConsoleElevationHint);
  EXPECT_EQ(app.prompter.boxes[0].caption, "Shell Extensions");
  EXPECT_NE(RowOf("\\*\\shell\\spy"), -1);
  EXPECT_TRUE(app.context.Backups.List().empty());

  // An administrator's removal takes the verb with its command key, and nothing else.
  TAppContext adminContext = test::AdminContext(app);
  TShellExtensions asAdmin{adminContext};
  asAdmin.ToolButton32Click();
  asAdmin.Selected = 1;
  ASSERT_EQ(asAdmin.ShellList[1].Key, "\\*\\shell\\spy");
  // Without its backup the key is not deleted.
  ASSERT_TRUE(app.platform.files.PutFile(std::string(test::TTestSystem::kAppPath) + "Bak", "not a folder"));
  asAdmin.ToolButton33Click();
  EXPECT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_TRUE(admin.KeyExists(RegRoot::ClassesRoot, "\\*\\shell\\spy\\Command"));
  ASSERT_TRUE(app.platform.files.RemoveFile(std::string(test::TTestSystem::kAppPath) + "Bak"));

  asAdmin.Selected = 1;
  asAdmin.ToolButton33Click();
  EXPECT_EQ(app.prompter.boxes.size(), 2u);
  const auto backups = adminContext.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Page, "Shell Extensions");
  EXPECT_EQ(backups[0].What, "All File(Shell): Spy");
  EXPECT_EQ(BackupKeyName(backups[0]), "HKEY_CLASSES_ROOT\\*\\shell\\spy");
  EXPECT_FALSE(admin.KeyExists(RegRoot::ClassesRoot, "\\*\\shell\\spy"));
  ASSERT_EQ(asAdmin.ShellList.size(), 1u);
  EXPECT_EQ(asAdmin.ShellList[0].Key, "\\*\\shell\\keep");
}

}  // namespace
}  // namespace tw
