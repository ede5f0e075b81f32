// The event log entries: the text and level of each kind of work by its
// outcome, the strings as the log gets them (a long list cut short), and the
// source's registration, an administrator's alone.
#include "pagekit/EventJournal.h"

#include <gtest/gtest.h>

#include "pagekit/EventEntries.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

TFindingRow Row(const std::string& type, const std::string& risk, const std::string& object, const std::string& entry) {
  TFindingRow row;
  row.InfectionType = type;
  row.Risk = risk;
  row.ObjectName = object;
  row.InfectionEntry = entry;
  return row;
}

const TFindingRow kKey = Row("Critical Object", "Medium", "Hijack Bar", "HKEY_CURRENT_USER\\Software\\{7E1D}");
const TFindingRow kFile = Row("File Infection", "High", "(Spyware/Adware) Evil Spy", "C:\\Data\\evilspy.exe");
// A registry name may hold a line break: the detail stays one line.
const TFindingRow kBroken = Row("Startup Item", "Low", "Run\nme", "HKEY_CURRENT_USER\\Run");

TEST(EventEntriesTest, EachOutcomeHasItsIdLevelAndText) {
  using L = EventLevel;
  const struct {
    const char* name;
    TEventEntry entry;
    uint32_t id;
    EventLevel level;
    std::string summary;
    std::vector<std::string> details;
  } cases[] = {
      {"clean quick scan", ScanEvent({"TidewallCmd", "quick", "", {}, "", ""}), kScanEvent, L::Information,
       "TidewallCmd's quick scan found nothing.", {}},
      {"custom scan with findings and a report",
       ScanEvent({"TidewallCmd", "custom", "C:\\Data", {kFile, kBroken}, "C:\\r.txt", ""}), kScanEvent, L::Warning,
       "TidewallCmd's custom scan of C:\\Data found 2 items.",
       {"File Infection (High): (Spyware/Adware) Evil Spy, C:\\Data\\evilspy.exe",
        "Startup Item (Low): Run me, HKEY_CURRENT_USER\\Run", "Report: C:\\r.txt"}},
      {"window's full scan, one finding", ScanEvent({"Tidewall", "full", "C:\\", {kKey}, "", ""}), kScanEvent,
       L::Warning, "Tidewall's full scan of C:\\ found 1 item.",
       {"Critical Object (Medium): Hijack Bar, HKEY_CURRENT_USER\\Software\\{7E1D}"}},
      {"scan that could not run", ScanEvent({"TidewallCmd", "quick", "", {}, "", "Ref.dbd: The archive is damaged."}),
       kScanEvent, L::Error, "TidewallCmd's quick scan failed: Ref.dbd: The archive is damaged.", {}},
      {"report not written",
       ScanEvent({"TidewallCmd", "quick", "", {kKey}, "C:\\no\\r.txt", "The report could not be written."}),
       kScanEvent, L::Error, "TidewallCmd's quick scan found 1 item. The report could not be written.",
       {"Critical Object (Medium): Hijack Bar, HKEY_CURRENT_USER\\Software\\{7E1D}"}},
      {"everything removed", RemovalEvent("TidewallCmd", {kKey, kFile}, {}, {}), kRemovalEvent, L::Information,
       "TidewallCmd removed all 2 items the scan found; files went into the quarantine.",
       {"Removed: Critical Object (Medium): Hijack Bar, HKEY_CURRENT_USER\\Software\\{7E1D}",
        "Removed: File Infection (High): (Spyware/Adware) Evil Spy, C:\\Data\\evilspy.exe"}},
      {"one left", RemovalEvent("TidewallCmd", {kKey, kFile}, {kFile}, {"Can not remove \"x\":\r\nin use"}),
       kRemovalEvent, L::Error, "TidewallCmd removed 1 of 2 items; 1 remains.",
       {"Not removed: File Infection (High): (Spyware/Adware) Evil Spy, C:\\Data\\evilspy.exe",
        "Can not remove \"x\":", "in use",
        "Removed: Critical Object (Medium): Hijack Bar, HKEY_CURRENT_USER\\Software\\{7E1D}"}},
      {"quarantine restore", QuarantineEvent({"TidewallCmd", true, "x.exe", "C:\\Data\\x.exe", {}}),
       kQuarantineRestoreEvent, L::Information,
       "TidewallCmd restored \"x.exe\" from the quarantine to C:\\Data\\x.exe.", {}},
      {"quarantine delete", QuarantineEvent({"TidewallCmd", false, "x.exe", "", {}}), kQuarantineDeleteEvent,
       L::Information, "TidewallCmd deleted \"x.exe\" from the quarantine for good.", {}},
      {"restore refused",
       QuarantineEvent({"TidewallCmd", true, "x.exe", "C:\\Data\\x.exe", {"Can not restore: it already exists."}}),
       kQuarantineRestoreEvent, L::Error, "TidewallCmd could not restore \"x.exe\" from the quarantine.",
       {"Can not restore: it already exists."}},
      {"protection set",
       ImmunizeEvent({"TidewallCmd", "websites", false, 2, {}, "", "", "",
                      {"Protected: Ads, ads.example", "Protected: T, t.example"}}),
       kImmunizeEvent, L::Information, "TidewallCmd set the websites protection: 2 lines written.",
       {"Protected: Ads, ads.example", "Protected: T, t.example"}},
      {"protection taken back", ImmunizeEvent({"TidewallCmd", "cookies", true, 1, {}, "", "", "", {}}), kImmunizeEvent,
       L::Information, "TidewallCmd took back its part of the cookies protection: 1 line written.", {}},
      {"refused in part",
       ImmunizeEvent({"TidewallCmd", "spyware", false, 3, {"Hijack Bar"}, "Access was denied.", "", "", {}}),
       kImmunizeEvent, L::Error, "TidewallCmd set the spyware protection in part: 3 lines written, 1 refused.",
       {"Access was denied.", "Refused: Hijack Bar"}},
      {"record not kept", ImmunizeEvent({"TidewallCmd", "websites", false, 2, {}, "", "disk full", "", {}}),
       kImmunizeEvent, L::Warning, "TidewallCmd set the websites protection: 2 lines written.",
       {"The record of Tidewall's protection was not kept: disk full"}},
      {"nothing applied", ImmunizeEvent({"TidewallCmd", "firefox", false, 0, {}, "", "", "No profile.", {}}),
       kImmunizeEvent, L::Error, "TidewallCmd could not change the firefox protection: No profile.", {}},
      {"backup restored",
       BackupRestoreEvent({"TidewallCmd", "20261213-190405-001", "HKEY_CURRENT_USER\\Software\\X",
                           "Scan Report, Critical Object: Hijack Bar", ""}),
       kBackupRestoreEvent, L::Information,
       "TidewallCmd restored backup 20261213-190405-001 of HKEY_CURRENT_USER\\Software\\X.",
       {"Saved by: Scan Report, Critical Object: Hijack Bar"}},
      {"backup refused",
       BackupRestoreEvent({"TidewallCmd", "20261213-190405-002", "HKEY_LOCAL_MACHINE\\Software\\Y", "p, w",
                           "restored only in part:\nCan not change \"Y\"."}),
       kBackupRestoreEvent, L::Error,
       "TidewallCmd could not restore backup 20261213-190405-002 of HKEY_LOCAL_MACHINE\\Software\\Y.",
       {"restored only in part:", "Can not change \"Y\".", "Saved by: p, w"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.entry.Id, c.id);
    EXPECT_EQ(c.entry.Level, c.level);
    EXPECT_EQ(c.entry.Summary, c.summary);
    EXPECT_EQ(c.entry.Details, c.details);
  }
}

TEST(EventEntriesTest, TheLogGetsTheSummaryAndTheDetailsCutShort) {
  TEventEntry entry{kScanEvent, EventLevel::Warning, "Found.", {"a", "b"}};
  EXPECT_EQ(EventStrings(entry), (std::vector<std::string>{"Found.", "a\r\nb"}));

  entry.Details.assign(kMaxEventDetails + 3, "line");
  const std::vector<std::string> strings = EventStrings(entry);
  EXPECT_EQ(std::count(strings[1].begin(), strings[1].end(), '\n'), static_cast<long>(kMaxEventDetails));
  EXPECT_TRUE(strings[1].ends_with("line\r\n... and 3 more.")) << strings[1].substr(strings[1].size() - 40);

  // One huge detail is cut at a character's start, never inside one.
  entry.Details = {std::string(kMaxEventString - 1, 'x') + "\xC3\xA9" + "tail"};
  const std::string cut = EventStrings(entry)[1];
  EXPECT_EQ(cut, std::string(kMaxEventString - 1, 'x') + "...");
}

class EventJournalTest : public ::testing::Test {
 protected:
  static constexpr const char* kExe = "C:\\Program Files\\Tidewall\\Tidewall.exe";
  std::string FileOf(Registry& registry) {
    auto key = registry.OpenKey(RegRoot::LocalMachine, kEventSourceKey, RegAccess::Read);
    return key ? key->ReadString("EventMessageFile") : "<none>";
  }
};

TEST_F(EventJournalTest, WritesUnderTheSourceAndARefusalIsToldNotThrown) {
  test::TTestApp app;
  TEventJournal& journal = app.context.Events;
  EXPECT_TRUE(journal.Write({kRemovalEvent, EventLevel::Error, "Removed 1 of 2.", {"Not removed: x"}}));
  const auto entries = app.eventLog.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].source, "Tidewall");
  EXPECT_EQ(entries[0].eventId, static_cast<uint32_t>(kRemovalEvent));
  EXPECT_EQ(entries[0].level, EventLevel::Error);
  EXPECT_EQ(entries[0].strings, (std::vector<std::string>{"Removed 1 of 2.", "Not removed: x"}));

  app.eventLog.Refuse();
  EXPECT_FALSE(journal.Write({kScanEvent, EventLevel::Information, "s", {}}));
  EXPECT_EQ(journal.LastError(), "The event log is full.");

  // Off for the run: nothing written, and nothing to tell.
  app.eventLog.Refuse(false);
  journal.Enabled = false;
  EXPECT_TRUE(journal.Write({kScanEvent, EventLevel::Information, "s", {}}));
  EXPECT_EQ(app.eventLog.Entries().size(), 1u);
}

