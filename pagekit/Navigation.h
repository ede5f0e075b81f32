#pragma once
// The frame's fixed tables that the pages share: the pages of
// PageControl1 (their indexes, which features use to show or ask another
// page, and their titles) and the quick-guide texts of the tool pages. What
// each page is made of and how the navigation bar reaches it is the page
// table's (app/PageTable.h).
#include <array>
#include <span>

#include "pagekit/ControlIds.h"

namespace tw {

// Page indexes of PageControl1.
enum PageIndex : int {
  kStartupPage = 0,
  kProcessPage = 1,
  kServicePage = 2,
  kUnusedPage = 3,
  kAssociationPage = 4,
  kPortPage = 5,
  kExtensionPage = 6,
  kHelperObjectPage = 7,
  kCookiePage = 8,
  kSnifferPage = 9,
  kHomePage = 10,
  kScanResultsPage = 11,
  kSoftwarePage = 12,
  kHijackPage = 13,
  kShellExtensionPage = 14,
  kBrowserSettingsPage = 15,
  kOptionsPage = 16,
  kScanPage = 17,
  kQuarantinePage = 18,
  kImmunizerPage = 19,
  kBrowserAddOnsPage = 20,
  kBrowserStartPage = 21,
  kScheduledTasksPage = 22,
  kPageCount = 23,
};

struct PageInfo {
  const char* sheetName;  // TabSheet1 ... TabSheet22
  const char* title;      // heading shown on the page
};
const std::array<PageInfo, kPageCount>& Pages();

// Highest image index the navigation uses; ImageListMain holds at least this many + 1.
inline constexpr int kHighestNavigationImage = 43;
// The "Quick Guide" buttons' picture in ImageListMain (information).
inline constexpr int kQuickGuideImage = 8;

// A "Quick Guide" tool button and the text its information box shows (the
// box's title is always "Quick Guide"; one button's own caption differs).
struct QuickGuide {
  int command;  // the tool button
  int page;
  const char* caption;  // the button's caption
  const char* text;
};
inline constexpr const char* kQuickGuideTitle = "Quick Guide";
std::span<const QuickGuide> QuickGuides();
const QuickGuide* FindQuickGuide(int command);
// The quick guide of a page; nullptr when it has none.
const QuickGuide* QuickGuideOfPage(int page);

}  // namespace tw
