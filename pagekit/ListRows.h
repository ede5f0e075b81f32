#pragma once
// The rows a list page shows, as its logic holds them: the list view asks
// for each cell when it draws it, so a list of any length fills at once.
#include <cstddef>
#include <string>

#include "pagekit/PageText.h"

namespace tw {

class TSignerColumn;

class TListRows {
 public:
  virtual ~TListRows() = default;
  virtual size_t RowCount() const = 0;
  virtual std::string Cell(size_t row, int column) const = 0;
  // Index into the shared image list; -1 for none.
  virtual int Image(size_t) const { return -1; }
  // The image beside a later column's text, for pages whose layout asks for
  // them (subItemImages); -1 for none.
  virtual int SubItemImage(size_t, int) const { return -1; }
  virtual bool Checked(size_t) const { return false; }
  virtual void SetChecked(size_t, bool) {}
  // Pages with a "Signer" column: the program file a row names ("" for
  // none); and the verdicts known now reach the logic, which takes out the
  // rows the column's option hides and judges again what rests on a
  // signature (true when rows went).
  virtual std::string SignerFile(size_t) const { return {}; }
  virtual bool TakeVerdicts(const TSignerColumn&) { return false; }
};

// The rows under the given column captions, as text.
TPageText RowsText(const TListRows& rows, std::vector<std::string> columns);

}  // namespace tw
