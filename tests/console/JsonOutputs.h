#pragma once
// Keeps each JSON document a test got from TidewallCmd for the schema check
// that runs once the test programs have run (tests/console/validate_json.py,
// docs/schema/): a file each, in the folder TIDEWALL_JSON_OUTPUTS names
// (set by CTest; nothing is kept without it).
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tw::test {

inline void KeepJsonOutput(const std::string& document) {
  const char* folder = std::getenv("TIDEWALL_JSON_OUTPUTS");
  if (!folder || !*folder || document.empty()) return;
  static std::atomic<int> counter{0};
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ofstream(std::filesystem::path(folder) / (std::to_string(++counter) + ".json"), std::ios::binary) << document;
}

}  // namespace tw::test
