#include "immunizer/Immunizer.h"

#include <gtest/gtest.h>

#include "tests/support/TestApp.h"

namespace tw {
namespace {

const std::string kA = "{AAAAAAAA-0000-0000-0000-000000000001}";
const std::string kB = "{BBBBBBBB-0000-0000-0000-000000000002}";
const std::string kC = "{CCCCCCCC-0000-0000-0000-000000000003}";

// The page's logic over the memory platform, run by a standard user (the
// default) or by an administrator.
class ImmunizerTest : public ::testing::Test {
 protected:
  explicit ImmunizerTest(bool administrator = false)
      : platform{administrator ? Admin() : app.platform.registry, app.platform.profiles, app.platform.files,
                 app.platform.shell, app.platform.system},
        immunizer(platform, app.context.Backups, app.context.Signatures, app.prompter) {
    app.platform.files.CreateFolder("C:\\Program Files\\Tidewall");
    app.context.Signatures.HijackDb = {kA + "=Alpha Bar", kB + "=Beta=Toolbar", kC + "=Gamma"};
    app.context.Signatures.SiteDb = {"ads.example=Ads Co", "track.example=Track Co"};
    app.context.Signatures.CookieDb = {"ads.example", "pixel.example", "stats.example"};
  }

  MemoryRegistry& Admin() { return app.platform.registry.Administrator(); }
  MemoryRegistry& User() { return app.platform.registry; }
  void PutDWord(MemoryRegistry& registry, RegRoot root, const std::string& path, const std::string& name,
                uint32_t number) {
    OpenedKey key = registry.CreateKey(root, path);
    ASSERT_TRUE(key);
    key->WriteInteger(name, number);
  }
  std::optional<RegValue> Value(RegRoot root, const std::string& path, const std::string& name) {
    const OpenedKey key = User().OpenKey(root, path, RegAccess::Read);
    return key ? key->ReadValue(name) : std::nullopt;
  }
  std::optional<uint32_t> Flags(const std::string& clsid) {
    const auto value = Value(RegRoot::LocalMachine, kCompatibilityKey + clsid, kCompatibilityValue);
    if (!value) return std::nullopt;
    return User().OpenKey(RegRoot::LocalMachine, kCompatibilityKey + clsid, RegAccess::Read)
        ->ReadInteger(kCompatibilityValue);
  }
  std::vector<std::string> Lines(ImmunizerCategory category) {
    std::vector<std::string> lines;
    for (const TImmunizerLine& line : immunizer.List(category).Lines)
      lines.push_back((line.Checked ? "[x] " : "[ ] ") + LineText(category, line));
    return lines;
  }
  void Check(ImmunizerCategory category, const std::string& key, bool checked) {
    const auto& lines = immunizer.List(category).Lines;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].Entry.Key == key) immunizer.SetChecked(i, checked);
  }

  test::TTestApp app;
  Platform platform;
  TImmunizer immunizer;
};

class AdminImmunizerTest : public ImmunizerTest {
 protected:
  AdminImmunizerTest() : ImmunizerTest(true) {}
};

