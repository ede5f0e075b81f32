#pragma once
// The hijack list: what the hijack scan reports. The system tools, the
// service manager and the browser pages append their suspicious rows as they
// fill; only the hijack scan clears it (and takes out a row it repaired). Portable, so the pages that feed it
// can be built and tested before the hijack page itself.
#include <cstddef>
#include <string>
#include <vector>

namespace tw {

struct THijackRow {
  std::string Description;  // what kind of hijack ("System Service", "Browser Helper Object"...)
  std::string ItemName;     // the entry itself
  int Index = 0;            // the feeding page's own row index, for its click handler
  int Image = -1;           // image index in the shared image list
  std::string ClassId;      // the entry's class identifier, for the kinds that have one
};

class THijackList {
 public:
  void Append(std::string description, std::string itemName, int index, int image, std::string classId = {});
  void Clear() { rows_.clear(); }
  // A row whose hijack was repaired where the list shows it.
  void Remove(size_t row) {
    if (row < rows_.size()) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  }
  const std::vector<THijackRow>& Rows() const { return rows_; }

 private:
  std::vector<THijackRow> rows_;
};

}  // namespace tw
