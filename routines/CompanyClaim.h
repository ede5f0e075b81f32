#pragma once
// Whether a file's version resource tells the truth about its maker: any file
// may write "Microsoft Corporation" there, only the maker can sign it.
#include <string>
#include <string_view>

#include "platform/CodeSignatures.h"

namespace tw {

// The signer is the company: the company's name, without its legal form
// ("Corporation", "Inc.", "Ltd"...), stands as whole words in the signer's
// name, letter case and punctuation aside ("Microsoft Corporation" signs as
// "Microsoft Windows" too).
bool SignerIsCompany(std::string_view signer, std::string_view company);

// "Claims <company>, not signed by it" for a file whose version resource
// names `company` while its signature is missing, invalid or another's; ""
// where the file names no company, is signed by it, or is not there.
std::string UnsignedClaim(std::string_view company, const TSignature& signature);

}  // namespace tw
