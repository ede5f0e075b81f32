#include "browser/SettingHijacks.h"

#include <gtest/gtest.h>

#include "browser/HijackScan.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kUserSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr char kInterfaces[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

std::vector<std::string> RowsOf(THijackScan& scan, TAppContext& context) {
  scan.Run();
  std::vector<std::string> rows;
  for (const THijackRow& row : context.HijackList.Rows()) rows.push_back(row.Description + "|" + row.ItemName);
  return rows;
}

TEST(SettingHijacks, ProxyAndScriptRowsNameListedSites) {
  test::TTestApp app(MemoryRegistry::User::Administrator);
  app.context.Signatures.SiteDb = {"listed.example=Spy Co"};
  Registry& registry = app.platform.registry;
  OpenedKey user = registry.CreateKey(RegRoot::CurrentUser, kUserSettings);
  user->WriteInteger("ProxyEnable", 1);
  user->WriteString("ProxyServer", "http=proxy.listed.example:8080;https=10.0.0.1:443");
  user->WriteString("AutoConfigURL", "http://10.0.0.1/wpad.dat");
  // The machine's proxy counts only where a policy makes it every user's.
  registry.CreateKey(RegRoot::LocalMachine, kUserSettings)->WriteString("AutoConfigURL", "http://corp.example/p.pac");
  THijackScan scan(app.context, app.frame);
  const std::string key = std::string("HKEY_CURRENT_USER\\") + kUserSettings;
  EXPECT_EQ(RowsOf(scan, app.context),
            (std::vector<std::string>{
                "Proxy Server|" + key + ": ProxyServer = http=proxy.listed.example:8080;https=10.0.0.1:443 "
                                        "(Listed site: Spy Co)",
                "Proxy Script|" + key + ": AutoConfigURL = http://10.0.0.1/wpad.dat"}));

  registry.CreateKey(RegRoot::LocalMachine, "Software\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet Settings")
      ->WriteInteger("ProxySettingsPerUser", 0);
  user->WriteInteger("ProxyEnable", 0);
  const std::vector<std::string> rows = RowsOf(scan, app.context);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "Proxy Script|" + key + ": AutoConfigURL = http://10.0.0.1/wpad.dat");
  EXPECT_EQ(rows[1], std::string("Proxy Script|HKEY_LOCAL_MACHINE\\") + kUserSettings +
                         ": AutoConfigURL = http://corp.example/p.pac");
  EXPECT_EQ(rows[2].substr(0, rows[2].find('=')),
            "Browser Lock Policy|HKEY_LOCAL_MACHINE\\Software\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet "
            "Settings: ProxySettingsPerUser ");

  // The repair takes the script's value out, saved first.
  scan.Selected = 0;
  app.prompter.Answer(PromptAnswer::Yes);
  scan.RepairSelected();
  EXPECT_FALSE(user->ValueExists("AutoConfigURL"));
  EXPECT_EQ(app.context.HijackList.Rows().size(), 2u);
  const std::vector<TBackupEntry> backups = app.context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  app.context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(user->ReadString("AutoConfigURL"), "http://10.0.0.1/wpad.dat");
}

// Static servers are shown where they differ from DHCP's, and never changed.
TEST(SettingHijacks, StaticDnsServersThatDifferFromDhcpAreShownOnly) {
  test::TTestApp app(MemoryRegistry::User::Administrator);
  Registry& registry = app.platform.registry;
  const struct {
    const char* adapter;
    const char* nameServer;
    const char* dhcp;
  } adapters[] = {
      {"{A1}", "8.8.8.8,1.1.1.1", "192.168.1.1"},
      {"{A2}", "192.168.1.1 192.168.1.2", "192.168.1.2 192.168.1.1"},
      {"{A3}", "", "192.168.1.1"},
      {"{A4}", "10.0.0.53", ""},
  };
  for (const auto& a : adapters) {
    OpenedKey key = registry.CreateKey(RegRoot::LocalMachine, std::string(kInterfaces) + a.adapter);
    key->WriteString("NameServer", a.nameServer);
    key->WriteString("DhcpNameServer", a.dhcp);
  }
  THijackScan scan(app.context, app.frame);
  const std::string key = std::string("HKEY_LOCAL_MACHINE\\") + kInterfaces;
  EXPECT_EQ(RowsOf(scan, app.context),
            (std::vector<std::string>{
                "Static DNS Server|" + key + "{A1}: NameServer = 8.8.8.8,1.1.1.1 (DHCP: 192.168.1.1)",
                "Static DNS Server|" + key + "{A4}: NameServer = 10.0.0.53 (no DHCP servers)"}));
  scan.Selected = 0;
  ASSERT_TRUE(scan.SelectedIsRepairable());
  scan.RepairSelected();
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_NE(app.prompter.boxes[0].text.find("does not change DNS servers"), std::string::npos);
  EXPECT_EQ(registry.OpenKey(RegRoot::LocalMachine, std::string(kInterfaces) + "{A1}", RegAccess::Read)
                ->ReadString("NameServer"),
            "8.8.8.8,1.1.1.1");
  EXPECT_EQ(app.context.HijackList.Rows().size(), 2u);
  EXPECT_TRUE(app.context.Backups.List().empty());
}

