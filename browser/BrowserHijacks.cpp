#include "browser/BrowserHijacks.h"

namespace tw {
namespace {

constexpr int kStartHijackImage = 31;
constexpr int kAddOnHijackImage = 37;

bool Valid(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

}  // namespace

void TBrowserHijacks::AddRows(THijackList& list) {
  policyPages_.clear();
  addOnRows_.clear();
  start_.ListSettings();
  for (const TStartPageRow& row : start_.SettingList) {
    if (row.From != StartSource::Policy) continue;
    list.Append(kPolicyPageHijack, row.Browser + ": " + row.Setting + " " + row.Value,
                static_cast<int>(policyPages_.size()), kStartHijackImage);
    policyPages_.push_back(row);
  }
  addOns_.ListAddOns();
  for (const TBrowserAddOnRow& row : addOns_.AddOnList) {
    const char* code = row.Analysis.find(kPolicyForced) != std::string::npos       ? kForcedAddOnHijack
                       : row.Analysis.find(kByAnotherProgram) != std::string::npos ? kProgramAddOnHijack
                                                                                   : nullptr;
    if (!code) continue;
    list.Append(code, row.Browser + " (" + row.Profile + "): " + row.Name + " (" + row.Id + ")",
                static_cast<int>(addOnRows_.size()), kAddOnHijackImage);
    addOnRows_.push_back(row);
  }
}

bool TBrowserHijacks::Repairs(const THijackRow& row) const {
  if (row.Description == kPolicyPageHijack) return Valid(row.Index, policyPages_.size());
  if (row.Description == kForcedAddOnHijack || row.Description == kProgramAddOnHijack)
    return Valid(row.Index, addOnRows_.size());
  return false;
}

bool TBrowserHijacks::Repair(const THijackRow& row) {
  if (!Repairs(row)) return false;
  const size_t index = static_cast<size_t>(row.Index);
  if (row.Description == kPolicyPageHijack) {
    const TStartPageRow& found = policyPages_[index];
    start_.ListSettings();
    for (size_t i = 0; i < start_.SettingList.size(); ++i) {
      const TStartPageRow& now = start_.SettingList[i];
      if (now.From != StartSource::Policy || now.Kind != found.Kind || !(now.PolicyKey == found.PolicyKey) ||
          now.PolicyValues != found.PolicyValues || now.Value != found.Value)
        continue;
      start_.Selected = static_cast<int>(i);
      return start_.RepairSelected();
    }
    return true;
  }
  const TBrowserAddOnRow& found = addOnRows_[index];
  addOns_.ListAddOns();
  for (size_t i = 0; i < addOns_.AddOnList.size(); ++i) {
    const TBrowserAddOnRow& now = addOns_.AddOnList[i];
    if (now.Kind != found.Kind || now.ProfileFolder != found.ProfileFolder || now.Id != found.Id) continue;
    addOns_.Selected = static_cast<int>(i);
    return addOns_.RemoveSelected();
  }
  return true;
}

}  // namespace tw
