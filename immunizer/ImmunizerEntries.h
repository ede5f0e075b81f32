#pragma once
// The four block lists of the immunizer page and the table lines they come
// from: class ids of spyware controls (Hijack.db, "{CLSID}=name"), harmful
// sites (Site.db, "domain=company") and tracking-cookie hosts (Cookie.db, one
// host per line, for both cookie categories).
#include <string>
#include <string_view>
#include <vector>

#include "signatures/SignatureSet.h"

namespace tw {

enum class ImmunizerCategory { Spyware, Website, Cookie, Firefox };
inline constexpr int kImmunizerCategoryCount = 4;
inline constexpr ImmunizerCategory kImmunizerCategories[] = {
    ImmunizerCategory::Spyware, ImmunizerCategory::Website, ImmunizerCategory::Cookie, ImmunizerCategory::Firefox};

// The link's text: "Spyware Immunizer", ... "FireFox Protecter".
const char* CategoryName(ImmunizerCategory category);

// One line of a block list: the key the system stores the decision under
// (class id, domain, host) and the text shown after the status.
struct TImmunizerEntry {
  std::string Key;
  std::string Name;
};

// Whether a key may be acted on. An empty key would name the parent key
// itself (the whole zone map, the compatibility key), a "\" would reach
// into another key, and a control character would cut the name or break a
// line of the permission file: such lines are never used.
bool UsableImmunizerKey(std::string_view key);

// The category's lines from its table, in table order, unusable keys left
// out and each key (letter case ignored, as the registry and host names
// ignore it) taken once, at its first line.
std::vector<TImmunizerEntry> ImmunizerEntries(ImmunizerCategory category, const SignatureSet& tables);

}  // namespace tw
