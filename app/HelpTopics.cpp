#include "app/HelpTopics.h"

#include <array>

#include "pagekit/Navigation.h"

namespace tw {
namespace {

constexpr std::string_view kContents = "index.html";

// In page-index order; a section is an <h2 id> of the page.
constexpr std::array<std::string_view, kPageCount> kTopics = {
    "tools.html#startup",       // kStartupPage
    "tools.html#processes",     // kProcessPage
    "tools.html#services",      // kServicePage
    kContents,                  // kUnusedPage
    "tools.html#associations",  // kAssociationPage
    "tools.html#ports",         // kPortPage
    "browser.html#extensions",  // kExtensionPage
    "browser.html#bho",         // kHelperObjectPage
    "browser.html#cookies",     // kCookiePage
    "tools.html#sniffer",       // kSnifferPage
    kContents,                  // kHomePage
    "scan.html#report",         // kScanResultsPage
    "tools.html#software",      // kSoftwarePage
    "browser.html#hijack",      // kHijackPage
    "tools.html#shellext",      // kShellExtensionPage
    "browser.html#settings",    // kBrowserSettingsPage
    "options.html",             // kOptionsPage
    "scan.html",                // kScanPage
    "quarantine.html",          // kQuarantinePage
    "immunizer.html",           // kImmunizerPage
    "browser.html#addons",      // kBrowserAddOnsPage
};

}  // namespace

std::string_view HelpTopicOfPage(int page) {
  if (page < 0 || page >= kPageCount) return kContents;
  return kTopics[static_cast<size_t>(page)];
}

std::string HelpTopicArgument(const std::string& helpFile, std::string_view topic) {
  // No path holds a quote, so the quotes hold the argument whole.
  return "\"" + helpFile + "::/" + std::string(topic) + "\"";
}

}  // namespace tw
