#include "browser/BrowserSettings.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kMain[] = "Software\\Microsoft\\Internet Explorer\\Main";
constexpr char kSearch[] = "Software\\Microsoft\\Internet Explorer\\Search";

class BrowserSettingsTest : public ::testing::Test {
 protected:
  test::TTestApp app;
  MemoryRegistry& admin = app.platform.registry.Administrator();

  void Put(RegRoot root, const char* key, const char* value, const std::string& text,
           RegView view = RegView::Native) {
    admin.CreateKey(root, key, view)->WriteString(value, text);
  }
  std::optional<std::string> Get(RegRoot root, const char* key, const char* value, RegView view = RegView::Native) {
    OpenedKey opened = admin.OpenKey(root, key, RegAccess::Read, view);
    if (!opened || !opened->ValueExists(value)) return std::nullopt;
    return opened->ReadString(value);
  }
  // The page as an administrator runs it.
  TBrowserSettings AsAdministrator() { return TBrowserSettings(adminContext); }

  TAppContext adminContext = test::AdminContext(app);
};

TEST_F(BrowserSettingsTest, ReadsEveryBoxButTheCaption) {
  Put(RegRoot::CurrentUser, kMain, "Start Page", "http://home.example/");
  Put(RegRoot::CurrentUser, kMain, "Window Title", "Hijacked");
  Put(RegRoot::CurrentUser, kMain, "Search Bar", "http://bar.example/");
  Put(RegRoot::CurrentUser, kSearch, "Search Page", "");
  Put(RegRoot::CurrentUser, kSearch, "CustomizeSearch", "http://custom.example/");
  Put(RegRoot::LocalMachine, kMain, "Wizard_Version", "8.00");
  admin.CreateKey(RegRoot::CurrentUser, kMain)->WriteInteger("Local Page", 1);  // not text: passed over

  TBrowserSettings settings(app.context);
  settings.SetText(BrowserBox::Caption, "typed");
  settings.Read();
  const std::vector<std::vector<std::string>> expected = {
      {"IE Version", "8.00"},       {"IE Caption Text", "typed"},
      {"HomePage", "http://home.example/"}, {"Default Page", ""},
      {"Search Page", "http://custom.example/"},  // the empty "Search Page" gives way
      {"Default SearchPage", ""},   {"Search Bar", "http://bar.example/"},
      {"Local Page", ""},           {"Download Path", ""},
  };
  EXPECT_EQ(settings.Text().Rows, expected);
  EXPECT_EQ(settings.Box(BrowserBox::HomePage).Hint, "http://home.example/");

  // "Restore Settings" brings back what was read and empties the caption.
  settings.UseDefault(BrowserBox::HomePage);
  EXPECT_EQ(settings.Box(BrowserBox::HomePage).Text, "about:blank");
  settings.Restore();
  EXPECT_EQ(settings.Box(BrowserBox::HomePage).Text, "http://home.example/");
  EXPECT_EQ(settings.Box(BrowserBox::Caption).Text, "");
}

TEST_F(BrowserSettingsTest, SaveWritesOnlyWhatTheUserChanged) {
  Put(RegRoot::CurrentUser, kMain, "Start Page", "http://home.example/");
  Put(RegRoot::CurrentUser, kSearch, "Search Page", "http://hijacker.example/q");
  Put(RegRoot::LocalMachine, kSearch, "SearchAssistant", "http://hijacker.example/q");
  Put(RegRoot::LocalMachine, kMain, "Search Page", "http://search.example/");
  TBrowserSettings settings = AsAdministrator();
  settings.Read();

  // Nothing changed: nothing written, nothing created (not even an empty caption).
  ASSERT_TRUE(settings.Save());
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kMain, "Window Title"));
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kMain, "Local Page"));
  EXPECT_TRUE(adminContext.Backups.List().empty());

  // The search page goes to all nine of its values; the one that held it
  // already is left alone, and each value overwritten is backed up first.
  settings.SetText(BrowserBox::SearchPage, "http://search.example/");
  ASSERT_TRUE(settings.Save());
  for (auto [root, key, value] : {std::tuple{RegRoot::CurrentUser, kMain, "Search Page"},
                                  {RegRoot::CurrentUser, kSearch, "Search Page"},
                                  {RegRoot::CurrentUser, kSearch, "CustomizeSearch"},
                                  {RegRoot::CurrentUser, kSearch, "SearchAssistant"},
                                  {RegRoot::LocalMachine, kMain, "Search Page"},
                                  {RegRoot::LocalMachine, kSearch, "OCustomizeSearch"},
                                  {RegRoot::LocalMachine, kSearch, "CustomizeSearch"},
                                  {RegRoot::LocalMachine, kSearch, "OSearchAssistant"},
                                  {RegRoot::LocalMachine, kSearch, "SearchAssistant"}})
    EXPECT_EQ(Get(root, key, value), "http://search.example/") << value;
  const auto backups = adminContext.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0].Page, "Browser Settings");
  EXPECT_EQ(backups[0].What, "Search Page:");
  EXPECT_EQ(backups[0].ValueName, "Search Page");
  EXPECT_EQ(backups[1].ValueName, "SearchAssistant");
  EXPECT_EQ(Get(RegRoot::CurrentUser, kMain, "Start Page"), "http://home.example/");

  // "Clear" on the caption (whose box starts empty, as the title is never
  // read) empties an existing title, and creates none.
  settings.Clear(BrowserBox::Caption);
  ASSERT_TRUE(settings.Save());
  EXPECT_FALSE(Get(RegRoot::CurrentUser, kMain, "Window Title"));
  Put(RegRoot::CurrentUser, kMain, "Window Title", "Hijacked");
  ASSERT_TRUE(settings.Save());
  EXPECT_EQ(Get(RegRoot::CurrentUser, kMain, "Window Title"), "");
}

