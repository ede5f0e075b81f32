#include "app/PageTable_win.h"

#include "app/HomePage_win.h"
#include "app/Navigation.h"
#include "app/OptionsPage_win.h"
#include "browser/BrowserExtensionsPage_win.h"
#include "browser/HelperObjectsPage_win.h"
#include "immunizer/ImmunizerPage_win.h"
#include "proctools/NetSnifferPage_win.h"
#include "proctools/ServiceManagerPage_win.h"
#include "scanner/QuarantineManagerPage_win.h"
#include "scanner/ScanDriverPage_win.h"
#include "scanner/ScanResultsPage_win.h"
#include "systools/FileAssociationsPage_win.h"
#include "systools/InstalledSoftwarePage_win.h"
#include "systools/ShellExtensionsPage_win.h"
#include "systools/StartupPage_win.h"

namespace tw {

namespace {
template <class Page>
std::unique_ptr<TPage> Make(TAppContext& context, TWinFrame& frame, int index) {
  return std::make_unique<Page>(context, frame, index);
}
}  // namespace

std::span<const TPageEntry> PageTable() {
  static const TPageEntry table[kPageCount] = {
      {kStartupPage, "startup", Make<TStartupPage>},
      {kProcessPage, nullptr, Make<TTitlePage>},
      {kServicePage, "services", Make<TServiceManagerPage>},
      {kUnusedPage, nullptr, Make<TTitlePage>},
      {kAssociationPage, "associations", Make<TFileAssociationsPage>},
      {kPortPage, nullptr, Make<TTitlePage>},
      {kExtensionPage, "extensions", Make<TBrowserExtensionsPage>},
      {kHelperObjectPage, "bho", Make<THelperObjectsPage>},
      {kCookiePage, nullptr, Make<TTitlePage>},
      {kSnifferPage, "sniffer", Make<TNetSnifferPage>},
      {kHomePage, "home", Make<THomePage>},
      {kScanResultsPage, "results", Make<TScanResultsPage>},
      {kSoftwarePage, "software", Make<TInstalledSoftwarePage>},
      {kHijackPage, nullptr, Make<TTitlePage>},
      {kShellExtensionPage, "shellext", Make<TShellExtensionsPage>},
      {kBrowserSettingsPage, nullptr, Make<TTitlePage>},
      {kOptionsPage, "ignore", Make<TOptionsPage>},
      {kScanPage, nullptr, Make<TScanDriverPage>},
      {kQuarantinePage, "quarantine", Make<TQuarantineManagerPage>},
      {kImmunizerPage, "immunizer", Make<TImmunizerPage>},
  };
  return table;
}

const TPageEntry* FindPageList(std::string_view listName) {
  for (const TPageEntry& entry : PageTable())
    if (entry.listName && listName == entry.listName) return &entry;
  return nullptr;
}

}  // namespace tw
