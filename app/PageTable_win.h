#pragma once
// The page table: every page of the main window, in page-index order, with
// the console program's name for its list and the function that makes it.
// Adding a page = its logic, its view, its line here, its tests.
#include <memory>
#include <span>
#include <string_view>

#include "pagekit/Page_win.h"

namespace tw {

struct TPageEntry {
  int index;
  // `TidewallCmd list NAME`; nullptr when the page has no list of its own.
  const char* listName;
  std::unique_ptr<TPage> (*make)(TAppContext& context, TWinFrame& frame, int index);
};

std::span<const TPageEntry> PageTable();
// The entry whose list has that name; nullptr when none has.
const TPageEntry* FindPageList(std::string_view listName);

}  // namespace tw
