#pragma once
// The one column sort rule of the report lists (the results list and the
// lists of the startup, software, process, module, service, helper-object,
// extension and cookie pages). A click on a column header sorts by that
// column, ascending on the first click and descending on the next click of
// the same column index; the state is shared by all lists, so a click on the
// same column index of another list goes on with the alternation.
//
// Text compares without regard to case and in the order of the user's locale
// (on Windows: CompareStringA with the ignore-case flag); numbers held as
// text compare as text ("10" before "9").
#include <algorithm>
#include <string_view>
#include <vector>

namespace tw {

// A locale-aware, case-insensitive comparison of two texts: < 0, 0 or > 0.
class TextCollation {
 public:
  virtual ~TextCollation() = default;
  virtual int CompareNoCase(std::string_view a, std::string_view b) const = 0;
};

// The portable comparison: ASCII letters fold to one case, then bytes compare
// as unsigned values; equal texts compare as 0.
class PortableCollation final : public TextCollation {
 public:
  int CompareNoCase(std::string_view a, std::string_view b) const override;
};

// The system's comparison for the user's locale on Windows; the portable one
// elsewhere.
const TextCollation& SystemCollation();

inline constexpr int kNoSortColumn = -1;

// SortColumn / SortDescending, one pair for the whole main window.
struct TListSortState {
  int SortColumn = kNoSortColumn;  // the column a list was last sorted by
  bool SortDescending = false;     // the next sort by that column is descending
};

// One sort to run: key -1 is the row caption, key k >= 0 the k-th sub-item.
struct TListSortOrder {
  int Key = -1;
  bool Descending = false;
};

// The column-click half of the rule for a click on column `column` (0 = the
// caption column): the sort to run now; the state moves on to the next click.
TListSortOrder ListColumnClick(TListSortState& state, int column);

// Keys past the third sub-item (the fifth column and later) compare as equal.
inline constexpr int kHighestSortKey = 2;

// The compare half of the rule for two rows' texts under the order's key.
// `textOf(row, key)` gives the caption for key -1 and the sub-item otherwise;
// it is not asked for keys the rule treats as equal.
template <class Row, class TextOf>
int ListCompare(const TextCollation& collation, const TListSortOrder& order, const Row& a, const Row& b,
                TextOf&& textOf) {
  if (order.Key > kHighestSortKey) return 0;
  const int result = collation.CompareNoCase(textOf(a, order.Key), textOf(b, order.Key));
  const int sign = order.Descending ? -1 : 1;
  return result < 0 ? -sign : (result > 0 ? sign : 0);
}

// The rows' indexes in sorted order; rows that compare as equal keep their order.
template <class Row, class TextOf>
std::vector<size_t> SortedOrder(const std::vector<Row>& rows, const TextCollation& collation,
                                const TListSortOrder& order, TextOf&& textOf) {
  std::vector<size_t> indexes(rows.size());
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i] = i;
  std::stable_sort(indexes.begin(), indexes.end(), [&](size_t a, size_t b) {
    return ListCompare(collation, order, rows[a], rows[b], textOf) < 0;
  });
  return indexes;
}

// Puts the rows in the order of `indexes` (each row's index once) and keeps
// the highlighted row (an index, -1 for none) on the same row.
template <class Row>
void ReorderRows(std::vector<Row>& rows, int& selected, const std::vector<size_t>& indexes) {
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  int newSelected = -1;
  for (size_t i = 0; i < indexes.size(); ++i) {
    if (static_cast<int>(indexes[i]) == selected) newSelected = static_cast<int>(i);
    sorted.push_back(std::move(rows[indexes[i]]));
  }
  rows = std::move(sorted);
  selected = newSelected;
}

// Sorts a model's rows by the rule and keeps the highlighted row on the same row.
template <class Row, class TextOf>
void SortListRows(std::vector<Row>& rows, int& selected, const TextCollation& collation, const TListSortOrder& order,
                  TextOf&& textOf) {
  ReorderRows(rows, selected, SortedOrder(rows, collation, order, textOf));
}

}  // namespace tw
