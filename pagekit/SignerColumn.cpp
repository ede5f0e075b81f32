#include "pagekit/SignerColumn.h"

#include <set>

#include "common/PathKey.h"
#include "routines/CompanyClaim.h"
#include "routines/VersionInfo.h"

namespace tw {
namespace {
constexpr int kCompanyNameItem = 1;
}  // namespace

std::optional<TSignature> TSignerColumn::Seen(const std::string& file) const {
  const std::string key = PathKey(file);
  auto found = seen_.find(key);
  if (found == seen_.end()) found = seen_.emplace(key, cache_.Known(file)).first;
  return found->second;
}

std::string TSignerColumn::Cell(const std::string& file) const {
  if (file.empty()) return {};
  const std::optional<TSignature> known = Seen(file);
  return known ? SignerText(*known) : kSignerChecking;
}

std::vector<std::string> TSignerColumn::Unknown(const std::vector<std::string>& files) const {
  std::vector<std::string> unknown;
  std::set<std::string> seen;
  for (const std::string& file : files)
    if (!file.empty() && seen.insert(PathKey(file)).second && !cache_.Known(file)) unknown.push_back(file);
  return unknown;
}

std::vector<std::string> TSignerColumn::Distinct(const std::vector<std::string>& files) {
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  for (const std::string& file : files)
    if (!file.empty() && seen.insert(PathKey(file)).second) distinct.push_back(file);
  return distinct;
}

void TSignerColumn::VerifyAll(const std::vector<std::string>& files) {
  for (const std::string& file : Unknown(files)) cache_.Verify(file);
  Forget();
}

TSignerColumn::SortKey TSignerColumn::SortKeyOf(const std::string& file) const {
  if (file.empty()) return {kNoFileGroup, {}};
  const std::optional<TSignature> known = Seen(file);
  if (!known) return {kPendingGroup, {}};
  switch (known->state) {
    case SignatureState::Signed: return {kSignedGroup, known->signer};
    case SignatureState::Invalid: return {kInvalidGroup, {}};
    case SignatureState::NotSigned: return {kNotSignedGroup, {}};
    default: return {kMissingGroup, {}};
  }
}

bool TSignerColumn::Hides(const std::string& file) const {
  if (!Hiding() || file.empty()) return false;
  const std::optional<TSignature> known = Seen(file);
  return known && SignedByMicrosoft(*known);
}

std::string TSignerColumn::Claim(const std::string& file) const {
  if (file.empty()) return {};
  const std::optional<TSignature> known = Seen(file);
  if (!known || known->state == SignatureState::Missing) return {};
  const std::string key = PathKey(file);
  auto found = companies_.find(key);
  if (found == companies_.end())
    found = companies_.emplace(key, GetVersionInfoItem(shell_, file, kCompanyNameItem)).first;
  return UnsignedClaim(found->second, *known);
}

std::string WithClaim(const std::string& analysis, const std::string& claim) {
  if (claim.empty()) return analysis;
  if (analysis.empty()) return claim;
  return analysis + "; " + claim;
}

}  // namespace tw
