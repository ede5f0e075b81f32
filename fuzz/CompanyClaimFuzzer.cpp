// The company a version resource names and the signer a certificate names
// are both their authors' to write. The input is cut at the first "\n" into
// the company and the signer; whatever they hold, the rule must agree with
// itself: a signer that is the company leaves no claim, a claim names the
// company as given (its blanks at the ends aside), and a file that is not
// there or whose signature is not verified never passes for signed by it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "routines/CommandPath.h"
#include "routines/CompanyClaim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view company = input.substr(0, newline);
  const std::string signer(newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1));

  const tw::TSignature signedBy{tw::SignatureState::Signed, signer, {}};
  const std::string claim = tw::UnsignedClaim(company, signedBy);
  if (!claim.empty() && tw::SignerIsCompany(signer, company)) std::abort();
  if (!claim.empty()) {
    const std::string expected = "Claims " + tw::TrimAtOrBelow(company, ' ') + ", not signed by it";
    if (claim != expected) std::abort();
    // Not signed, or not verified, is never better than signed by another.
    for (const auto state : {tw::SignatureState::NotSigned, tw::SignatureState::Invalid})
      if (tw::UnsignedClaim(company, {state, signer, {}}) != claim) std::abort();
  }
  if (!tw::UnsignedClaim(company, {tw::SignatureState::Missing, {}, {}}).empty()) std::abort();
  // The company's own name always signs for it.
  if (!claim.empty() && tw::UnsignedClaim(company, {tw::SignatureState::Signed, std::string(company), {}}) != "")
    std::abort();
  return 0;
}
