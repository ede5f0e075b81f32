#include "immunizer/Immunizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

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
        immunizer(platform, app.context.Backups, app.context.DataPath(), app.context.Signatures, app.prompter) {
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

TEST_F(AdminImmunizerTest, SpywareApplySetsAndClearsOnlyTheKillBitAndBacksUpWhatItOverwritesAsOneBackup) {
  PutDWord(Admin(), RegRoot::LocalMachine, kCompatibilityKey + kA, kCompatibilityValue, 0x1);
  PutDWord(Admin(), RegRoot::LocalMachine, kCompatibilityKey + kB, kCompatibilityValue, 0x2);
  immunizer.SelectCategory(ImmunizerCategory::Spyware);
  Check(ImmunizerCategory::Spyware, kA, true);  // the bit joins the other flags
  Check(ImmunizerCategory::Spyware, kB, true);

  // kC stays unchecked and was never immunized: no key is made for it.
  immunizer.ApplySettings();

  EXPECT_EQ(Flags(kA), 0x401u);
  EXPECT_EQ(Flags(kB), 0x402u);
  EXPECT_FALSE(User().KeyExists(RegRoot::LocalMachine, kCompatibilityKey + kC));
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{"The checked infections have been immunized and there "
                                                             "will be no unwanted popup window appear during surfing."}));
  EXPECT_EQ(app.prompter.boxes[0].caption, "Infection Immunizer");
  EXPECT_EQ(Lines(ImmunizerCategory::Spyware),
            (std::vector<std::string>{"[x] Immunized                      Alpha Bar",
                                      "[x] Immunized                      Toolbar",
                                      "[ ] Unimmunized                  Gamma"}));

  // Applying again with nothing changed writes nothing.
  ASSERT_TRUE(immunizer.Load(ImmunizerCategory::Spyware));
  immunizer.ApplySettings();
  // Unchecking takes the bit back and keeps the other flags.
  Check(ImmunizerCategory::Spyware, kA, false);
  immunizer.ApplySettings();
  EXPECT_EQ(Flags(kA), 0x1u);
  EXPECT_EQ(Flags(kB), 0x402u);

  // One backup per Apply that changed something: the four overwritten
  // values (two controls, two views) of the first, kA's two of the last.
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0].Kind, BackupKind::Values);
  EXPECT_EQ(backups[0].Page, "Spyware Immunizer");
  EXPECT_EQ(backups[0].What, "Apply Settings");
  EXPECT_EQ(backups[0].Count, 2u);  // the 32-bit view had no value to save
  EXPECT_EQ(backups[1].Count, 2u);
  TBackups(Admin(), app.platform.files, app.platform.profiles, test::TTestSystem::kAppPath).Restore(backups[0].Id);
  EXPECT_EQ(Flags(kA), 0x1u);
  EXPECT_EQ(Flags(kB), 0x2u);
}

// 32-bit and 64-bit browsers each read their own registry view: a bit found
// in either counts, and applying leaves both views agreeing with the mark;
// taking it back takes back the view Tidewall wrote.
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
  EXPECT_EQ(flagsIn(RegView::Bits64, kA), std::nullopt);  // the value Tidewall made for it
  EXPECT_EQ(flagsIn(RegView::Bits32, kA), 0x400u);        // the bit it found
  EXPECT_EQ(Lines(ImmunizerCategory::Spyware)[0], "[x] Immunized                      Alpha Bar");
  // The first Apply overwrote nothing; the second saved the one value it deleted.
  ASSERT_EQ(app.context.Backups.List().size(), 1u);
  EXPECT_EQ(app.context.Backups.List()[0].Count, 1u);
}

