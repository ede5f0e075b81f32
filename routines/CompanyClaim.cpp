#include "routines/CompanyClaim.h"

#include <algorithm>
#include <vector>

#include "common/Text.h"
#include "routines/CommandPath.h"

namespace tw {
namespace {

// The words of a name, lower case; dots, commas and other punctuation split
// words as blanks do ("Inc." and "Inc" are one word).
std::vector<std::string> Words(std::string_view name) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : AsciiLower(name)) {
    const bool part = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '&' ||
                      static_cast<unsigned char>(c) >= 0x80;
    if (part) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool IsLegalForm(const std::string& word) {
  static const char* const kForms[] = {"corporation", "corp", "incorporated", "inc", "limited", "ltd", "llc",
                                       "llp", "plc", "gmbh", "ag", "sa", "sarl", "bv", "nv", "ab", "oy",
                                       "co", "company", "kg", "srl", "spa", "pty", "kk"};
  return std::any_of(std::begin(kForms), std::end(kForms), [&word](const char* form) { return word == form; });
}

// The company's name without the legal forms at its end ("Foo Co., Ltd.").
std::vector<std::string> CoreWords(std::string_view company) {
  std::vector<std::string> words = Words(company);
  while (!words.empty() && IsLegalForm(words.back())) words.pop_back();
  return words;
}

}  // namespace

bool SignerIsCompany(std::string_view signer, std::string_view company) {
  const std::vector<std::string> core = CoreWords(company);
  if (core.empty()) return false;
  const std::vector<std::string> words = Words(signer);
  return std::search(words.begin(), words.end(), core.begin(), core.end()) != words.end();
}

std::string UnsignedClaim(std::string_view company, const TSignature& signature) {
  const std::string claimed = TrimAtOrBelow(company, ' ');
  if (CoreWords(claimed).empty() || signature.state == SignatureState::Missing) return {};
  if (signature.state == SignatureState::Signed && SignerIsCompany(signature.signer, claimed)) return {};
  return "Claims " + claimed + ", not signed by it";
}

}  // namespace tw