// "Restore Settings" then "Save" puts back what was read, in every value a
// save since had changed; the caption, never read, is not emptied by it.
TEST_F(BrowserSettingsTest, RestoreThenSaveWritesWhatWasReadBack) {
  Put(RegRoot::CurrentUser, kMain, "Start Page", "http://home.example/");
  Put(RegRoot::LocalMachine, kMain, "Start Page", "http://machine.example/");
  Put(RegRoot::CurrentUser, kMain, "Window Title", "Mine");
  TBrowserSettings settings = AsAdministrator();
  settings.Read();
  settings.UseDefault(BrowserBox::HomePage);
  settings.SetText(BrowserBox::Caption, "Typed");
  ASSERT_TRUE(settings.Save());
  ASSERT_EQ(Get(RegRoot::LocalMachine, kMain, "Start Page"), "about:blank");

  settings.Restore();
  EXPECT_EQ(settings.Box(BrowserBox::HomePage).Text, "http://home.example/");
  ASSERT_TRUE(settings.Save());
  // The box's text goes to each of its values, as any save of it does.
  EXPECT_EQ(Get(RegRoot::CurrentUser, kMain, "Start Page"), "http://home.example/");
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMain, "Start Page"), "http://home.example/");
  EXPECT_EQ(Get(RegRoot::CurrentUser, kMain, "Window Title"), "Typed");
  // Each value was saved into the backups before each write.
  EXPECT_EQ(adminContext.Backups.List().size(), 5u);
}

// "Use Blank" and "Use Default" on a box that shows that text already still
// repair the values the box is saved into that the page does not show: the
// machine's start page, the search values.
TEST_F(BrowserSettingsTest, UseDefaultRepairsTheHiddenValuesOfABoxThatShowsItAlready) {
  const std::string search = TBrowserSettings(app.context).DefaultAddress(BrowserBox::SearchPage);
  const struct {
    BrowserBox box;
    const char* shownKey;
    const char* shownValue;
    std::string text;
    const char* hiddenKey;
    const char* hiddenValue;
  } cases[] = {
      {BrowserBox::HomePage, kMain, "Start Page", "about:blank", kMain, "Start Page"},
      {BrowserBox::SearchPage, kSearch, "Search Page", search, kSearch, "SearchAssistant"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hiddenValue);
    Put(RegRoot::CurrentUser, c.shownKey, c.shownValue, c.text);
    Put(RegRoot::LocalMachine, c.hiddenKey, c.hiddenValue, "http://hijacker.example/");
    TBrowserSettings settings = AsAdministrator();
    settings.Read();
    ASSERT_EQ(settings.Box(c.box).Text, c.text);
    settings.UseDefault(c.box);
    EXPECT_TRUE(settings.Box(c.box).Changed);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(Get(RegRoot::LocalMachine, c.hiddenKey, c.hiddenValue), c.text);
    EXPECT_EQ(Get(RegRoot::CurrentUser, c.shownKey, c.shownValue), c.text);
  }
}

TEST_F(BrowserSettingsTest, ARefusedWriteStopsTheSaveAndSaysWhatWasSaved) {
  Put(RegRoot::CurrentUser, kMain, "Start Page", "http://hijacker.example/");
  Put(RegRoot::LocalMachine, kMain, "Start Page", "http://hijacker.example/");
  TBrowserSettings settings(app.context);  // a standard user
  settings.Read();
  settings.UseDefault(BrowserBox::HomePage);
  settings.UseDefault(BrowserBox::DefaultPage);

  EXPECT_FALSE(settings.Save());
  EXPECT_EQ(Get(RegRoot::CurrentUser, kMain, "Start Page"), "about:blank");
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMain, "Start Page"), "http://hijacker.example/");
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  const std::string& text = app.prompter.boxes[0].text;
  EXPECT_NE(text.find("\"Default_Page_URL\" could not be saved."), std::string::npos) << text;
  EXPECT_NE(text.find("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Main"), std::string::npos);
  EXPECT_NE(text.find("The value before it was saved; the rest were not."), std::string::npos) << text;
  EXPECT_EQ(app.prompter.boxes[0].caption, "Browser Settings");
}