// A lock in the user's Explorer policies goes for either user; those in
// the machine's and in the user's Software\Policies (which Windows keeps an
// administrator's to set) are refused and told to a standard user; what was
// removed comes back from its backup.
TEST(SettingHijacks, LockPoliciesAreRemovedAndRestoredInBothRoles) {
  for (const auto role : {MemoryRegistry::User::Standard, MemoryRegistry::User::Administrator}) {
    SCOPED_TRACE(role == MemoryRegistry::User::Standard ? "standard user" : "administrator");
    test::TTestApp app(role);
    MemoryRegistry& admin = app.platform.registry.Administrator();
    const std::string system = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    const std::string explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    const std::string panel = "Software\\Policies\\Microsoft\\Internet Explorer\\Control Panel";
    admin.CreateKey(RegRoot::CurrentUser, system)->WriteInteger("DisableTaskMgr", 1);
    admin.CreateKey(RegRoot::CurrentUser, system)->WriteInteger("DisableRegistryTools", 0);
    admin.CreateKey(RegRoot::LocalMachine, explorer)->WriteInteger("NoFolderOptions", 1);
    admin.CreateKey(RegRoot::CurrentUser, panel)->WriteString("HomePage", "1");
    THijackScan scan(app.context, app.frame);
    EXPECT_EQ(RowsOf(scan, app.context),
              (std::vector<std::string>{
                  "Browser Lock Policy|HKEY_CURRENT_USER\\" + panel +
                      ": HomePage = 1 (the home page can not be changed)",
                  "Explorer Lock Policy|HKEY_CURRENT_USER\\" + system +
                      ": DisableTaskMgr = 1 (the Task Manager can not be started)",
                  "Explorer Lock Policy|HKEY_LOCAL_MACHINE\\" + explorer +
                      ": NoFolderOptions = 1 (Folder Options are hidden)"}));

    for (int i = 2; i >= 0; --i) {
      scan.Selected = i;
      app.prompter.Answer(PromptAnswer::Yes);
      scan.RepairSelected();
    }
    const bool standard = role == MemoryRegistry::User::Standard;
    EXPECT_FALSE(admin.OpenKey(RegRoot::CurrentUser, system, RegAccess::Read)->ValueExists("DisableTaskMgr"));
    EXPECT_EQ(admin.OpenKey(RegRoot::CurrentUser, panel, RegAccess::Read)->ValueExists("HomePage"), standard);
    EXPECT_EQ(admin.OpenKey(RegRoot::LocalMachine, explorer, RegAccess::Read)->ValueExists("NoFolderOptions"),
              standard);
    EXPECT_EQ(app.context.HijackList.Rows().size(), standard ? 2u : 0u);
    EXPECT_EQ(app.context.Elevation.Refusals(), standard ? 2 : 0);

    const std::vector<TBackupEntry> backups = app.context.Backups.List();
    ASSERT_EQ(backups.size(), standard ? 1u : 3u);
    for (const TBackupEntry& backup : backups) app.context.Backups.Restore(backup.Id);
    EXPECT_EQ(RowsOf(scan, app.context).size(), 3u);
  }
}

}  // namespace
}  // namespace tw
