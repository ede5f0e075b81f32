#include "signatures/SignatureTables.h"

#include "common/Text.h"
#include "signatures/ZLIBArchive.h"

namespace tw {

void LoadSignatureTable(TZLBArchive& archive, const std::string& member, SignatureTable& table) {
  std::string buffer;
  archive.ExtractToStream(member, buffer);
  table = SplitLines(buffer);
}

const char* CategoryText(char category) {
  switch (category) {
    case '@': return "(System Process) ";
    case '$': return "(Virus/Trojan/Worm) ";
    case '#': return "(Spyware/Adware) ";
    case '%': return "(General Software) ";
    default: return nullptr;
  }
}

std::string ClassifyName(std::string_view name, const SignatureTable& table) {
  const std::string_view fileName = SignatureFileName(name);
  std::string_view match;
  bool matched = false;
  // An empty text occurs in nothing: a name ending in "\" or ":" never matches.
  if (fileName.empty()) return "(Unknown)";
  for (const std::string& line : table) {
    const std::string_view key = SignatureKey(line);
    if (key.empty() || name.find(key) == std::string_view::npos) continue;
    if (key.find(fileName) == std::string_view::npos) continue;
    match = SignatureValue(line);
    matched = true;
  }
  if (!matched || match.empty()) return "(Unknown)";
  if (const char* category = CategoryText(match.front())) return category + std::string(match.substr(1));
  return std::string(match);
}

bool IsVirusVerdict(std::string_view analysis) { return analysis.size() > 1 && analysis[1] == 'V'; }

bool IsSpywareVerdict(std::string_view analysis) {
  return analysis.size() >= 4 && analysis.substr(1, 3) == "Spy";
}

}  // namespace tw