// Every kind of protection in the registry, through Enable All then
// Deselect All: what was there before (protection a policy or another tool
// set, other flags, a trusted zone, an allowed host, a value of another
// type) is there exactly as it was, in both views; what Tidewall wrote is
// gone, with the keys it made.
TEST_F(AdminImmunizerTest, ARoundTripKeepsWhatWasThereAndTakesBackOnlyTidewallsOwn) {
  using namespace std::string_literals;
  app.context.Signatures.SiteDb.push_back("new.example=New Co");
  app.context.Signatures.CookieDb.push_back("new.example");
  const auto dword = [](uint32_t n) { return RegValue{RegType::DWord, std::string(reinterpret_cast<char*>(&n), 4)}; };
  const struct {
    ImmunizerCategory category;
    RegRoot root;
    std::string base;
    std::vector<std::tuple<std::string, RegView, std::string, RegValue>> planted;  // key, view, value
    std::vector<std::string> kept;  // the lines whose protection someone else set
  } cases[] = {
      {ImmunizerCategory::Spyware,
       RegRoot::LocalMachine,
       kCompatibilityKey,
       {{kA, RegView::Bits64, kCompatibilityValue, dword(0x400)},
        {kB, RegView::Bits64, kCompatibilityValue, dword(0x1)},
        {kC, RegView::Bits32, kCompatibilityValue, dword(0x401)},
        {kC, RegView::Bits64, "Other", dword(7)}},
       {"Alpha Bar", "Gamma"}},
      {ImmunizerCategory::Website,
       RegRoot::CurrentUser,
       kZoneDomainsKey,
       {{"ads.example", RegView::Native, "*", dword(kRestrictedZone)},
        {"ads.example", RegView::Native, "http", dword(2)},
        {"track.example", RegView::Native, "*", dword(2)}},
       {"ads.example"}},
      {ImmunizerCategory::Cookie,
       RegRoot::CurrentUser,
       kP3PHistoryKey,
       {{"ads.example", RegView::Native, "", dword(kCookieBlock)},
        {"pixel.example", RegView::Native, "", dword(kCookieAllow)},
        {"stats.example", RegView::Native, "", RegValue{RegType::String, "5\0"s}}},
       {"ads.example"}},
  };
  const auto snapshot = [&](RegRoot root, const std::string& base) {
    std::string text;
    for (const RegView view : {RegView::Bits64, RegView::Bits32})
      text += WriteRegFile(ExportKeyTree(User(), root, base, view));
    return text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CategoryName(c.category));
    for (const auto& [key, view, name, value] : c.planted)
      Admin().CreateKey(c.root, c.base + key, view)->WriteValue(name, value);
    const std::string before = snapshot(c.root, c.base);
    immunizer.SelectCategory(c.category);

    immunizer.EnableAllProtection();
    for (const TImmunizerLine& line : immunizer.SelectedList().Lines)
      EXPECT_EQ(line.State, ImmunityState::On) << line.Entry.Name;
    immunizer.DeselectAll();
    const TApplyOutcome outcome = immunizer.ApplySettings();

    EXPECT_EQ(snapshot(c.root, c.base), before);
    EXPECT_EQ(outcome.Kept, c.kept);
    EXPECT_TRUE(outcome.Refused.empty());
  }
}