TEST(ImmunizerEntriesTest, UnusableKeysAreDroppedAndDuplicatesTakenOnce) {
  SignatureSet tables;
  tables.HijackDb = {"{A}=Alpha", "=No Key", "{A\\B}=Reaches Below", std::string("{N\0L}=Nul", 9), "{a}=Alpha Again",
                     "NoEquals", "{B}=Beta=Bar"};
  tables.SiteDb = {"ads.example=Ads", "=Whole Zone Map", "ADS.example=Ads Again", "tab\there=x"};
  tables.CookieDb = {"pixel.example", "", "pixel.example", "a\\b"};
  const struct {
    ImmunizerCategory category;
    std::vector<std::pair<std::string, std::string>> entries;
  } cases[] = {
      // "NoEquals" has no "=": the key before it is empty.
      {ImmunizerCategory::Spyware, {{"{A}", "Alpha"}, {"{B}", "Bar"}}},
      {ImmunizerCategory::Website, {{"ads.example", "ads.example"}}},
      {ImmunizerCategory::Cookie, {{"pixel.example", "pixel.example"}}},
      {ImmunizerCategory::Firefox, {{"pixel.example", "pixel.example"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const TImmunizerEntry& entry : ImmunizerEntries(c.category, tables)) got.emplace_back(entry.Key, entry.Name);
    EXPECT_EQ(got, c.entries) << CategoryName(c.category);
  }
}

TEST_F(ImmunizerTest, SpywareLoadsTheKillBitAmongOtherFlagsWithoutWritingAnything) {
  EXPECT_EQ(immunizer.List(ImmunizerCategory::Spyware).LeftCaption, "Status");
  EXPECT_EQ(immunizer.List(ImmunizerCategory::Spyware).RightCaption, "Item Name");
  PutDWord(Admin(), RegRoot::LocalMachine, kCompatibilityKey + kA, kCompatibilityValue, 0x401);
  PutDWord(Admin(), RegRoot::LocalMachine, kCompatibilityKey + kB, kCompatibilityValue, 0x1);
  // A value of another type counts as not immunized.
  Admin().CreateKey(RegRoot::LocalMachine, kCompatibilityKey + kC)->WriteString(kCompatibilityValue, "1024");

  immunizer.SelectCategory(ImmunizerCategory::Spyware);

  EXPECT_EQ(Lines(ImmunizerCategory::Spyware),
            (std::vector<std::string>{"[x] Immunized                      Alpha Bar",
                                      "[ ] Unimmunized                  Toolbar",
                                      "[ ] Unimmunized                  Gamma"}));
  EXPECT_EQ(immunizer.SelectedList().LeftCaption, "Status(1 Immunized)");
  EXPECT_EQ(immunizer.SelectedList().RightCaption, "Item Name(Total 3)");
  EXPECT_TRUE(app.prompter.boxes.empty());
}

TEST_F(AdminImmunizerTest, SpywareApplySetsAndClearsOnlyTheKillBitAndBacksUpWhatItOverwrites) {
  PutDWord(Admin(), RegRoot::LocalMachine, kCompatibilityKey + kA, kCompatibilityValue, 0x401);
  PutDWord(Admin(), RegRoot::LocalMachine, kCompatibilityKey + kB, kCompatibilityValue, 0x1);
  immunizer.SelectCategory(ImmunizerCategory::Spyware);
  Check(ImmunizerCategory::Spyware, kA, false);  // immunized: the bit is cleared, 0x1 kept
  Check(ImmunizerCategory::Spyware, kB, true);   // the bit joins the other flag

  // kC stays unchecked and was never immunized: no key is made for it.
  immunizer.ApplySettings();

  EXPECT_EQ(Flags(kA), 0x1u);
  EXPECT_EQ(Flags(kB), 0x401u);
  EXPECT_FALSE(User().KeyExists(RegRoot::LocalMachine, kCompatibilityKey + kC));
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{"The checked infections have been immunized and there "
                                                             "will be no unwanted popup window appear during surfing."}));
  EXPECT_EQ(app.prompter.boxes[0].caption, "Infection Immunizer");
  EXPECT_EQ(Lines(ImmunizerCategory::Spyware),
            (std::vector<std::string>{"[ ] Unimmunized                  Alpha Bar",
                                      "[x] Immunized                      Toolbar",
                                      "[ ] Unimmunized                  Gamma"}));

  // Applying again with nothing changed writes nothing.
  ASSERT_TRUE(immunizer.Load(ImmunizerCategory::Spyware));
  immunizer.ApplySettings();
  EXPECT_EQ(app.context.Backups.List().size(), 2u);

  // Both overwritten values were saved first and put back by their backups.
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0].Page, "Spyware Immunizer");
  EXPECT_EQ(backups[0].What, "Alpha Bar");
  for (const TBackupEntry& backup : backups)
    TBackups(Admin(), app.platform.files, app.platform.profiles, test::TTestSystem::kAppPath).Restore(backup.Id);
  EXPECT_EQ(Flags(kA), 0x401u);
  EXPECT_EQ(Flags(kB), 0x1u);
}

// 32-bit and 64-bit browsers each read their own registry view: a bit found
// in either counts, and applying leaves both views agreeing with the mark.
TEST_F(AdminImmunizerTest, TheKillBitIsKeptInBothRegistryViews) {
  auto flagsIn = [&](RegView view, const std::string& clsid) -> std::optional<uint32_t> {
    const OpenedKey key = User().OpenKey(RegRoot::LocalMachine, kCompatibilityKey + clsid, RegAccess::Read, view);
    if (!key || !key->ReadValue(kCompatibilityValue)) return std::nullopt;
    return key->ReadInteger(kCompatibilityValue);
  };
  Admin().CreateKey(RegRoot::LocalMachine, kCompatibilityKey + kA, RegView::Bits32)->WriteInteger(kCompatibilityValue, 0x400);
  immunizer.SelectCategory(ImmunizerCategory::Spyware);
  EXPECT_EQ(Lines(ImmunizerCategory::Spyware)[0], "[x] Immunized                      Alpha Bar");
  Check(ImmunizerCategory::Spyware, kB, true);

  immunizer.ApplySettings();
  for (const RegView view : {RegView::Bits64, RegView::Bits32}) {
    EXPECT_EQ(flagsIn(view, kA), 0x400u);
    EXPECT_EQ(flagsIn(view, kB), 0x400u);
    EXPECT_EQ(flagsIn(view, kC), std::nullopt);
  }

  Check(ImmunizerCategory::Spyware, kA, false);
  immunizer.ApplySettings();
  for (const RegView view : {RegView::Bits64, RegView::Bits32}) EXPECT_EQ(flagsIn(view, kA), 0u);
  // Only the overwritten 32-bit and 64-bit values of kA were saved.
  EXPECT_EQ(app.context.Backups.List().size(), 2u);
}

