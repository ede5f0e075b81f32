// The registry stage: for every line of the hijack table, ten fixed places
// are tested for a key named after the line's class identifier; every one
// that exists is a "Critical Object" finding whose entry is the key's full
// path, so that removal can delete exactly that key.
//
// Keys are opened for reading only: a program not run as administrator may
// read machine-wide keys but not open them for changing, and must still find
// what lies there. The 64-bit build also tests the places that 64-bit Windows
// keeps apart for 32-bit programs, where 32-bit add-ons register; such a
// finding's entry ends in the view's suffix, which removal reads back.
#include "common/Text.h"
#include "scanner/ScanDriver.h"

namespace tw {
namespace {

struct Location {
  RegRoot root;
  const char* path;  // tested: path + key
  bool needsSubkey;
  const char* risk;
  const char* entry;  // the finding's entry: entry + key
  // 64-bit Windows (7 and later) keeps this place apart for 32-bit programs;
  // the others both views share, and testing them twice would list one key
  // twice.
  bool apartFor32Bit;
};

constexpr Location kLocations[] = {
    {RegRoot::ClassesRoot, "\\CLSID\\", false, "High", "HKEY_CLASSES_ROOT\\CLSID\\", true},
    {RegRoot::ClassesRoot, "\\TypeLib\\", true, "High", "HKEY_CLASSES_ROOT\\TypeLib\\", false},
    {RegRoot::ClassesRoot, "\\Interface\\", false, "High", "HKEY_CLASSES_ROOT\\Interface\\", true},
    {RegRoot::LocalMachine, "\\SOFTWARE\\Classes\\Interface\\", false, "High",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Interface\\", true},
    {RegRoot::LocalMachine, "\\SOFTWARE\\Classes\\CLSID\\", false, "High",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\", true},
    {RegRoot::LocalMachine, "\\SOFTWARE\\Classes\\TypeLib\\", true, "High",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\TypeLib\\", false},
    {RegRoot::CurrentUser, "\\Software\\", false, "Medium", "HKEY_CURRENT_USER\\Software\\", false},
    {RegRoot::LocalMachine, "\\Software\\", false, "Medium", "HKEY_LOCAL_MACHINE\\Software\\", true},
    {RegRoot::Users, "\\.default\\software\\", false, "Medium", "HKEY_USERS\\.default\\software\\", false},
    {RegRoot::LocalMachine, "\\Software\\Microsoft\\Internet Explorer\\Extensions\\", false, "High",
     "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Extensions\\", true},
};

// The 64-bit build looks in the 32-bit view too. (The 32-bit build's own view
// is the 32-bit one; a 32-bit Windows has no other.)
constexpr bool kAlsoIn32BitView = kBuildView == RegView::Bits64;

// The key must name one key below each place: an empty key or one holding a
// separator would name the place itself or a key elsewhere, and removal
// deletes what the entry names. Nor may it end in a view suffix, which
// removal would take for the view.
bool UsableKey(const std::string& key) {
  std::string unsuffixed = key;
  return !key.empty() && key.find('\\') == std::string::npos && key.find('\0') == std::string::npos &&
         TakeViewSuffix(unsuffixed) == RegView::Native;
}

bool Present(Registry& registry, const Location& location, const std::string& key, RegView view) {
  try {
    auto opened = registry.OpenKey(location.root, location.path + key, RegAccess::Read, view);
    if (!opened) return false;
    return !location.needsSubkey || !opened->SubkeyNames().empty();
  } catch (...) {
    return false;
  }
}

}  // namespace

void TScanDriver::RunRegistryStage() {
  const int start = page_.TotalP.Position;
  const SignatureTable& table = context_.signatures.HijackDb;
  const int64_t n = static_cast<int64_t>(table.size());
  for (int64_t i = 0; i < n; ++i) {
    const std::string& line = table[static_cast<size_t>(i)];
    if (line.empty()) continue;
    context_.view.ProcessMessages();
    if (SkipRegistryStage) return;
    SetItemProgress(start, i, n);
    const std::string key = KeyOf(line);
    if (i % 15 == 0) {
      page_.LEntry = key;
      AddProcessed(15);
    }
    context_.view.Refresh();
    if (!UsableKey(key)) continue;
    // The ten places in order, then those of them the 32-bit view keeps apart.
    for (const RegView view : {RegView::Native, RegView::Bits32}) {
      if (view == RegView::Bits32 && !kAlsoIn32BitView) break;
      for (const Location& location : kLocations) {
        if (view == RegView::Bits32 && !location.apartFor32Bit) continue;
        if (!Present(context_.system.registry, location, key, view)) continue;
        AddFound();
        AddRow(kCriticalObject, ValueOf(line), location.risk, location.entry + key + ViewSuffix(view),
               kCriticalObjectImage);
        context_.view.Refresh();
      }
    }
  }
}

}  // namespace tw
