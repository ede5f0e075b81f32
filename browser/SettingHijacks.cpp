#include "browser/SettingHijacks.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "browser/BrowserStartPages.h"
#include "common/Text.h"
#include "pagekit/RegistryFixes.h"
#include "routines/StringList.h"

namespace tw {
namespace {

constexpr char kInternetSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr char kInternetSettingsPolicy[] = "Software\\Policies\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr char kPerUserProxy[] = "ProxySettingsPerUser";
constexpr char kControlPanelPolicy[] = "Software\\Policies\\Microsoft\\Internet Explorer\\Control Panel";
constexpr char kSystemPolicy[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr char kExplorerPolicy[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr char kWindowsSystemPolicy[] = "Software\\Policies\\Microsoft\\Windows\\System";
constexpr char kTcpipParameters[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";

// A lock is on while its value is not 0.
struct TLockPolicy {
  const char* path;
  const char* value;
  const char* code;
  const char* locks;
};
constexpr TLockPolicy kLockPolicies[] = {
    {kControlPanelPolicy, "HomePage", kBrowserLockHijack, "the home page can not be changed"},
    {kControlPanelPolicy, "ResetWebSettings", kBrowserLockHijack, "the web settings can not be reset"},
    {kControlPanelPolicy, "Proxy", kBrowserLockHijack, "the proxy server can not be changed"},
    {kControlPanelPolicy, "Autoconfig", kBrowserLockHijack, "the configuration script can not be changed"},
    {kControlPanelPolicy, "Connection Settings", kBrowserLockHijack, "the connection settings can not be changed"},
    {kControlPanelPolicy, "ConnectionsTab", kBrowserLockHijack, "the Connections tab is hidden"},
    {kControlPanelPolicy, "GeneralTab", kBrowserLockHijack, "the General tab is hidden"},
    {kControlPanelPolicy, "AdvancedTab", kBrowserLockHijack, "the Advanced tab is hidden"},
    {kSystemPolicy, "DisableTaskMgr", kExplorerLockHijack, "the Task Manager can not be started"},
    {kSystemPolicy, "DisableRegistryTools", kExplorerLockHijack, "the Registry Editor can not be started"},
    {kExplorerPolicy, "NoFolderOptions", kExplorerLockHijack, "Folder Options are hidden"},
    {kExplorerPolicy, "NoControlPanel", kExplorerLockHijack, "the Control Panel can not be opened"},
    {kWindowsSystemPolicy, "DisableCMD", kExplorerLockHijack, "the command prompt can not be started"},
};

// A policy's number, written as a DWORD or as text; nothing for anything else.
std::optional<uint32_t> PolicyNumber(RegistryKey& key, std::string_view name) {
  const std::optional<RegValue> value = key.ReadValue(name);
  if (!value || value->TooLarge()) return std::nullopt;
  if (value->type == RegType::DWord) return key.ReadInteger(name);
  if (value->type != RegType::String && value->type != RegType::ExpandString) return std::nullopt;
  const std::string text = key.ReadString(name);
  uint32_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::string Where(const RegPlace& key, const std::string& value) { return key.FullName() + ": " + ShownName(value); }

// The listed sites a proxy setting names: "host:port", "http=h:80;https=h2:443",
// or a script's address.
std::string ListedSitesIn(const SignatureTable& sites, const std::string& setting) {
  std::string found;
  for (std::string part : SplitString(setting, ";")) {
    part = part.substr(part.find('=') == std::string::npos ? 0 : part.find('=') + 1);
    if (part.find("://") == std::string::npos) part = "http://" + part;
    const std::string site = ListedSiteName(sites, part);
    if (!site.empty() && found.find(site) == std::string::npos)
      found.append(found.empty() ? kListedSitePrefix : ", ").append(site);
  }
  return found.empty() ? std::string() : " (" + found + ")";
}

void AddProxyRows(Registry& registry, const SignatureTable& sites, RegRoot root, std::vector<TSettingFinding>& out) {
  for (const RegView view : ReadViews(registry, root, kInternetSettings)) {
    const OpenedKey key = registry.OpenKey(root, kInternetSettings, RegAccess::Read, view);
    if (!key) continue;
    const RegPlace place{root, kInternetSettings, view};
    const std::string server = ReadTextOrEmpty(*key, "ProxyServer");
    if (!server.empty() && PolicyNumber(*key, "ProxyEnable").value_or(0) != 0)
      out.push_back({kProxyServerHijack, Where(place, "ProxyServer") + " = " + server + ListedSitesIn(sites, server),
                     place, {"ProxyServer", "ProxyEnable"}});
    const std::string script = ReadTextOrEmpty(*key, "AutoConfigURL");
    if (!script.empty())
      out.push_back({kProxyScriptHijack, Where(place, "AutoConfigURL") + " = " + script + ListedSitesIn(sites, script),
                     place, {"AutoConfigURL"}});
  }
}

// Whether the machine's policy makes the proxy one for every user (0).
bool MachineWideProxy(Registry& registry) {
  for (const RegView view : ReadViews(registry, RegRoot::LocalMachine, kInternetSettingsPolicy))
    if (const OpenedKey key = registry.OpenKey(RegRoot::LocalMachine, kInternetSettingsPolicy, RegAccess::Read, view))
      if (PolicyNumber(*key, kPerUserProxy) == 0u) return true;
  return false;
}

std::vector<std::string> ServerList(const std::string& text) {
  std::vector<std::string> servers;
  size_t at = 0;
  while (at < text.size()) {
    const size_t start = text.find_first_not_of(" ,;\t", at);
    if (start == std::string::npos) break;
    const size_t end = std::min(text.find_first_of(" ,;\t", start), text.size());
    servers.push_back(text.substr(start, end - start));
    at = end;
  }
  std::sort(servers.begin(), servers.end());
  servers.erase(std::unique(servers.begin(), servers.end()), servers.end());
  return servers;
}

void AddDnsRow(RegistryKey& key, const RegPlace& place, std::vector<TSettingFinding>& out) {
  const std::string servers = ReadTextOrEmpty(key, "NameServer");
  const std::vector<std::string> statics = ServerList(servers);
  if (statics.empty()) return;
  const std::string dhcp = ReadTextOrEmpty(key, "DhcpNameServer");
  if (statics == ServerList(dhcp)) return;
  out.push_back({kStaticDnsHijack,
                 Where(place, "NameServer") + " = " + servers +
                     (dhcp.empty() ? std::string(" (no DHCP servers)") : " (DHCP: " + dhcp + ")"),
                 place,
                 {}});
}

// IPv4's alone: IPv6 keeps the servers DHCP gave in a binary value of
// another name, so a comparison there would show every adapter.
void AddDnsRows(Registry& registry, std::vector<TSettingFinding>& out) {
  const RegPlace place{RegRoot::LocalMachine, kTcpipParameters, RegView::Native};
  const OpenedKey key = registry.OpenKey(place.root, place.path, RegAccess::Read);
  if (!key) return;
  AddDnsRow(*key, place, out);
  const RegPlace interfaces = place.Sub("Interfaces");
  const OpenedKey list = registry.OpenKey(interfaces.root, interfaces.path, RegAccess::Read);
  if (!list) return;
  for (const std::string& name : list->SubkeyNames()) {
    const RegPlace adapter = interfaces.Sub(name);
    if (const OpenedKey one = registry.OpenKey(adapter.root, adapter.path, RegAccess::Read))
      AddDnsRow(*one, adapter, out);
  }
}

void AddLockRows(Registry& registry, std::vector<TSettingFinding>& out) {
  for (const RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    for (const TLockPolicy& policy : kLockPolicies)
      for (const RegView view : ReadViews(registry, root, policy.path)) {
        const OpenedKey key = registry.OpenKey(root, policy.path, RegAccess::Read, view);
        if (!key) continue;
        const std::optional<uint32_t> number = PolicyNumber(*key, policy.value);
        if (!number || *number == 0) continue;
        const RegPlace place{root, policy.path, view};
        out.push_back({policy.code,
                       Where(place, policy.value) + " = " + std::to_string(*number) + " (" + policy.locks + ")", place,
                       {policy.value}});
      }
  }
  for (const RegView view : ReadViews(registry, RegRoot::LocalMachine, kInternetSettingsPolicy)) {
    const OpenedKey key = registry.OpenKey(RegRoot::LocalMachine, kInternetSettingsPolicy, RegAccess::Read, view);
    if (!key || PolicyNumber(*key, kPerUserProxy) != 0u) continue;
    const RegPlace place{RegRoot::LocalMachine, kInternetSettingsPolicy, view};
    out.push_back({kBrowserLockHijack,
                   Where(place, kPerUserProxy) + " = 0 (one proxy for every user, which only an administrator changes)",
                   place, {kPerUserProxy}});
  }
}

}  // namespace

std::vector<TSettingFinding> FindSettingHijacks(Registry& registry, const SignatureTable& sites) {
  std::vector<TSettingFinding> found;
  AddProxyRows(registry, sites, RegRoot::CurrentUser, found);
  if (MachineWideProxy(registry)) AddProxyRows(registry, sites, RegRoot::LocalMachine, found);
  AddDnsRows(registry, found);
  AddLockRows(registry, found);
  return found;
}

void TSettingHijacks::AddRows(THijackList& list) {
  found_ = FindSettingHijacks(context_.platform.registry, context_.Signatures.SiteDb);
  for (size_t i = 0; i < found_.size(); ++i)
    list.Append(found_[i].Code, found_[i].Item, static_cast<int>(i), kSettingHijackImage);
}

bool TSettingHijacks::Repairs(const THijackRow& row) const {
  if (row.Index < 0 || static_cast<size_t>(row.Index) >= found_.size()) return false;
  return row.Description == found_[static_cast<size_t>(row.Index)].Code;
}

bool TSettingHijacks::Repair(const THijackRow& row, const std::string& page) {
  if (!Repairs(row)) return false;
  const TSettingFinding finding = found_[static_cast<size_t>(row.Index)];
  if (finding.Values.empty()) {
    context_.prompter.Message("Tidewall does not change DNS servers: it can not know the ones your network wants. "
                              "Check them in the network adapter's Internet Protocol properties (ncpa.cpl), and "
                              "choose to obtain the DNS server address automatically where the network gives one.",
                              page, PromptIcon::Information, PromptButtons::Ok);
    return false;
  }
  std::string names;
  for (const std::string& value : finding.Values) names.append(names.empty() ? "" : ", ").append(ShownName(value));
  if (context_.prompter.Message("Remove " + names + " from " + finding.Key.FullName() +
                                    "?\r\nIt is saved in the backups first.",
                                page, PromptIcon::Question, PromptButtons::YesNo) != PromptAnswer::Yes)
    return false;
  bool removed = true;
  const std::string what = std::string(finding.Code) + ": " + names;
  for (const std::string& value : finding.Values)
    removed = removed && RemoveRegistryValue(context_, finding.Key, value, page, what, page);
  return removed;
}

}  // namespace tw