TEST_F(BrowserSettingsTest, DefaultAddressesAndTheDownloadFolder) {
  TBrowserSettings settings(app.context, BrowserDefaultHosts{"web.example", "find.example"});
  EXPECT_EQ(settings.DefaultAddress(BrowserBox::DefaultPage),
            "http://web.example/isapi/redir.dll?prd=ie&pver=6&ar=msnhome");
  EXPECT_EQ(settings.DefaultAddress(BrowserBox::SearchPage), "http://find.example/{SUB_RFC1766}/srchasst/srchasst.htm");
  EXPECT_EQ(settings.DefaultAddress(BrowserBox::DefaultSearchPage),
            "http://web.example/isapi/redir.dll?prd=ie&ar=iesearch");
  EXPECT_EQ(settings.DefaultAddress(BrowserBox::LocalPage), "about:blank");

  app.prompter.Folder(std::nullopt);
  app.prompter.Folder("D:\\Downloads");
  settings.ChooseDownloadFolder();
  EXPECT_FALSE(settings.Box(BrowserBox::DownloadPath).Changed);
  settings.ChooseDownloadFolder();
  EXPECT_EQ(settings.Box(BrowserBox::DownloadPath).Text, "D:\\Downloads");
  EXPECT_EQ(app.prompter.Spent(), true);
}

// 32-bit browsers read the machine's settings from the 32-bit view: what it
// holds differently is shown in a row of its own, and a save repairs every
// view that holds the value (making none where a view lacks it).
TEST_F(BrowserSettingsTest, TheMachinesValuesOfTheOtherViewAreShownAndRepaired) {
  const std::string other = ViewSuffix(kOtherView);
  Put(RegRoot::LocalMachine, kMain, "Default_Page_URL", "http://good.example/");
  Put(RegRoot::LocalMachine, kMain, "Default_Page_URL", "http://hijacker.example/", kOtherView);
  Put(RegRoot::LocalMachine, kMain, "Wizard_Version", "8.00");
  Put(RegRoot::LocalMachine, kMain, "Wizard_Version", "8.00", kOtherView);  // the same: no row
  Put(RegRoot::LocalMachine, kMain, "Start Page", "http://hijacker.example/", kOtherView);
  TBrowserSettings settings = AsAdministrator();
  settings.Read();
  const auto rows = settings.Text().Rows;
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"IE Version", "8.00"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{"Default Page", "http://good.example/"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{"Default Page" + other, "http://hijacker.example/"}));
  EXPECT_EQ(settings.OtherViewText(BrowserBox::DefaultPage),
            "In the " + other.substr(2, 6) + " view: http://hijacker.example/");
  EXPECT_EQ(settings.OtherViewText(BrowserBox::Version), "");

  settings.SetText(BrowserBox::DefaultPage, "http://good.example/");  // as typed: unchanged
  settings.UseDefault(BrowserBox::DefaultPage);
  settings.UseDefault(BrowserBox::HomePage);
  ASSERT_TRUE(settings.Save());
  const std::string page = settings.Box(BrowserBox::DefaultPage).Text;
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMain, "Default_Page_URL"), page);
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMain, "Default_Page_URL", kOtherView), page);
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMain, "Start Page", kOtherView), "about:blank");
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMain, "Start Page"), "about:blank");
  EXPECT_FALSE(Get(RegRoot::LocalMachine, kSearch, "SearchAssistant", kOtherView));
  // Each overwritten value was saved in its own view first.
  std::vector<std::string> saved;
  for (const TBackupEntry& entry : adminContext.Backups.List()) saved.push_back(BackupPlace(entry));
  const std::string machine = "HKEY_LOCAL_MACHINE\\" + std::string(kMain);
  EXPECT_NE(std::find(saved.begin(), saved.end(), machine + other + ", value \"Default_Page_URL\""), saved.end());
  EXPECT_NE(std::find(saved.begin(), saved.end(), machine + other + ", value \"Start Page\""), saved.end());

  // A standard user is refused the other view too, and told which.
  TBrowserSettings user(app.context);
  Put(RegRoot::LocalMachine, kMain, "Default_Search_URL", user.DefaultAddress(BrowserBox::DefaultSearchPage));
  Put(RegRoot::LocalMachine, kMain, "Default_Search_URL", "http://hijacker.example/", kOtherView);
  user.Read();
  // Typed over and put back: changed, though the own view holds it already.
  user.SetText(BrowserBox::DefaultSearchPage, "x");
  user.UseDefault(BrowserBox::DefaultSearchPage);
  EXPECT_FALSE(user.Save());
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_NE(app.prompter.boxes[0].text.find("\"Default_Search_URL\"" + other + " could not be saved."),
            std::string::npos)
      << app.prompter.boxes[0].text;
  EXPECT_EQ(Get(RegRoot::LocalMachine, kMain, "Default_Search_URL", kOtherView), "http://hijacker.example/");
}

}  // namespace
}  // namespace tw
