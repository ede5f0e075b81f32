#include "immunizer/FirefoxPermissions.h"

#include <gtest/gtest.h>

#include "immunizer/Immunizer.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kAppData[] = "C:\\Users\\me\\AppData\\Roaming";
constexpr char kProfile[] = "C:\\Users\\me\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\abc.default\\";
const std::string kFile = std::string(kProfile) + kPermissionFileName;

std::string Deny(const std::string& host) { return "host\tcookie\t2\t" + host; }
std::string Allow(const std::string& host) { return "host\tcookie\t1\t" + host; }

TEST(PermissionFileTest, HostsAreMatchedByNameAndOtherLinesKept) {
  const std::string bytes = "# Permission File\r\n\r\nhost\timage\t2\tads.example\n" + Deny("ADS.example") + "\r" +
                            "host\tcookie\tx\tbad.example\r\n" + "host\tcookie\t1\n" + Allow("ads.example") + "\r\n" +
                            Allow("pixel.example");
  const struct {
    const char* host;
    std::optional<int> set;
    std::optional<int> before;
    std::vector<std::string> after;  // empty: unchanged
  } cases[] = {
      // The first cookie line decides; a change keeps its place and drops the host's others.
      {"ads.example", 1, 2,
       {"# Permission File", "", "host\timage\t2\tads.example", Allow("ads.example"), "host\tcookie\tx\tbad.example",
        "host\tcookie\t1", Allow("pixel.example")}},
      {"ads.example", std::nullopt, 2,
       {"# Permission File", "", "host\timage\t2\tads.example", "host\tcookie\tx\tbad.example", "host\tcookie\t1",
        Allow("pixel.example")}},
      {"pixel.example", 1, 1, {}},
      {"new.example", std::nullopt, std::nullopt, {}},
      // A number that is no number is no decision, and is left as it is.
      {"bad.example", std::nullopt, std::nullopt, {}},
      {"new.example", 2, std::nullopt,
       {"# Permission File", "", "host\timage\t2\tads.example", Deny("ADS.example"), "host\tcookie\tx\tbad.example",
        "host\tcookie\t1", Allow("ads.example"), Allow("pixel.example"), Deny("new.example")}},
  };
  for (const auto& c : cases) {
    TPermissionFile file = TPermissionFile::Parse(bytes);
    const std::vector<std::string> original = file.Lines();
    EXPECT_EQ(file.CookiePermission(c.host), c.before) << c.host;
    EXPECT_EQ(file.SetCookiePermission(c.host, c.set), !c.after.empty()) << c.host;
    EXPECT_EQ(file.Lines(), c.after.empty() ? original : c.after) << c.host;
  }
}

class FirefoxProtecterTest : public ::testing::Test {
 protected:
  FirefoxProtecterTest() {
    app.context.Signatures.HijackDb = {"{A}=Alpha"};
    app.context.Signatures.CookieDb = {"ads.example", "pixel.example", "stats.example"};
    app.platform.registry.CreateKey(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
        ->WriteString("AppData", kAppData);
  }
  void Install(const std::string& path = "Profiles/abc.default", const std::string& relative = "1") {
    ASSERT_TRUE(app.platform.files.PutFile(std::string(kAppData) + "\\Mozilla\\Firefox\\profiles.ini",
                                           "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile0]\r\nName=default\r\n"
                                           "IsRelative=" + relative + "\r\nPath=" + path + "\r\n"));
    app.platform.files.CreateFolder(std::string(kProfile).substr(0, std::string(kProfile).size() - 1));
  }
  std::vector<std::string> FileLines(const std::string& file = kFile) {
    return app.platform.files.ReadLines(file);
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const TImmunizerLine& line : immunizer.SelectedList().Lines)
      lines.push_back((line.Checked ? "[x] " : "[ ] ") + LineText(ImmunizerCategory::Firefox, line));
    return lines;
  }

  test::TTestApp app;
  TImmunizer immunizer{app.platform.Get(), app.context.Backups, app.context.DataPath(), app.context.Signatures,
                       app.prompter};
};

TEST_F(FirefoxProtecterTest, WithoutFirefoxTheUserIsToldAndTheSpywareImmunizerShows) {
  immunizer.SelectCategory(ImmunizerCategory::Firefox);
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].text, "No Mozilla FireFox installed.");
  EXPECT_EQ(app.prompter.boxes[0].caption, "Tidewall Pro");
  EXPECT_EQ(immunizer.Selected(), ImmunizerCategory::Spyware);
  EXPECT_EQ(immunizer.SelectedList().Lines.size(), 1u);
  EXPECT_TRUE(immunizer.List(ImmunizerCategory::Firefox).Lines.empty());
}