TEST_F(ImmunizerTest, ARefusedMachineWideWriteIsReportedWithWhatWasWrittenAndTheListShowsTheTruth) {
  immunizer.SelectCategory(ImmunizerCategory::Spyware);
  Check(ImmunizerCategory::Spyware, kA, true);
  Check(ImmunizerCategory::Spyware, kC, true);

  const TApplyOutcome outcome = immunizer.ApplySettings();

  EXPECT_EQ(outcome.Written, 0u);
  EXPECT_EQ(outcome.Refused, (std::vector<std::string>{"Alpha Bar", "Gamma"}));
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  const std::string& text = app.prompter.boxes[0].text;
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Warning);
  EXPECT_EQ(text.rfind("0 lines were written; 2 lines could not be:\r\nAlpha Bar\r\nGamma\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("administrator"), std::string::npos) << text;
  EXPECT_FALSE(User().KeyExists(RegRoot::LocalMachine, kCompatibilityKey + kA));
  // Reloaded: the marks the user set are gone, as nothing was written.
  for (const TImmunizerLine& line : immunizer.SelectedList().Lines) EXPECT_FALSE(line.Checked) << line.Entry.Name;
}

TEST_F(ImmunizerTest, WebsiteTakesBackOnlyItsOwnRestrictedZoneAndLeavesOtherZonesAlone) {
  const std::string ads = kZoneDomainsKey + std::string("ads.example");
  const std::string track = kZoneDomainsKey + std::string("track.example");
  PutDWord(User(), RegRoot::CurrentUser, ads, "*", kRestrictedZone);
  PutDWord(User(), RegRoot::CurrentUser, ads, "http", 2);  // the user's own value in the key
  PutDWord(User(), RegRoot::CurrentUser, track, "*", 2);   // the user trusts this one
  immunizer.SelectCategory(ImmunizerCategory::Website);
  EXPECT_EQ(Lines(ImmunizerCategory::Website),
            (std::vector<std::string>{"[x] Immunized                      ads.example",
                                      "[ ] Unimmunized                  track.example"}));
  EXPECT_EQ(immunizer.SelectedList().RightCaption, "Website Address(Total 2)");

  immunizer.DeselectAll();
  immunizer.ApplySettings();

  EXPECT_FALSE(Value(RegRoot::CurrentUser, ads, "*"));
  EXPECT_TRUE(Value(RegRoot::CurrentUser, ads, "http"));
  EXPECT_TRUE(Value(RegRoot::CurrentUser, track, "*"));
  EXPECT_EQ(app.prompter.boxes.back().caption, "Website Immunizer");

  // Once "http" goes too, taking the zone back leaves no empty key behind.
  User().OpenKey(RegRoot::CurrentUser, ads, RegAccess::Change)->DeleteValue("http");
  immunizer.SelectAll();
  immunizer.ApplySettings();
  EXPECT_EQ(Value(RegRoot::CurrentUser, track, "*")->data, std::string("\x04\0\0\0", 4));
  immunizer.DeselectAll();
  immunizer.ApplySettings();
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, ads));
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, track));  // it held only what we wrote
  // The trusted zone the user had is one backup away.
  bool restored = false;
  for (const TBackupEntry& backup : app.context.Backups.List())
    if (backup.Path == track && backup.ValueName == "*" && !restored) {
      app.context.Backups.Restore(backup.Id);
      restored = true;
    }
  EXPECT_EQ(Value(RegRoot::CurrentUser, track, "*")->data, std::string("\x02\0\0\0", 4));
}

TEST_F(ImmunizerTest, EnableAllProtectionWritesTheSelectedCategoryOnly) {
  immunizer.SelectCategory(ImmunizerCategory::Website);

  immunizer.EnableAllProtection();

  for (const char* domain : {"ads.example", "track.example"})
    EXPECT_TRUE(Value(RegRoot::CurrentUser, kZoneDomainsKey + std::string(domain), "*")) << domain;
  EXPECT_FALSE(User().KeyExists(RegRoot::LocalMachine, kCompatibilityKey));
  EXPECT_TRUE(immunizer.List(ImmunizerCategory::Spyware).Lines.empty());
  EXPECT_EQ(immunizer.SelectedList().LeftCaption, "Status(2 Immunized)");
}

