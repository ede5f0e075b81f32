#include "pagekit/PageText.h"

#include "pagekit/ListRows.h"

namespace tw {

TPageText FieldsText(const std::vector<std::pair<std::string, std::string>>& fields) {
  TPageText text;
  text.Columns = {"Field", "Value"};
  for (const auto& [name, value] : fields) text.Rows.push_back({name, value});
  return text;
}

TPageText RowsText(const TListRows& rows, std::vector<std::string> columns) {
  TPageText text;
  text.Columns = std::move(columns);
  for (size_t row = 0; row < rows.RowCount(); ++row) {
    std::vector<std::string> cells;
    for (size_t column = 0; column < text.Columns.size(); ++column)
      cells.push_back(rows.Cell(row, static_cast<int>(column)));
    text.Rows.push_back(std::move(cells));
  }
  return text;
}

}  // namespace tw
