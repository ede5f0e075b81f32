// A version resource's company against the verified signer: what the
// analysis column marks as a claim the signature does not back.
#include "routines/CompanyClaim.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TSignature Signed(const char* signer) { return {SignatureState::Signed, signer, {}}; }

TEST(UnsignedClaim, MarksACompanyTheSignatureDoesNotBack) {
  const TSignature notSigned{SignatureState::NotSigned, {}, {}};
  const TSignature invalid{SignatureState::Invalid, "Microsoft Corporation", "changed after signing"};
  const TSignature missing{SignatureState::Missing, {}, {}};
  const struct {
    const char* company;
    TSignature signature;
    bool marked;
  } cases[] = {
      {"Microsoft Corporation", Signed("Microsoft Corporation"), false},
      {"Microsoft Corporation", Signed("Microsoft Windows"), false},
      {"microsoft corp.", Signed("Microsoft Windows Publisher"), false},
      {"Google Inc.", Signed("Google LLC"), false},
      {"Foo Software Co., Ltd.", Signed("FOO SOFTWARE CO.,LTD."), false},
      {"  Mozilla Corporation ", Signed("Mozilla Corporation"), false},
      // Unsigned, tampered, or signed by someone else.
      {"Microsoft Corporation", notSigned, true},
      {"Microsoft Corporation", invalid, true},
      {"Microsoft Corporation", Signed("Evil Labs Ltd"), true},
      // Whole words only: one name inside another is another company.
      {"Microsoft", Signed("Microsoftware Ltd"), true},
      {"Soft Inc", Signed("Microsoft Corporation"), true},
      // The legal form alone is no part of the claim.
      {"Acme Corporation", Signed("Acme Inc."), false},
      {"Acme Corporation", Signed("Corporation of Nobody"), true},
      // Nothing claimed, or nothing there to claim it.
      {"", notSigned, false},
      {"   ", notSigned, false},
      {"Inc.", notSigned, false},
      {"Microsoft Corporation", missing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.company) + " / " + c.signature.signer);
    const std::string claim = UnsignedClaim(c.company, c.signature);
    EXPECT_EQ(claim, c.marked ? "Claims " + std::string(c.company) + ", not signed by it" : "");
  }
}

}  // namespace
}  // namespace tw
