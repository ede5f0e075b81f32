// Common.ini is the user's file and anyone's to edit: whatever it holds, the
// options load within their allowed values and read back unchanged once
// written, the ignore list keeps every path it was given, and the quarantine
// register reads back as written with every stored name inside the
// quarantine folder. The input is a path to ignore, a line break, then the
// file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Text.h"
#include "pagekit/IgnoreList.h"
#include "pagekit/Options.h"
#include "pagekit/Quarantine.h"
#include "platform/memory/MemoryPlatform.h"

namespace {

constexpr char kIni[] = "C:\\Tidewall\\Common.ini";
constexpr char kCopy[] = "C:\\Tidewall\\Copy.ini";

bool SameControls(const tw::OptionControls& a, const tw::OptionControls& b) {
  for (const tw::PreferenceInfo& info : tw::Preferences())
    if (a.Checked(info.preference) != b.Checked(info.preference)) return false;
  return a.StartupActionEnabled() == b.StartupActionEnabled();
}

void CheckOptions(tw::MemoryPlatform& p, tw::IniFile& ini) {
  tw::OptionControls loaded;
  int mode = tw::kRemoveToQuarantine;
  tw::LoadSettings(ini, loaded, mode);
  if (mode != tw::kRemoveToQuarantine && mode != tw::kRemoveDelete) std::abort();
  // A radio pair never holds two choices.
  if (loaded.Checked(tw::Preference::MoveToQua) && loaded.Checked(tw::Preference::MoveToDel)) std::abort();
  if (loaded.Checked(tw::Preference::Run_QuickScan) && loaded.Checked(tw::Preference::Run_NoAction)) std::abort();
  int applied = mode;
  tw::ApplySettings(ini, p.registry, "C:\\Tidewall\\Tidewall.exe", loaded, applied);
  if (applied != mode) std::abort();
  tw::OptionControls again;
  int modeAgain = tw::kRemoveToQuarantine;
  tw::LoadSettings(ini, again, modeAgain);
  if (!SameControls(loaded, again) || modeAgain != mode) std::abort();
}

void CheckIgnoreList(tw::IniFile& ini, const std::string& path) {
  // The scan results add a path as a key, once the list can keep it (and
  // tell the user when it cannot).
  bool written = tw::IsIgnoreListKey(path);
  if (written) {
    try {
      ini.WriteString(tw::kIgnoreSection, path, "");
    } catch (const tw::ProfileError&) {
      written = false;  // refused, and told
    }
  }
  tw::TIgnoreList list;
  list.LoadIgnoreList(ini, tw::SignatureTable{});
  if (written && !list.IsIgnored(path)) std::abort();
  for (const tw::TIgnoreRow& row : list.Rows())
    if (!list.IsIgnored(row.Path)) std::abort();
}

void CheckRegister(tw::MemoryPlatform& p, tw::IniFile& ini) {
  tw::TQuarantine quarantine{p.files, ini, "C:\\Tidewall\\"};
  const std::vector<tw::TQuarantineEntry> entries = quarantine.ReadRegister();
  const std::string inside = tw::AsciiLower(quarantine.Folder() + "\\");
  for (const tw::TQuarantineEntry& entry : entries) {
    // What restore and delete would reach is inside the folder, or refused.
    const std::string stored = quarantine.PathOf(entry.StoredName);
    if (tw::IsPlainFilePath(stored) && entry.StoredName.find('\\') == std::string::npos &&
        !tw::AsciiLower(stored).starts_with(inside))
      std::abort();
  }
  // Written to another file line by line, the register reads back the same.
  tw::IniFile copy{p.profiles, kCopy};
  for (const tw::TQuarantineEntry& entry : entries) {
    try {
      copy.WriteString(tw::kQuarantineSection, entry.StoredName, entry.OriginalPath);
    } catch (const tw::ProfileError&) {
      return;  // a line the writer refuses cannot come from the program
    }
  }
  // Keys compare without letter case: a second line of a key writes the first.
  std::vector<std::string> keys;
  for (const tw::TQuarantineEntry& entry : entries) {
    bool seen = false;
    for (const std::string& key : keys) seen = seen || tw::AsciiEqualsNoCase(key, entry.StoredName);
    if (!seen) keys.push_back(entry.StoredName);
  }
  tw::TQuarantine reread{p.files, copy, "C:\\Tidewall\\"};
  const std::vector<tw::TQuarantineEntry> back = reread.ReadRegister();
  if (back.size() != keys.size()) std::abort();
  for (size_t i = 0; i < back.size(); ++i)
    if (!tw::AsciiEqualsNoCase(back[i].StoredName, keys[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  if (split == std::string::npos) return 0;
  const std::string ignored = input.substr(0, split);
  if (ignored.find('\0') != std::string::npos) return 0;

  tw::MemoryPlatform p;
  p.files.PutFile(kIni, input.substr(split + 1));
  tw::IniFile ini{p.profiles, kIni};
  CheckRegister(p, ini);
  CheckOptions(p, ini);
  CheckIgnoreList(ini, ignored);
  return 0;
}
