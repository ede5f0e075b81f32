#include "browser/HostsHijacks.h"

#include <gtest/gtest.h>

#include "browser/HijackScan.h"
#include "routines/HostsFile.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kHosts[] = "C:\\WINDOWS\\system32\\drivers\\etc\\hosts";

TEST(HostsHijacks, JudgesEachNameByWhereItIsSent) {
  const SignatureTable sites = {"listed.example=Spy Co"};
  const struct {
    const char* address;
    const char* name;
    const char* code;  // nullptr: no hijack
    const char* why;
  } cases[] = {
      {"6.6.6.6", "www.google.com", kHostsRedirectHijack, "a search engine"},
      {"2001:db8::1", "Bing.com", kHostsRedirectHijack, "a search engine"},
      {"10.0.0.2", "download.windowsupdate.com", kHostsRedirectHijack, "Windows Update"},
      {"6.6.6.6", "spy.listed.example", kHostsRedirectHijack, "Listed site: Spy Co"},
      // Blocking: a hijack for the updates of Windows and of security programs alone.
      {"127.0.0.1", "update.microsoft.com", kHostsBlockHijack, "Windows Update"},
      {"0.0.0.0", "liveupdate.symantecliveupdate.com", kHostsBlockHijack, "a security vendor's updates"},
      {"::1", "www.malwarebytes.com", kHostsBlockHijack, "a security vendor's updates"},
      {"0.0.0.0", "www.google.com", nullptr, ""},
      {"0.0.0.0", "ads.tracker.example", nullptr, ""},
      {"127.0.0.1", "spy.listed.example", nullptr, ""},
      {"127.0.0.1", "localhost", nullptr, ""},
      // Label boundaries: a name that only ends in a known domain's letters.
      {"6.6.6.6", "notgoogle.com", nullptr, ""},
      {"6.6.6.6", "google.com.evil.example", nullptr, ""},
      {"6.6.6.6", "unlisted.example", nullptr, ""},
      {"192.168.1.5", "nas.local", nullptr, ""},
  };
  for (const auto& c : cases) {
    const THostsVerdict verdict = JudgeHostsName(c.address, c.name, sites);
    EXPECT_EQ(verdict.Code ? std::string(verdict.Code) : "", c.code ? c.code : "") << c.address << " " << c.name;
    EXPECT_EQ(verdict.Why, c.why) << c.name;
  }
}

struct HostsScan {
  explicit HostsScan(MemoryRegistry::User user) : app(user) {
    app.context.Signatures.SiteDb = {"listed.example=Spy Co"};
  }
  std::vector<std::string> Rows() {
    scan.Run();
    std::vector<std::string> rows;
    for (const THijackRow& row : app.context.HijackList.Rows()) rows.push_back(row.Description + "|" + row.ItemName);
    return rows;
  }
  // Highlights the row of that description.
  void Select(const std::string& description) {
    const auto& rows = app.context.HijackList.Rows();
    scan.Selected = -1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].Description == description) scan.Selected = static_cast<int>(i);
    ASSERT_NE(scan.Selected, -1) << description;
  }
  test::TTestApp app;
  THijackScan scan{app.context, app.frame};
};

const std::string kFile =
    "\xEF\xBB\xBF# Copyright line kept as it is\r\n"
    "127.0.0.1       localhost\r\n"
    "::1             localhost\r\n"
    "0.0.0.0 ads.tracker.example\n"
    "6.6.6.6\twww.google.com google.com\tnas.local  # pushed\r\n"
    "0.0.0.0 update.microsoft.com\r\n"
    "192.168.1.5 nas.local\r\n";

