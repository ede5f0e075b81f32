#pragma once
// The hijack scan's rows of network and lock settings in the registry:
// - the proxy server and the automatic-configuration script the browser's
//   connections go through (the user's Internet Settings, and the
//   machine's where a policy makes the proxy one for every user), the
//   site table's name said where the address is a listed site's;
// - static DNS servers of the IPv4 service or an adapter that differ from
//   those DHCP gave it: shown only, since a repair cannot know the servers
//   the network wants (the row's repair says where to change them);
// - policies that lock settings the user would undo a hijack with: Internet
//   Explorer's Control Panel locks, the machine-wide proxy, and Explorer's
//   Task Manager, Registry Editor, Folder Options, Control Panel and
//   command prompt locks, in the user's and the machine's policies.
// Each repairable row is repaired by removing its values, saved first.
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/HijackList.h"
#include "platform/Registry.h"

namespace tw {

inline constexpr char kProxyServerHijack[] = "Proxy Server";
inline constexpr char kProxyScriptHijack[] = "Proxy Script";
inline constexpr char kStaticDnsHijack[] = "Static DNS Server";
inline constexpr char kBrowserLockHijack[] = "Browser Lock Policy";
inline constexpr char kExplorerLockHijack[] = "Explorer Lock Policy";
inline constexpr int kSettingHijackImage = 31;

struct TSettingFinding {
  const char* Code = nullptr;
  std::string Item;
  RegPlace Key;
  // The values the repair removes, in order; none for a row shown only.
  std::vector<std::string> Values;
};

// Every such setting as the registry holds it now.
std::vector<TSettingFinding> FindSettingHijacks(Registry& registry, const SignatureTable& sites);

class TSettingHijacks {
 public:
  explicit TSettingHijacks(TAppContext& context) : context_(context) {}

  // Appends the rows; a row's Index is its place among them.
  void AddRows(THijackList& list);
  bool Repairs(const THijackRow& row) const;
  // Asks, then removes the row's values (each saved first); a row shown
  // only says where its setting is changed instead. True when the values
  // are gone; a refusal is told, offering the restart as administrator.
  bool Repair(const THijackRow& row, const std::string& page);

 private:
  TAppContext& context_;
  std::vector<TSettingFinding> found_;
};

}  // namespace tw
