// The registry stage: for every line of the hijack table, ten fixed places
// are tested for a key named after the line's class identifier; every one
// that exists is a "Critical Object" finding whose entry is the key's full
// path, so that removal can delete exactly that key.
//
// Keys are opened for reading only: a program not run as administrator may
// read machine-wide keys but not open them for changing, and must still find
// what lies there. On 64-bit Windows either build also tests the places that
// the system keeps apart in the other view (the x86_64 build those of 32-bit
// add-ons, the i686 build those of 64-bit ones); such a finding's entry ends
// in the view's suffix for the user to read, and its place holds the view
// removal acts in.
//
// Then the startup points and the scheduled tasks (StartupPointStage.cpp).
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
};

constexpr Location kLocations[] = {
    {RegRoot::ClassesRoot, "\\CLSID\\", false, "High", "HKEY_CLASSES_ROOT\\CLSID\\"},
    {RegRoot::ClassesRoot, "\\TypeLib\\", true, "High", "HKEY_CLASSES_ROOT\\TypeLib\\"},
    {RegRoot::ClassesRoot, "\\Interface\\", false, "High", "HKEY_CLASSES_ROOT\\Interface\\"},
    {RegRoot::LocalMachine, "\\SOFTWARE\\Classes\\Interface\\", false, "High",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Interface\\"},
    {RegRoot::LocalMachine, "\\SOFTWARE\\Classes\\CLSID\\", false, "High",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\"},
    {RegRoot::LocalMachine, "\\SOFTWARE\\Classes\\TypeLib\\", true, "High",
     "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\TypeLib\\"},
    {RegRoot::CurrentUser, "\\Software\\", false, "Medium", "HKEY_CURRENT_USER\\Software\\"},
    {RegRoot::LocalMachine, "\\Software\\", false, "Medium", "HKEY_LOCAL_MACHINE\\Software\\"},
    {RegRoot::Users, "\\.default\\software\\", false, "Medium", "HKEY_USERS\\.default\\software\\"},
    {RegRoot::LocalMachine, "\\Software\\Microsoft\\Internet Explorer\\Extensions\\", false, "High",
     "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Internet Explorer\\Extensions\\"},
};

// The key must name one key below each place: an empty key or one holding a
// separator would name the place itself or a key elsewhere, and removal
// deletes what the finding names.
bool UsableKey(const std::string& key) {
  return !key.empty() && key.find('\\') == std::string::npos && key.find('\0') == std::string::npos;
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
    // The ten places in order, then those of them the other view keeps apart:
    // a place both views share tested twice would list one key twice.
    Registry& registry = context_.system.registry;
    for (const RegView view : {RegView::Native, kOtherView}) {
      if (view != RegView::Native && !registry.KeepsTwoViews()) break;
      for (const Location& location : kLocations) {
        const std::string path = location.path + key;
        if (view != RegView::Native && !ViewsKeptApart(location.root, path)) continue;
        if (!Present(registry, location, key, view)) continue;
        AddFound();
        AddRow(kCriticalObject, ValueOf(line), location.risk, location.entry + key + ViewSuffix(view),
               kCriticalObjectImage, {location.root, NormalizeKeyPath(path), view});
        context_.view.Refresh();
      }
    }
  }
  CheckStartupPoints();
  if (SkipRegistryStage) return;
  CheckScheduledTasks();
}

}  // namespace tw
