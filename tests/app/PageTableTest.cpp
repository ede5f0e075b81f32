// The page table's rules: the lines stand in page-index order, every item's
// command reaches it and no other, and the navigation bar built from the
// lines is the one the product shows, with the numbers scripts post.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/PageTable.h"

namespace tw {
namespace {

TEST(PageTableTest, LinesStandInPageIndexOrderWithUniqueListNames) {
  ASSERT_EQ(kPages.size(), static_cast<size_t>(kPageCount));
  std::set<std::string> names;
  for (size_t at = 0; at < kPages.size(); ++at) {
    EXPECT_EQ(kPages[at].index, static_cast<int>(at));
    if (kPages[at].listName) {
      EXPECT_TRUE(names.insert(kPages[at].listName).second) << kPages[at].listName;
    }
  }
}

TEST(PageTableTest, EveryItemIsReachedByItsOwnCommandAndHandlerName) {
  std::set<int> commands;
  std::set<std::string> handlers;
  for (const NavigationLine& line : NavigationLines()) {
    SCOPED_TRACE(line.caption);
    EXPECT_TRUE(commands.insert(line.command).second) << "command used twice";
    EXPECT_TRUE(handlers.insert(line.handler).second) << "handler name used twice";
    // Clear of the frame's other commands.
    EXPECT_GE(line.command, IDM_FirstNavigationItem);
    EXPECT_LE(line.command, IDM_LastNavigationItem);
    EXPECT_EQ(FindNavigation(line.command), &line);
    EXPECT_EQ(NavigationCommand(line.handler), line.command);
    EXPECT_GE(line.group, 0);
    EXPECT_LT(line.group, static_cast<int>(std::size(kNavigationGroups)));
    if (line.verb == NavigationVerb::OpenFile) {
      EXPECT_NE(line.file, nullptr);
    } else {
      EXPECT_GE(line.page, 0);
      EXPECT_LT(line.page, kPageCount);
      EXPECT_NE(line.page, kUnusedPage);
    }
  }
  EXPECT_EQ(FindNavigation(IDM_Help2), nullptr);
  EXPECT_EQ(NavigationCommand("Help2Click"), 0);

  // A page's own item enters that page, and is the only item that does.
  std::set<int> entered;
  for (const NavigationLine& line : NavigationLines())
    if (line.verb == NavigationVerb::EnterPage || line.verb == NavigationVerb::ShowPage) {
      EXPECT_TRUE(entered.insert(line.page).second) << line.caption;
    }
  for (const PageLineData& page : kPages) {
    if (!page.item.caption) {
      EXPECT_FALSE(entered.count(page.index)) << page.index;
      continue;
    }
    const NavigationLine* item = FindNavigation(page.item.command);
    ASSERT_NE(item, nullptr) << page.item.caption;
    EXPECT_EQ(item->page, page.index);
    EXPECT_NE(item->verb, NavigationVerb::PageAction);
    EXPECT_NE(item->verb, NavigationVerb::OpenFile);
  }
}

TEST(PageTableTest, TheBarShowsTheGroupsAndItemsInTheProductsOrder) {
  struct Item {
    std::string caption;
    int command;
  };
  struct Group {
    std::string caption;
    bool canClose;
    std::vector<Item> items;
  };
  const std::vector<Group> shown = {
      {"Summary", false, {{"Home", 2000}, {"Options", 2001}}},
      {"Spyware Removal", true, {{"Scan Report", 2002}, {"Quarantine Manager", 2003}}},
      {"System Anti-Hijacker",
       true,
       {{"Startup Manager", 2004},
        {"System Service", 2005},
        {"System Association", 2006},
        {"Shell Extensions", 2007},
        {"Browser Settings", 2008},
        {"BHO/Browser ActiveX", 2009},
        {"Browser Extensions", 2010},
        {"Browser Add-ons", 2019},
        {"Browser Start Pages", 2020},
        {"Scheduled Tasks", 2021}}},
      {"Tools",
       true,
       {{"Process Manager", 2011},
        {"Software Uninstaller", 2012},
        {"Active Ports", 2013},
        {"Net Sniffer", 2014},
        {"Process Online Search", 2015},
        {"Cookie Manager", 2016},
        {"File Sweeper", 2017},
        {"Popguard", 2018}}},
  };
  const std::vector<NavigationGroup> groups = NavigationGroups("lookup.example");
  ASSERT_EQ(groups.size(), shown.size());
  for (size_t g = 0; g < shown.size(); ++g) {
    SCOPED_TRACE(shown[g].caption);
    EXPECT_EQ(groups[g].caption, shown[g].caption);
    EXPECT_EQ(groups[g].canClose, shown[g].canClose);
    ASSERT_EQ(groups[g].items.size(), shown[g].items.size());
    for (size_t i = 0; i < shown[g].items.size(); ++i) {
      EXPECT_EQ(groups[g].items[i].caption, shown[g].items[i].caption);
      EXPECT_EQ(groups[g].items[i].command, shown[g].items[i].command) << shown[g].items[i].caption;
      EXPECT_EQ(groups[g].items[i].hint.find(kLookupSiteMark), std::string::npos);
    }
  }
  // The look-up site is named in the one hint that marks it.
  EXPECT_EQ(groups[3].items[4].hint, "Look up a process name on lookup.example (F3)");
  EXPECT_EQ(groups[0].items[0].hint, "View summary and status.");
}

}  // namespace
}  // namespace tw
