#pragma once
// A page's rows as text: what the window shows, what tests read and what the
// console program prints (CSV or JSON). Columns are named as on the page.
#include <string>
#include <vector>

namespace tw {

struct TPageText {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
};

// Rows of name/value pairs, for pages that show fields rather than a list.
TPageText FieldsText(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace tw