TEST_F(FirefoxProtecterTest, LoadingCreatesNothingAndApplyKeepsForeignLinesWithABackup) {
  Install();
  immunizer.SelectCategory(ImmunizerCategory::Firefox);
  EXPECT_FALSE(app.platform.files.FileExists(kFile));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[ ] Pending                          ads.example",
                                               "[ ] Pending                          pixel.example",
                                               "[ ] Pending                          stats.example"}));

  // Unchecked hosts that were not blocked write no "allow" line; a new file gets the header.
  immunizer.SetChecked(1, true);
  immunizer.ApplySettings();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"# Permission File", "# This is a generated file! Do not edit.", "",
                                                   Deny("pixel.example")}));
  EXPECT_TRUE(app.context.Backups.List().empty());  // a file that was not there has nothing to keep
  EXPECT_EQ(app.prompter.boxes.back().caption, "FireFox Protecter");

  // Lines Firefox or the user wrote, before and among ours.
  const std::string before = "host\tpopup\t1\tads.example\n" + Allow("stats.example") + "\r\n" +
                             Deny("pixel.example") + "\r\n" + Deny("other.example");
  ASSERT_TRUE(app.platform.files.PutFile(kFile, before));
  immunizer.SelectCategory(ImmunizerCategory::Spyware);
  immunizer.SelectCategory(ImmunizerCategory::Firefox);  // keeps the list as it was
  EXPECT_EQ(immunizer.SelectedList().Lines[2].State, ImmunityState::Off);
  ASSERT_TRUE(immunizer.Load(ImmunizerCategory::Firefox));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[ ] Pending                          ads.example",
                                               "[x] Blocked                          pixel.example",
                                               "[ ] Allowed                          stats.example"}));
  EXPECT_EQ(immunizer.SelectedList().LeftCaption, "Status(1 Blocked)");

  immunizer.SetChecked(0, true);
  immunizer.SetChecked(1, false);
  immunizer.ApplySettings();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"host\tpopup\t1\tads.example", Allow("stats.example"),
                                                   Deny("other.example"), Deny("ads.example")}));
  // The backup, in Bak\ with the registry's, is the file as it was, byte for byte.
  ASSERT_EQ(app.context.Backups.List().size(), 1u);
  const TBackupEntry backup = app.context.Backups.List()[0];
  EXPECT_EQ(backup.Kind, BackupKind::File);
  EXPECT_EQ(backup.Page, "FireFox Protecter");
  EXPECT_EQ(BackupPlace(backup), kFile);
  EXPECT_EQ(app.platform.files.ReadBytes(app.context.Backups.FileOf(backup.Id), kPermissionFileLimit), before);

  immunizer.EnableAllProtection();
  const std::vector<std::string> allDenied = {"host\tpopup\t1\tads.example", Deny("stats.example"),
                                              Deny("other.example"), Deny("ads.example"), Deny("pixel.example")};
  EXPECT_EQ(FileLines(), allDenied);

  // Deselect All takes back the denials Tidewall wrote only: the allowed
  // host is allowed again, the denial it did not write stays.
  immunizer.DeselectAll();
  immunizer.ApplySettings();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"host\tpopup\t1\tads.example", Allow("stats.example"),
                                                   Deny("other.example")}));

  // One backup per Apply, none written over: each gives back its file.
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 3u);
  app.context.Backups.Restore(backups[2].Id);
  EXPECT_EQ(FileLines(), allDenied);
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(app.platform.files.ReadBytes(kFile, kPermissionFileLimit), before);
}

// Enable All then Deselect All: the user's own denial and "allow" are there
// as they were, the denials Tidewall wrote are gone.
TEST_F(FirefoxProtecterTest, ARoundTripKeepsTheUsersDecisionsAndTakesBackOnlyTidewallsDenials) {
  Install();
  const std::string before = Deny("ads.example") + "\r\n" + Allow("pixel.example") + "\r\n";
  ASSERT_TRUE(app.platform.files.PutFile(kFile, before));
  immunizer.SelectCategory(ImmunizerCategory::Firefox);
  immunizer.EnableAllProtection();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{Deny("ads.example"), Deny("pixel.example"), Deny("stats.example")}));

  immunizer.DeselectAll();
  const TApplyOutcome outcome = immunizer.ApplySettings();

  EXPECT_EQ(app.platform.files.ReadBytes(kFile, kPermissionFileLimit), before);
  EXPECT_EQ(outcome.Kept, (std::vector<std::string>{"ads.example"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"[x] Blocked                          ads.example",
                                               "[ ] Allowed                          pixel.example",
                                               "[ ] Pending                          stats.example"}));

  // Denials Tidewall wrote into one profile's file are not its own in another's.
  immunizer.EnableAllProtection();
  const std::string folder = std::string(kAppData) + "\\Mozilla\\Firefox\\Profiles\\other";
  app.platform.files.CreateFolder(folder);
  const std::string otherFile = folder + "\\" + kPermissionFileName;
  ASSERT_TRUE(app.platform.files.PutFile(otherFile, app.platform.files.ReadBytes(kFile, kPermissionFileLimit)));
  Install("Profiles/other");
  ASSERT_TRUE(immunizer.Load(ImmunizerCategory::Firefox));
  immunizer.DeselectAll();
  EXPECT_EQ(immunizer.ApplySettings().Kept.size(), 3u);
  EXPECT_EQ(FileLines(otherFile), (std::vector<std::string>{Deny("ads.example"), Deny("pixel.example"),
                                                            Deny("stats.example")}));
}

