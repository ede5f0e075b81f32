#include "app/PageTable.h"

#include <algorithm>

namespace tw {

std::span<const NavigationLine> NavigationLines() {
  static const std::vector<NavigationLine> lines = [] {
    std::vector<NavigationLine> all;
    for (const PageLineData& page : kPages)
      if (page.item.caption) all.push_back(page.item);
    all.insert(all.end(), std::begin(kNavigationActions), std::end(kNavigationActions));
    std::ranges::sort(all, {}, &NavigationLine::command);
    return all;
  }();
  return lines;
}

const NavigationLine* FindNavigation(int command) {
  for (const NavigationLine& line : NavigationLines())
    if (line.command == command) return &line;
  return nullptr;
}

int NavigationCommand(std::string_view handler) {
  for (const NavigationLine& line : NavigationLines())
    if (handler == line.handler) return line.command;
  return 0;
}

std::vector<NavigationGroup> NavigationGroups(const std::string& lookupSite) {
  std::vector<NavigationGroup> groups;
  for (const NavigationGroupLine& group : kNavigationGroups) groups.push_back({group.caption, group.canClose, {}});
  for (const NavigationLine& line : NavigationLines()) {
    std::string hint = line.hint;
    if (const size_t mark = hint.find(kLookupSiteMark); mark != std::string::npos)
      hint.replace(mark, kLookupSiteMark.size(), lookupSite);
    groups.at(line.group).items.push_back({line.caption, std::move(hint), line.imageIndex, line.command, line.handler});
  }
  return groups;
}

}  // namespace tw
