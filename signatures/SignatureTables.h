#pragma once
// The seven signature tables shipped in "Ref.dbd" and the one shared look-up,
// ClassifyName. Tables are ordered lists of lines, loaded once at start-up and
// only read afterwards, so any thread may read them.
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class TZLBArchive;

using SignatureTable = std::vector<std::string>;

// Extracts `member` and replaces the table's lines with its text. The
// archive's exceptions pass to the caller.
void LoadSignatureTable(TZLBArchive& archive, const std::string& member, SignatureTable& table);

// The analysis text of a name: the value of the last matching line with its
// category character spelled out, or "(Unknown)". Never fails.
std::string ClassifyName(std::string_view name, const SignatureTable& table);

// How ClassifyName cuts a table line and a name; the index that answers it
// faster (ClassifyIndex.h) must cut them alike.
// Key: the text before the first "=" (empty when there is none).
inline std::string_view SignatureKey(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view{} : line.substr(0, eq);
}
// Value: the text after the last "=" (the whole line when there is none).
inline std::string_view SignatureValue(std::string_view line) {
  const size_t eq = line.rfind('=');
  return eq == std::string_view::npos ? line : line.substr(eq + 1);
}
// The file-name part: the text after the last "\" or ":" (the whole name
// when it has neither).
inline std::string_view SignatureFileName(std::string_view name) {
  const size_t cut = name.find_last_of("\\:");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The category text for a category character, or nullptr for any other.
const char* CategoryText(char category);

// Verdicts read from an analysis text, as the scanners read them.
bool IsVirusVerdict(std::string_view analysis);    // "(Virus/Trojan/Worm) ..."
bool IsSpywareVerdict(std::string_view analysis);  // "(Spyware/Adware) ..."

}  // namespace tw
