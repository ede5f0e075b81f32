#include "app/PageTable_win.h"

#include <array>
#include <tuple>
#include <type_traits>

#include "app/HomePage_win.h"
#include "app/OptionsPage_win.h"
#include "browser/BrowserAddOnsPage_win.h"
#include "browser/BrowserStartPagesPage_win.h"
#include "browser/BrowserExtensionsPage_win.h"
#include "browser/BrowserSettingsPage_win.h"
#include "browser/CookieManagerPage_win.h"
#include "browser/HelperObjectsPage_win.h"
#include "browser/HijackScanPage_win.h"
#include "immunizer/ImmunizerPage_win.h"
#include "proctools/ActivePortsPage_win.h"
#include "proctools/NetSnifferPage_win.h"
#include "proctools/ProcessManagerPage_win.h"
#include "proctools/ServiceManagerPage_win.h"
#include "scanner/QuarantineManagerPage_win.h"
#include "scanner/ScanDriverPage_win.h"
#include "scanner/ScanResultsPage_win.h"
#include "systools/FileAssociationsPage_win.h"
#include "systools/InstalledSoftwarePage_win.h"
#include "systools/ScheduledTasksPage_win.h"
#include "systools/ShellExtensionsPage_win.h"
#include "systools/StartupManagerPage_win.h"

namespace tw {

namespace {
template <class Page>
std::unique_ptr<TPage> Make(TAppContext& context, TWinFrame& frame, int index) {
  return std::make_unique<Page>(context, frame, index);
}
}  // namespace

std::span<const TPageEntry> PageTable() {
  static const auto table = std::apply(
      [](const auto&... line) {
        return std::array{
            TPageEntry{line.index, line.listName, Make<typename std::remove_cvref_t<decltype(line)>::View>}...};
      },
      kPageLines);
  return table;
}

const TPageEntry* FindPageList(std::string_view listName) {
  for (const TPageEntry& entry : PageTable())
    if (entry.listName && listName == entry.listName) return &entry;
  return nullptr;
}

}  // namespace tw