// The record may be gone or damaged: what it does not name (whole and
// readable) is never taken back, what it still names is.
TEST_F(ImmunizerTest, AMissingOrDamagedRecordTakesBackOnlyWhatItStillNames) {
  const std::string record = std::string(test::TTestSystem::kAppPath) + kImmunityRecordName;
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> damage;  // the record's text -> its new text; "" removes it
    std::vector<std::string> kept;
  } cases[] = {
      {"gone", [](const std::string&) { return ""; }, {"ads.example", "track.example"}},
      {"rubbish", [](const std::string&) { return std::string("\xFF\xFE\0garbage\r\n\t\t\r\n", 16); },
       {"ads.example", "track.example"}},
      {"one line cut",
       [](const std::string& text) {
         const size_t track = text.find("track.example");
         return text.substr(0, track) + "track";
       },
       {"track.example"}},
      {"one line with a field too many",
       [](const std::string& text) {
         const size_t ads = text.find("ads.example");
         return text.substr(0, ads) + "ads.example\textra" + text.substr(ads + 11);
       },
       {"ads.example"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    immunizer.SelectCategory(ImmunizerCategory::Website);
    immunizer.EnableAllProtection();
    const std::string text = app.platform.files.ReadBytes(record, 1 << 20);
    ASSERT_NE(text.find("website\t\tads.example\t"), std::string::npos) << text;
    const std::string damaged = c.damage(text);
    ASSERT_TRUE(app.platform.files.RemoveFile(record));
    if (!damaged.empty()) {
      ASSERT_TRUE(app.platform.files.PutFile(record, damaged));
    }

    immunizer.DeselectAll();
    const TApplyOutcome outcome = immunizer.ApplySettings();

    EXPECT_EQ(outcome.Kept, c.kept);
    for (const char* domain : {"ads.example", "track.example"}) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), domain) != c.kept.end();
      EXPECT_EQ(User().KeyExists(RegRoot::CurrentUser, kZoneDomainsKey + std::string(domain)), kept) << domain;
      // Clean for the next case: the protection the record lost goes by hand.
      User().DeleteKey(RegRoot::CurrentUser, kZoneDomainsKey + std::string(domain));
    }
  }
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

  // The restricted zone the user set stays, and the user is told.
  immunizer.DeselectAll();
  const TApplyOutcome outcome = immunizer.ApplySettings();
  EXPECT_EQ(outcome.Kept, (std::vector<std::string>{"ads.example"}));
  EXPECT_EQ(Value(RegRoot::CurrentUser, ads, "*")->data, std::string("\x04\0\0\0", 4));
  EXPECT_TRUE(Value(RegRoot::CurrentUser, ads, "http"));
  EXPECT_TRUE(Value(RegRoot::CurrentUser, track, "*"));
  EXPECT_EQ(app.prompter.boxes.back().caption, "Website Immunizer");
  EXPECT_NE(app.prompter.boxes.back().text.find("1 line keeps its protection: Tidewall did not set it"),
            std::string::npos)
      << app.prompter.boxes.back().text;

  // A domain Tidewall alone put in the zone leaves no empty key behind.
  app.context.Signatures.SiteDb.push_back("new.example=New Co");
  ASSERT_TRUE(immunizer.Load(ImmunizerCategory::Website));
  immunizer.EnableAllProtection();
  EXPECT_EQ(Value(RegRoot::CurrentUser, track, "*")->data, std::string("\x04\0\0\0", 4));
  immunizer.DeselectAll();
  immunizer.ApplySettings();
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, kZoneDomainsKey + std::string("new.example")));
  // The trusted domain is trusted again.
  EXPECT_EQ(Value(RegRoot::CurrentUser, track, "*")->data, std::string("\x02\0\0\0", 4));
  EXPECT_EQ(Value(RegRoot::CurrentUser, ads, "*")->data, std::string("\x04\0\0\0", 4));
  // The zone it had is also one backup away.
  const auto backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);  // Enable All and Deselect All, one each
  User().CreateKey(RegRoot::CurrentUser, track)->WriteInteger("*", 3);
  app.context.Backups.Restore(backups[0].Id);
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

  // The window closes while the lines are prepared: nothing is written.
  immunizer.ApplySettings([](size_t done, size_t) { return done == 0; });
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, kZoneDomainsKey + std::string("ads.example")));
  EXPECT_TRUE(app.context.Backups.List().empty());

  // The window closes while the first line is put (the second run of lines).
  size_t calls = 0;
  immunizer.ApplySettings([&](size_t, size_t total) { return ++calls <= total + 1; });

  EXPECT_TRUE(Value(RegRoot::CurrentUser, kZoneDomainsKey + std::string("ads.example"), "*"));
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, kZoneDomainsKey + std::string("track.example")));
  EXPECT_TRUE(app.prompter.boxes.empty());
  EXPECT_FALSE(immunizer.Busy());
  // What was put is in the record: Deselect All takes it back.
  immunizer.DeselectAll();
  immunizer.ApplySettings();
  EXPECT_FALSE(User().KeyExists(RegRoot::CurrentUser, kZoneDomainsKey + std::string("ads.example")));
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

  immunizer.EnableAllProtection();
  for (const char* host : {"ads.example", "pixel.example", "stats.example"})
    EXPECT_EQ(Value(RegRoot::CurrentUser, history(host), "")->data, std::string("\x05\0\0\0", 4)) << host;
  EXPECT_EQ(app.prompter.boxes.back().caption, "Cookie Immunizer");

  // Unchecking takes back the blocks Tidewall wrote, to what each host had.
  immunizer.DeselectAll();
  immunizer.ApplySettings();
  EXPECT_EQ(Value(RegRoot::CurrentUser, history("ads.example"), "")->data, std::string("\x05\0\0\0", 4));
  EXPECT_EQ(Value(RegRoot::CurrentUser, history("pixel.example"), "")->data, std::string("\x01\0\0\0", 4));
  EXPECT_EQ(Value(RegRoot::CurrentUser, history("stats.example"), "")->type, RegType::String);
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
