#include "console/ConsolePages_win.h"

#include "app/PageTable_win.h"

namespace tw {

bool TConsoleFrame::RunPageAction(int index, PageAction action) {
  if (action != PageAction::Refresh) return false;
  for (const TPageEntry& entry : PageTable()) {
    if (entry.index != index) continue;
    const std::unique_ptr<TPage> page = entry.make(context_, *this, index);
    if (!page->RunAction(action)) page->Refresh();
    return true;
  }
  return false;
}

std::vector<std::string> TTablePageLister::ListNames() const {
  std::vector<std::string> names;
  for (const TPageEntry& entry : PageTable())
    if (entry.listName) names.push_back(entry.listName);
  return names;
}

std::optional<TPageText> TTablePageLister::ListPage(const std::string& name) {
  const TPageEntry* entry = FindPageList(name);
  if (!entry) return std::nullopt;
  const std::unique_ptr<TPage> page = entry->make(context_, frame_, entry->index);
  page->Refresh();
  return page->Text();
}

}  // namespace tw
