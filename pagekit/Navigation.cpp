#include "pagekit/Navigation.h"

namespace tw {

const std::array<PageInfo, kPageCount>& Pages() {
  static const std::array<PageInfo, kPageCount> pages = {{
      {"TabSheet1", "Startup Manager"},
      {"TabSheet2", "Process Manager"},
      {"TabSheet3", "System Service"},
      {"TabSheet4", ""},
      {"TabSheet5", "System Association"},
      {"TabSheet6", "Active Ports"},
      {"TabSheet7", "Browser Extensions"},
      {"TabSheet8", "BHO/Browser ActiveX"},
      {"TabSheet9", "Cookie Manager"},
      {"TabSheet10", "Net Sniffer"},
      {"TabSheet11", "Home"},
      {"TabSheet12", "Scan Report"},
      {"TabSheet13", "Software Uninstaller"},
      {"TabSheet14", "System Hijack Report"},
      {"TabSheet15", "Shell Extensions"},
      {"TabSheet16", "Browser Settings"},
      {"TabSheet17", "Options"},
      {"TabSheet18", "Scan Spyware"},
      {"TabSheet19", "Quarantine Manager"},
      {"TabSheet20", "Infection Defender"},
  }};
  return pages;
}

std::vector<NavigationGroup> NavigationGroups(const std::string& lookupSite) {
  return {
      {"Summary",
       false,
       {
           {"Home", "View summary and status.", 24, IDM_RzGroup1Items0, "RzGroup1Items0Click"},
           {"Options", "Program options", 38, IDM_RzGroup1Items1, "RzGroup1Items1Click"},
       }},
      {"Spyware Removal",
       true,
       {
           {"Scan Report", "Perform a scan task of your computer.", 32, IDM_RzGroup6Items0, "RzGroup6Items0Click"},
           {"Quarantine Manager", "Manage quarantined infection files.", 4, IDM_RzGroup6Items1,
            "RzGroup6Items1Click"},
       }},
      {"System Anti-Hijacker",
       true,
       {
           {"Startup Manager", "View/Manage the startup items.", 21, IDM_RzGroup4Items0, "RzGroup4Items0Click"},
           {"System Service", "View/Manage system service.", 18, IDM_RzGroup4Items1, "RzGroup4Items1Click"},
           {"System Association", "View/Fix system association.", 28, IDM_RzGroup4Items2, "RzGroup4Items2Click"},
           {"Shell Extensions", "View/Fix the system shell extensions.", 25, IDM_RzGroup4Items3,
            "RzGroup4Items3Click"},
           {"Browser Settings", "Fix the browser settings.", 31, IDM_RzGroup4Items4, "RzGroup4Items4Click"},
           {"BHO/Browser ActiveX", "View browser help objects and browser ActiveX controls.", 15, IDM_RzGroup4Items5,
            "RzGroup4Items5Click"},
           {"Browser Extensions", "View browser extensions.", 37, IDM_RzGroup4Items6, "RzGroup4Items6Click"},
       }},
      {"Tools",
       true,
       {
           {"Process Manager", "Manage the running process.", 2, IDM_RzGroup2Items0, "RzGroup2Items0Click"},
           {"Software Uninstaller", "Uninstall or log-on software.", 33, IDM_RzGroup2Items1, "RzGroup2Items1Click"},
           {"Active Ports", "View active ports.", 17, IDM_RzGroup2Items2, "RzGroup2Items2Click"},
           {"Net Sniffer", "Capture internet data packge.", 20, IDM_RzGroup2Items3, "RzGroup2Items3Click"},
           {"Process Online Search", "Look up a process name on " + lookupSite + " (F3)", 16, IDM_RzGroup2Items4,
            "RzGroup2Items4Click"},
           {"Cookie Manager", "Manage Internet Explorer Cookies.", 22, IDM_RzGroup2Items5, "RzGroup2Items5Click"},
           {"File Sweeper", "Delete locked file on Windows reboot.", 42, IDM_RzGroup2Items6, "RzGroup2Items6Click"},
           {"Popguard", "Popguard Pop-up Blocker", 43, IDM_RzGroup2Items7, "RzGroup2Items7Click"},
       }},
  };
}

std::span<const QuickGuide> QuickGuides() {
  static const QuickGuide guides[] = {
      {IDM_ToolButton38, kProcessPage, "Quick Guide",
       "The listed items are the programs running in your computer.When you click an item,the module file of the "
       "selected item will be listed.You can terminate a program or even remove it."},
      {IDM_ToolButton39, kServicePage, "Quick Guide",
       "The listed items are the system service program that registered in your computer,you can "
       "start/stop/remove or disable them as you like."},
      {IDM_ToolButton40, kAssociationPage, "Quick Guide",
       "System association is the key area of your system,some infections will modify it and does harm to your "
       "computer.Tidewall can detect any modifying of them and restore to the default settings."},
      {IDM_ToolButton41, kPortPage, "Quick Guide",
       "Some harmful program or virus will use some fixed network ports.Tidewall has the ability to scan those "
       "ports to analyze whether there are some harmful program running in your computer."},
      {IDM_ToolButton42, kExtensionPage, "Quick Guide",
       "Tidewall can detect browser context menu,toolbar or tool button of Internet Explorer,you can remove the "
       "unwanted items."},
      {IDM_ToolButton43, kHelperObjectPage, "Quick Guide",
       "The listed items are the browser help objects(BHO) that extends the extra feature of your Internet "
       "Explorer,some of them are helpful for you,but some spyware will be installed in your computer as BHO "
       "too.So,you can disable or remove the selected item."},
      {IDM_ToolButton44, kShellExtensionPage, "Quick Quide",
       "Tidewall will detect all the system shell extensions in your computer,you can remove the unwanted items."},
  };
  return guides;
}

const QuickGuide* FindQuickGuide(int command) {
  for (const QuickGuide& guide : QuickGuides())
    if (guide.command == command) return &guide;
  return nullptr;
}

const QuickGuide* QuickGuideOfPage(int page) {
  for (const QuickGuide& guide : QuickGuides())
    if (guide.page == page) return &guide;
  return nullptr;
}

}  // namespace tw