TEST(HostsHijacks, RowsRepairKeepsTheOtherLinesAndTheBackupBringsItBack) {
  HostsScan hosts(MemoryRegistry::User::Administrator);
  MemoryFileSystem& files = hosts.app.platform.files;
  ASSERT_TRUE(files.PutFile(kHosts, kFile));
  files.SetAttributes(kHosts, FileAttr::ReadOnly | FileAttr::Archive);
  EXPECT_EQ(hosts.Rows(),
            (std::vector<std::string>{
                std::string("Hosts File Redirect|") + kHosts +
                    " line 5: 6.6.6.6 www.google.com google.com (a search engine)",
                std::string("Hosts File Block|") + kHosts + " line 6: 0.0.0.0 update.microsoft.com (Windows Update)"}));
  EXPECT_EQ(BuildHijackReport(hosts.app.context.HijackList, {}).back(),
            std::string("Hosts File Block: ") + kHosts + " line 6: 0.0.0.0 update.microsoft.com (Windows Update)");

  hosts.Select(kHostsRedirectHijack);
  ASSERT_TRUE(hosts.scan.SelectedIsRepairable());
  hosts.app.prompter.Answer(PromptAnswer::No);
  hosts.scan.RepairSelected();
  EXPECT_EQ(files.FileBytes(kHosts), kFile);
  EXPECT_TRUE(hosts.app.context.Backups.List().empty());

  hosts.app.prompter.Answer(PromptAnswer::Yes);
  hosts.scan.RepairSelected();
  EXPECT_EQ(files.FileBytes(kHosts),
            "\xEF\xBB\xBF# Copyright line kept as it is\r\n"
            "127.0.0.1       localhost\r\n"
            "::1             localhost\r\n"
            "0.0.0.0 ads.tracker.example\n"
            "#[Tidewall] 6.6.6.6\twww.google.com google.com\tnas.local  # pushed\r\n"
            "6.6.6.6\tnas.local\r\n"
            "0.0.0.0 update.microsoft.com\r\n"
            "192.168.1.5 nas.local\r\n");
  EXPECT_EQ(files.Attributes(kHosts), FileAttr::ReadOnly | FileAttr::Archive);
  ASSERT_EQ(hosts.app.context.HijackList.Rows().size(), 1u);
  EXPECT_EQ(hosts.app.context.HijackList.Rows()[0].Description, kHostsBlockHijack);
  EXPECT_EQ(hosts.app.prompter.boxes.back().icon, PromptIcon::Information) << hosts.app.prompter.boxes.back().text;

  const std::vector<TBackupEntry> backups = hosts.app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Kind, BackupKind::File);
  EXPECT_EQ(backups[0].Path, kHosts);
  // The restore writes the read-only file back, and it stays read-only.
  hosts.app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(files.FileBytes(kHosts), kFile);
  EXPECT_EQ(files.Attributes(kHosts), FileAttr::ReadOnly | FileAttr::Archive);

  // A file changed since the scan: the line is gone, nothing is written
  // and the row goes.
  hosts.Rows();
  hosts.Select(kHostsBlockHijack);
  files.SetAttributes(kHosts, FileAttr::Archive);
  ASSERT_TRUE(files.PutFile(kHosts, "127.0.0.1 localhost\r\n"));
  hosts.app.prompter.Answer(PromptAnswer::Yes);
  hosts.scan.RepairSelected();
  EXPECT_EQ(files.FileBytes(kHosts), "127.0.0.1 localhost\r\n");
  EXPECT_EQ(hosts.app.context.Backups.List().size(), 1u);
  EXPECT_EQ(hosts.app.context.HijackList.Rows().size(), 1u);
}

// Read-only or not: a read-only file seems only in use to every user.
TEST(HostsHijacks, AStandardUsersRepairIsRefusedAndTold) {
  for (const uint32_t attributes : {FileAttr::Archive, FileAttr::ReadOnly | FileAttr::Archive}) {
    SCOPED_TRACE(attributes);
    HostsScan hosts(MemoryRegistry::User::Standard);
    ASSERT_TRUE(hosts.app.platform.files.PutFile(kHosts, kFile));
    hosts.app.platform.files.Administrator().SetAttributes(kHosts, attributes);
    ASSERT_EQ(hosts.Rows().size(), 2u);
    hosts.Select(kHostsRedirectHijack);
    hosts.app.prompter.Answer(PromptAnswer::Yes);
    hosts.scan.RepairSelected();
    EXPECT_EQ(hosts.app.platform.files.FileBytes(kHosts), kFile);
    EXPECT_EQ(hosts.app.platform.files.Attributes(kHosts), attributes);
    EXPECT_TRUE(hosts.app.context.Backups.List().empty());
    EXPECT_EQ(hosts.app.context.HijackList.Rows().size(), 2u);
    EXPECT_EQ(hosts.app.context.Elevation.Refusals(), 1);
    ASSERT_FALSE(hosts.app.prompter.boxes.empty());
    EXPECT_NE(hosts.app.prompter.boxes.back().text.find("needs an administrator"), std::string::npos)
        << hosts.app.prompter.boxes.back().text;
  }
}

// The file is read whole up to the limit; beyond it the scan says so in a
// row of its own and reads nothing.
TEST(HostsHijacks, ReadsAFileUpToTheLimitAndRefusesALargerOne) {
  const std::string last = "6.6.6.6 spy.listed.example\r\n";
  std::string big(kHostsFileLimit - last.size(), ' ');
  for (size_t at = 79; at < big.size(); at += 80) big[at] = '\n';
  big += last;
  ASSERT_EQ(big.size(), kHostsFileLimit);
  HostsScan hosts(MemoryRegistry::User::Administrator);
  ASSERT_TRUE(hosts.app.platform.files.PutFile(kHosts, big));
  std::vector<std::string> rows = hosts.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("Hosts File Redirect|"), std::string::npos);
  EXPECT_NE(rows[0].find("6.6.6.6 spy.listed.example (Listed site: Spy Co)"), std::string::npos) << rows[0];

  ASSERT_TRUE(hosts.app.platform.files.PutFile(kHosts, big + " "));
  rows = hosts.Rows();
  EXPECT_EQ(rows, (std::vector<std::string>{std::string("Not Scanned|Hosts file: ") + kHosts +
                                            " is 11 MB, larger than the 10 MB Tidewall reads."}));
}

}  // namespace
}  // namespace tw
