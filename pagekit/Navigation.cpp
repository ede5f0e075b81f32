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
      {"TabSheet21", "Browser Add-ons"},
      {"TabSheet22", "Browser Start Pages"},
      {"TabSheet23", "Scheduled Tasks"},
  }};
  return pages;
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
