#pragma once
// The page table: every page of the main window, in page-index order, each
// line with the view that shows it, the console program's name for its list
// and the navigation bar's item that enters it. Beside the lines, owned by
// them, the bar's groups and the items that are no page's own (they run a
// page's work or open a file). The bar, the frame's commands and the console
// all read this table; a page is added here once (docs/pages.md).
//
// Portable, so that native tests hold the table to its rules: a line names
// its view by type only, and PageTable_win.cpp makes the views.
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pagekit/Frame.h"
#include "pagekit/Navigation.h"

namespace tw {

class TStartupManagerPage;
class TProcessManagerPage;
class TServiceManagerPage;
class TTitlePage;
class TFileAssociationsPage;
class TActivePortsPage;
class TBrowserExtensionsPage;
class THelperObjectsPage;
class TCookieManagerPage;
class TNetSnifferPage;
class THomePage;
class TScanResultsPage;
class TInstalledSoftwarePage;
class THijackScanPage;
class TShellExtensionsPage;
class TBrowserSettingsPage;
class TOptionsPage;
class TScanDriverPage;
class TQuarantineManagerPage;
class TImmunizerPage;
class TBrowserAddOnsPage;
class TBrowserStartPagesPage;
class TScheduledTasksPage;

// The navigation bar's groups, in the order it shows them.
enum NavigationGroupIndex : int {
  kSummaryGroup,
  kSpywareRemovalGroup,
  kAntiHijackerGroup,
  kToolsGroup,
};
struct NavigationGroupLine {
  const char* caption;
  bool canClose;
};
inline constexpr NavigationGroupLine kNavigationGroups[] = {
    {"Summary", false},
    {"Spyware Removal", true},
    {"System Anti-Hijacker", true},
    {"Tools", true},
};

// What choosing a navigation item does.
enum class NavigationVerb {
  EnterPage,   // the page fills itself when empty and shows
  ShowPage,    // the page shows as it is
  PageAction,  // a page's work (`action`); the page on screen stays
  OpenFile,    // opens `file`, a program beside Tidewall that may be absent (it says so)
};

// The hints may name the process look-up site by this mark.
inline constexpr std::string_view kLookupSiteMark = "{site}";

struct NavigationLine {
  int group = -1;  // -1: the page has no navigation item
  const char* caption = nullptr;
  const char* hint = nullptr;  // the tooltip and the status bar's text
  int imageIndex = 0;          // into ImageListMain
  // The WM_COMMAND identifier. The bar shows a group's items in the order of
  // their commands; scripts and tests post these numbers, so they never change.
  int command = 0;
  // The item's handler as the product documents it; it names the item in tests.
  const char* handler = nullptr;
  NavigationVerb verb = NavigationVerb::EnterPage;
  // The page it enters or asks; a page's own item gets its line's index.
  int page = -1;
  PageAction action = PageAction::Refresh;  // the work it asks for (PageAction)
  const char* file = nullptr;               // the file it opens (OpenFile)
};

// A page's line; `View` is only named here, so the line needs no Win32 header.
template <class PageView>
struct PageLine {
  using View = PageView;
  int index;
  // `TidewallCmd list NAME`; nullptr when the page has no list of its own.
  const char* listName;
  // The topic of the help that tells about the page, which F1 opens there:
  // a page of help/ and its section ("tools.html#startup"); nullptr: the contents.
  const char* helpTopic;
  NavigationLine item = {};
};

inline constexpr std::tuple kPageLines{
    PageLine<TStartupManagerPage>{kStartupPage, "startup", "tools.html#startup",
                                  {kAntiHijackerGroup, "Startup Manager", "View/Manage the startup items.", 21, 2004,
                                   "RzGroup4Items0Click"}},
    PageLine<TProcessManagerPage>{kProcessPage, "processes", "tools.html#processes",
                                  {kToolsGroup, "Process Manager", "Manage the running process.", 2, 2011,
                                   "RzGroup2Items0Click"}},
    PageLine<TServiceManagerPage>{kServicePage, "services", "tools.html#services",
                                  {kAntiHijackerGroup, "System Service", "View/Manage system service.", 18, 2005,
                                   "RzGroup4Items1Click"}},
    PageLine<TTitlePage>{kUnusedPage, nullptr, nullptr},
    PageLine<TFileAssociationsPage>{kAssociationPage, "associations", "tools.html#associations",
                                    {kAntiHijackerGroup, "System Association", "View/Fix system association.", 28,
                                     2006, "RzGroup4Items2Click"}},
    PageLine<TActivePortsPage>{kPortPage, "ports", "tools.html#ports",
                               {kToolsGroup, "Active Ports", "View active ports.", 17, 2013, "RzGroup2Items2Click"}},
    PageLine<TBrowserExtensionsPage>{kExtensionPage, "extensions", "browser.html#extensions",
                                     {kAntiHijackerGroup, "Browser Extensions", "View browser extensions.", 37, 2010,
                                      "RzGroup4Items6Click"}},
    PageLine<THelperObjectsPage>{kHelperObjectPage, "bho", "browser.html#bho",
                                 {kAntiHijackerGroup, "BHO/Browser ActiveX",
                                  "View browser help objects and browser ActiveX controls.", 15, 2009,
                                  "RzGroup4Items5Click"}},
    PageLine<TCookieManagerPage>{kCookiePage, "cookies", "browser.html#cookies",
                                 {kToolsGroup, "Cookie Manager", "Manage Internet Explorer Cookies.", 22, 2016,
                                  "RzGroup2Items5Click"}},
    PageLine<TNetSnifferPage>{kSnifferPage, "sniffer", "tools.html#sniffer",
                              {kToolsGroup, "Net Sniffer", "Capture internet data packge.", 20, 2014,
                               "RzGroup2Items3Click"}},
    // Home has nothing to fill: its item shows it as it is.
    PageLine<THomePage>{kHomePage, "home", "index.html",
                        {kSummaryGroup, "Home", "View summary and status.", 24, 2000, "RzGroup1Items0Click",
                         NavigationVerb::ShowPage}},
    PageLine<TScanResultsPage>{kScanResultsPage, "results", "scan.html#report",
                               {kSpywareRemovalGroup, "Scan Report", "Perform a scan task of your computer.", 32, 2002,
                                "RzGroup6Items0Click"}},
    PageLine<TInstalledSoftwarePage>{kSoftwarePage, "software", "tools.html#software",
                                     {kToolsGroup, "Software Uninstaller", "Uninstall or log-on software.", 33, 2012,
                                      "RzGroup2Items1Click"}},
    PageLine<THijackScanPage>{kHijackPage, "hijack", "browser.html#hijack"},
    PageLine<TShellExtensionsPage>{kShellExtensionPage, "shellext", "tools.html#shellext",
                                   {kAntiHijackerGroup, "Shell Extensions", "View/Fix the system shell extensions.", 25,
                                    2007, "RzGroup4Items3Click"}},
    PageLine<TBrowserSettingsPage>{kBrowserSettingsPage, "browser", "browser.html#settings",
                                   {kAntiHijackerGroup, "Browser Settings", "Fix the browser settings.", 31, 2008,
                                    "RzGroup4Items4Click"}},
    PageLine<TOptionsPage>{kOptionsPage, "ignore", "options.html",
                           {kSummaryGroup, "Options", "Program options", 38, 2001, "RzGroup1Items1Click"}},
    PageLine<TScanDriverPage>{kScanPage, nullptr, "scan.html"},
    PageLine<TQuarantineManagerPage>{kQuarantinePage, "quarantine", "quarantine.html",
                                     {kSpywareRemovalGroup, "Quarantine Manager",
                                      "Manage quarantined infection files.", 4, 2003, "RzGroup6Items1Click"}},
    PageLine<TImmunizerPage>{kImmunizerPage, "immunizer", "immunizer.html"},
    PageLine<TBrowserAddOnsPage>{kBrowserAddOnsPage, "addons", "browser.html#addons",
                                 {kAntiHijackerGroup, "Browser Add-ons",
                                  "View the add-ons of Chrome, Edge, Brave, Opera, Vivaldi and Firefox.", 37, 2019,
                                  "BrowserAddOnsClick"}},
    PageLine<TBrowserStartPagesPage>{kBrowserStartPage, "browser-start", "browser.html#startpages",
                                     {kAntiHijackerGroup, "Browser Start Pages",
                                      "View/Fix the start pages and search engines of today's browsers.", 31, 2020,
                                      "BrowserStartPagesClick"}},
    PageLine<TScheduledTasksPage>{kScheduledTasksPage, "tasks", "tools.html#tasks",
                                  {kAntiHijackerGroup, "Scheduled Tasks",
                                   "View/Manage the scheduled tasks, hidden ones too.", 21, 2021,
                                   "ScheduledTasksClick"}},
};

// The items that are no page's own.
inline constexpr NavigationLine kNavigationActions[] = {
    // The process dictionary belongs to the process manager (F3 runs it too).
    {kToolsGroup, "Process Online Search", "Look up a process name on {site} (F3)", 16, 2015, "RzGroup2Items4Click",
     NavigationVerb::PageAction, kProcessPage, PageAction::ProcessDictionary},
    // The file sweeper has no page of its own: the installed software page,
    // a system tool like it, hosts it.
    {kToolsGroup, "File Sweeper", "Delete locked file on Windows reboot.", 42, 2017, "RzGroup2Items6Click",
     NavigationVerb::PageAction, kSoftwarePage, PageAction::FileSweeper},
    {kToolsGroup, "Popguard", "Popguard Pop-up Blocker", 43, 2018, "RzGroup2Items7Click", NavigationVerb::OpenFile,
     -1, PageAction::Refresh, "Popguard.exe"},
};

// A page line without its view; its item names the page.
struct PageLineData {
  int index;
  const char* listName;
  const char* helpTopic;
  NavigationLine item;
};
inline constexpr std::array kPages = std::apply(
    [](const auto&... line) {
      const auto data = [](const auto& page) {
        PageLineData result{page.index, page.listName, page.helpTopic, page.item};
        if (result.item.caption) result.item.page = page.index;
        return result;
      };
      return std::array{data(line)...};
    },
    kPageLines);

// Every navigation item, pages' and others', in command order, each naming
// the page it acts on.
std::span<const NavigationLine> NavigationLines();
// The item that sends `command`; nullptr when no item does.
const NavigationLine* FindNavigation(int command);
// The command of the item with that handler name; 0 when none has it.
int NavigationCommand(std::string_view handler);

// An item as the bar shows it.
struct NavigationItem {
  const char* caption;
  std::string hint;  // shown as tooltip and in the status bar
  int imageIndex;    // index into ImageListMain
  int command;       // WM_COMMAND identifier of its handler
  const char* handler;
};

struct NavigationGroup {
  const char* caption;
  bool canClose;
  std::vector<NavigationItem> items;
};

// The groups in display order, each with its items. `lookupSite` names the
// process look-up site in the hints that mark it.
std::vector<NavigationGroup> NavigationGroups(const std::string& lookupSite);

}  // namespace tw