TEST_F(EventJournalTest, OnlyAnAdministratorRegistersTheSource) {
  test::TTestApp user{MemoryRegistry::User::Standard};
  EXPECT_EQ(user.context.Events.Register(), RegStatus::Refused);
  user.context.Events.RegisterAtElevatedRun(false);
  EXPECT_EQ(user.context.Events.RegisteredFile(), "");

  test::TTestApp admin{MemoryRegistry::User::Administrator};
  admin.platform.files.PutFile(kExe, "MZ");
  ASSERT_EQ(admin.context.Events.Register(), RegStatus::Ok);
  Registry& registry = admin.platform.registry;
  auto key = registry.OpenKey(RegRoot::LocalMachine, kEventSourceKey, RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ValueType("EventMessageFile"), RegType::ExpandString);
  EXPECT_EQ(key->ReadString("EventMessageFile"), kExe);
  EXPECT_EQ(key->ReadInteger("TypesSupported"), 7u);
  EXPECT_EQ(admin.context.Events.Unregister(), RegStatus::Ok);
  EXPECT_EQ(admin.context.Events.Unregister(), RegStatus::Missing);
}

TEST_F(EventJournalTest, AnElevatedRunRegistersAMissingSourceOrOneWhoseFileIsGone) {
  test::TTestApp admin{MemoryRegistry::User::Administrator};
  MemoryRegistry& registry = admin.platform.registry;
  admin.platform.files.PutFile(kExe, "MZ");
  const struct {
    const char* name;
    std::string registered;  // "" for none
    bool otherFileExists;
    std::string after;
  } cases[] = {
      {"missing", "", false, kExe},
      {"its file gone", "D:\\Old\\Tidewall.exe", false, kExe},
      {"another copy's", "D:\\Other\\Tidewall.exe", true, "D:\\Other\\Tidewall.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    registry.DeleteKey(RegRoot::LocalMachine, kEventSourceKey);
    if (!c.registered.empty())
      registry.CreateKey(RegRoot::LocalMachine, kEventSourceKey)
          ->WriteString("EventMessageFile", c.registered, RegType::ExpandString);
    if (c.otherFileExists) admin.platform.files.PutFile(c.registered, "MZ");
    admin.context.Events.RegisterAtElevatedRun(true);
    EXPECT_EQ(FileOf(registry), c.after);
  }
  // Not elevated, or off for the run: nothing is registered.
  registry.DeleteKey(RegRoot::LocalMachine, kEventSourceKey);
  admin.context.Events.RegisterAtElevatedRun(false);
  admin.context.Events.Enabled = false;
  admin.context.Events.RegisterAtElevatedRun(true);
  EXPECT_EQ(FileOf(registry), "<none>");
}

}  // namespace
}  // namespace tw
