#pragma once
// The page table's lines (app/PageTable.h) with the function that makes each
// line's view, in page-index order.
#include <memory>
#include <span>
#include <string_view>

#include "app/PageTable.h"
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