TEST_F(FirefoxProtecterTest, AnAbsoluteProfilePathInTheUsersFoldersIsHonoured) {
  app.platform.shell.SetSpecialFolder(Csidl::Profile, "C:\\Users\\me");
  Install("C:/Users/me/Firefox Profiles/work", "0");
  const std::string file = std::string("C:\\Users\\me\\Firefox Profiles\\work\\") + kPermissionFileName;
  ASSERT_TRUE(app.platform.files.PutFile(file, Deny("stats.example") + "\r\n"));
  immunizer.SelectCategory(ImmunizerCategory::Firefox);
  EXPECT_EQ(immunizer.SelectedList().LeftCaption, "Status(1 Blocked)");
  immunizer.EnableAllProtection();
  EXPECT_EQ(FileLines(file), (std::vector<std::string>{Deny("stats.example"), Deny("ads.example"),
                                                       Deny("pixel.example")}));
}

// Anyone running as the user can edit profiles.ini: it must not lead an
// elevated run's writes (the permission file and its backup) out of the
// user's own folders. Such a profile is told and left alone.
TEST_F(FirefoxProtecterTest, AProfileFolderOutsideTheUsersFoldersIsRefused) {
  app.platform.shell.SetSpecialFolder(Csidl::Profile, "C:\\Users\\me");
  const struct {
    const char* path;
    const char* relative;
  } cases[] = {
      {"../../../../../../Windows/System32", "1"},
      {"Profiles/../../../../Windows", "1"},
      {"Profiles/C:/Windows", "1"},
      {"C:/Windows/System32", "0"},
      {"C:/Users/me/../other/Firefox", "0"},
      {"C:/Users/me", "0"},
      {"D:/Firefox Profiles/work", "0"},
  };
  const std::string target = std::string("C:\\Windows\\System32\\") + kPermissionFileName;
  app.platform.files.CreateFolder("C:\\Windows\\System32");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Install(c.path, c.relative);
    app.prompter.boxes.clear();
    EXPECT_FALSE(immunizer.Load(ImmunizerCategory::Firefox));
    ASSERT_EQ(app.prompter.boxes.size(), 1u);
    EXPECT_NE(app.prompter.boxes[0].text.find("lies outside your user folders"), std::string::npos)
        << app.prompter.boxes[0].text;
    // Enable All on the list that failed to load says what failed.
    immunizer.SelectCategory(ImmunizerCategory::Firefox);
    immunizer.EnableAllProtection();
    ASSERT_EQ(app.prompter.boxes.size(), 3u);
    EXPECT_EQ(app.prompter.boxes[2].icon, PromptIcon::Warning);
    EXPECT_EQ(app.prompter.boxes[2].caption, "FireFox Protecter");
    EXPECT_NE(app.prompter.boxes[2].text.find("lies outside your user folders"), std::string::npos)
        << app.prompter.boxes[2].text;
    EXPECT_NE(app.prompter.boxes[2].text.find("Nothing was changed."), std::string::npos);
    EXPECT_FALSE(app.platform.files.FileExists(target));
    EXPECT_TRUE(app.context.Backups.List().empty());
  }
}

TEST_F(FirefoxProtecterTest, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
  Install();
  ASSERT_TRUE(app.platform.files.PutFile(kFile, Deny("ads.example") + "\r\n"));
  immunizer.SelectCategory(ImmunizerCategory::Firefox);
  app.platform.files.SetAttributes(kFile, FileAttr::ReadOnly);

  const TApplyOutcome outcome = immunizer.EnableAllProtection();

  EXPECT_EQ(outcome.Written, 0u);
  EXPECT_EQ(outcome.Refused, (std::vector<std::string>{"pixel.example", "stats.example"}));
  EXPECT_EQ(app.prompter.boxes.back().icon, PromptIcon::Warning);
  EXPECT_EQ(app.prompter.boxes.back().text.rfind("0 lines were written; 2 lines could not be:", 0), 0u);
  EXPECT_EQ(FileLines(), (std::vector<std::string>{Deny("ads.example")}));
  EXPECT_EQ(immunizer.SelectedList().LeftCaption, "Status(1 Blocked)");
}

TEST_F(FirefoxProtecterTest, AFileThatCannotBeReadAtApplyIsReportedOnce) {
  Install();
  ASSERT_TRUE(app.platform.files.PutFile(kFile, Deny("ads.example") + "\r\n"));
  immunizer.SelectCategory(ImmunizerCategory::Firefox);
  app.platform.files.HoldOpen(kFile);

  const TApplyOutcome outcome = immunizer.EnableAllProtection();

  EXPECT_EQ(outcome.Refused, (std::vector<std::string>{"pixel.example", "stats.example"}));
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Warning);
  app.platform.files.Release(kFile);
  EXPECT_EQ(FileLines(), (std::vector<std::string>{Deny("ads.example")}));
}

}  // namespace
}  // namespace tw
