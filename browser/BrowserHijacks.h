#pragma once
// The hijack scan's rows of today's browsers: pages and search engines a
// policy sets (TBrowserStartPages), and extensions a policy forces or
// another program installed (TBrowserAddOns' analysis). Each kind has a
// hijack code of its own, and each row is repaired by the action of the
// page that lists it: the policy value removed, the extension removed and
// kept out.
#include <string>
#include <vector>

#include "browser/BrowserAddOns.h"
#include "browser/BrowserStartPages.h"
#include "pagekit/AppContext.h"
#include "pagekit/HijackList.h"

namespace tw {

inline constexpr char kPolicyPageHijack[] = "Browser Policy Page";
inline constexpr char kForcedAddOnHijack[] = "Browser Forced Add-on";
inline constexpr char kProgramAddOnHijack[] = "Browser Add-on By Program";

class TBrowserHijacks {
 public:
  explicit TBrowserHijacks(TAppContext& context) : start_(context), addOns_(context) {}

  // Reads every browser again and appends its rows; a row's Index is its
  // place among the rows this call found.
  void AddRows(THijackList& list);
  // Whether the row is one of these, from the last AddRows.
  bool Repairs(const THijackRow& row) const;
  // The row's repair (asking first), on the browser as it is now; true when
  // it was done, or the row's hijack is gone already.
  bool Repair(const THijackRow& row);

 private:
  TBrowserStartPages start_;
  TBrowserAddOns addOns_;
  // What AddRows found, which the pages' lists may no longer hold in the
  // same places once one row was repaired.
  std::vector<TStartPageRow> policyPages_;
  std::vector<TBrowserAddOnRow> addOnRows_;
};

}  // namespace tw
