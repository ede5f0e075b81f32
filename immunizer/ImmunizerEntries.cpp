/*
 * Picks the table for a category and turns its lines into entries in one pass, dropping a line
 * whose key is unusable or already seen; CategoryName gives the matching link text.
 */
#include "immunizer/ImmunizerEntries.h"

#include <unordered_set>

#include "common/Text.h"

namespace tw {

const char* CategoryName(ImmunizerCategory category) {
  switch (category) {
    case ImmunizerCategory::Spyware: return "Spyware Immunizer";
    case ImmunizerCategory::Website: return "Website Immunizer";
    case ImmunizerCategory::Cookie: return "Cookie Immunizer";
    case ImmunizerCategory::Firefox: return "FireFox Protecter";
  }
  return "";
}

bool UsableImmunizerKey(std::string_view key) {
  if (key.empty()) return false;
  // The cast matters where char is signed: a byte of 0x80 or more would otherwise be negative and
  // be taken for a control character.
  for (const char ch : key)
    if (ch == '\\' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  return true;
}

std::vector<TImmunizerEntry> ImmunizerEntries(ImmunizerCategory category, const SignatureSet& tables) {
  const SignatureTable& table = category == ImmunizerCategory::Spyware   ? tables.HijackDb
                                : category == ImmunizerCategory::Website ? tables.SiteDb
                                                                         : tables.CookieDb;
  std::vector<TImmunizerEntry> entries;
  std::unordered_set<std::string> seen;
  for (const std::string& line : table) {
    TImmunizerEntry entry;
    switch (category) {
      case ImmunizerCategory::Spyware:
        entry = {KeyOf(line), ValueOf(line)};
        break;
      case ImmunizerCategory::Website:
        entry.Key = KeyOf(line);
        entry.Name = entry.Key;
        break;
      default:
        entry = {line, line};
        break;
    }
    if (!UsableImmunizerKey(entry.Key)) continue;
    // Only the comparison is in lower case; the entry keeps its own spelling. After "Ads.example",
    // a later "ads.example" is skipped.
    if (!seen.insert(AsciiLower(entry.Key)).second) continue;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tw