TEST_F(ImmunizerTest, AnApplyStoppedByAClosePutsNoFurtherLineAndReportsNothing) {
  immunizer.SelectCategory(ImmunizerCategory::Website);
  immunizer.SelectAll();

  // The window closes while the first line is put.
  immunizer.ApplySettings([](size_t done, size_t) { return done == 0; });

  EXPECT_TRUE(Value(RegRoot::CurrentUser, kZoneDomainsKey + std::string("ads.example"), "*"));
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, kZoneDomainsKey + std::string("track.example")));
  EXPECT_TRUE(app.prompter.boxes.empty());
  EXPECT_FALSE(immunizer.Busy());
}

TEST_F(ImmunizerTest, CookieLoadingOnlyReadsAndNoHostIsEverMadeAllowed) {
  const auto history = [](const std::string& host) { return kP3PHistoryKey + host; };
  PutDWord(User(), RegRoot::CurrentUser, history("ads.example"), "", kCookieBlock);
  PutDWord(User(), RegRoot::CurrentUser, history("pixel.example"), "", kCookieAllow);
  // A text "5" is no decision, and loading leaves it as it is.
  User().CreateKey(RegRoot::CurrentUser, history("stats.example"))->WriteString("", "5");

  immunizer.SelectCategory(ImmunizerCategory::Cookie);

  EXPECT_EQ(Lines(ImmunizerCategory::Cookie),
            (std::vector<std::string>{"[x] Blocked                          ads.example",
                                      "[ ] Allowed                          pixel.example",
                                      "[ ] Pending                          stats.example"}));
  EXPECT_EQ(immunizer.SelectedList().LeftCaption, "Status(1 Blocked)");
  EXPECT_EQ(immunizer.SelectedList().RightCaption, "Tracking Cookie Item(Total 3)");
  EXPECT_EQ(Value(RegRoot::CurrentUser, history("stats.example"), "")->type, RegType::String);

  // Unchecking the blocked host removes its block; the others stay as they were.
  immunizer.DeselectAll();
  immunizer.ApplySettings();
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, history("ads.example")));
  EXPECT_EQ(Value(RegRoot::CurrentUser, history("pixel.example"), "")->data, std::string("\x01\0\0\0", 4));
  EXPECT_EQ(Value(RegRoot::CurrentUser, history("stats.example"), "")->type, RegType::String);
  EXPECT_EQ(app.prompter.boxes.back().caption, "Cookie Immunizer");

  immunizer.EnableAllProtection();
  for (const char* host : {"ads.example", "pixel.example", "stats.example"})
    EXPECT_EQ(Value(RegRoot::CurrentUser, history(host), "")->data, std::string("\x05\0\0\0", 4)) << host;
}

TEST_F(ImmunizerTest, WhileAListLoadsNothingElseStartsAndAnAbandonedLoadLoadsAgainLater) {
  std::vector<std::string> during;
  size_t calls = 0;
  const bool loaded = immunizer.Load(ImmunizerCategory::Cookie, [&](size_t done, size_t total) {
    ++calls;
    EXPECT_EQ(total, 3u);
    if (done == 1) {
      EXPECT_TRUE(immunizer.Busy());
      EXPECT_FALSE(immunizer.Load(ImmunizerCategory::Website));
      immunizer.SelectCategory(ImmunizerCategory::Website);
      immunizer.EnableAllProtection();
      return false;  // the window is closing
    }
    return true;
  });
  EXPECT_FALSE(loaded);
  EXPECT_EQ(calls, 2u);
  EXPECT_FALSE(immunizer.Busy());
  EXPECT_EQ(immunizer.Selected(), ImmunizerCategory::Spyware);
  EXPECT_TRUE(immunizer.List(ImmunizerCategory::Cookie).Lines.empty());
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, kZoneDomainsKey + std::string("ads.example")));
  EXPECT_TRUE(app.prompter.boxes.empty());

  immunizer.SelectCategory(ImmunizerCategory::Cookie);
  EXPECT_EQ(immunizer.SelectedList().Lines.size(), 3u);
}

TEST_F(ImmunizerTest, AnEmptyTableGivesAnEmptyListWhoseApplyWritesNothingButStillReports) {
  app.context.Signatures.HijackDb.clear();
  immunizer.EnableAllProtection();
  EXPECT_EQ(immunizer.SelectedList().LeftCaption, "Status(0 Immunized)");
  EXPECT_EQ(immunizer.SelectedList().RightCaption, "Item Name(Total 0)");
  EXPECT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Information);
}

}  // namespace
}  // namespace tw
