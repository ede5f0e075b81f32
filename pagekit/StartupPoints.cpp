#include "pagekit/StartupPoints.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "common/Text.h"
#include "routines/CommandPath.h"
#include "routines/RegistryRoutines.h"
#include "signatures/SignatureTables.h"

namespace tw {

namespace {

using Take = TStartupLocation::Take;
constexpr RegRoot kUser = RegRoot::CurrentUser;
constexpr RegRoot kMachine = RegRoot::LocalMachine;

bool IsText(RegType type) { return type == RegType::String || type == RegType::ExpandString; }

// The logon values Take::Logon reads, in the order they are listed.
constexpr const char* kLogonValues[] = {"Shell", "Userinit", "Taskman"};

bool LoadsAppInitDlls(RegistryKey& key) {
  try {
    return key.ReadInteger("LoadAppInit_DLLs") == 1;
  } catch (const RegistryError&) {
    return false;
  }
}

bool PerValueOfItsKey(const TStartupLocation& location) {
  return location.Values == Take::PerProgram || location.Values == Take::AppInit || location.Values == Take::Logon;
}

class TPointReader {
 public:
  TPointReader(Registry& registry, SystemInfo& system) : registry_(registry), system_(system) {}

  std::vector<TStartupPoint> Read() {
    for (const TStartupLocation& location : StartupLocations())
      for (const RegView view : ReadViews(registry_, location.Root, location.Path)) ReadLocation(location, view);
    return std::move(points_);
  }

 private:
  void ReadLocation(const TStartupLocation& location, RegView view) {
    if (location.Values == Take::PerProgram) {
      ReadPrograms(location, view);
      return;
    }
    auto key = registry_.OpenKey(location.Root, location.Path, RegAccess::Read, view);
    if (!key) return;
    const std::string locationText = StartupLocationText(location) + ViewSuffix(view);
    const RegPlace place{location.Root, location.Path, view};
    std::vector<std::string> names;
    switch (location.Values) {
      case Take::LoadValue:
        names = {"load"};
        break;
      case Take::Logon:
        names.assign(std::begin(kLogonValues), std::end(kLogonValues));
        break;
      case Take::AppInit:
        // Windows loads the list only while LoadAppInit_DLLs is 1.
        if (!LoadsAppInitDlls(*key)) return;
        names = {"AppInit_DLLs"};
        break;
      default:
        for (std::string& name : key->ValueNames()) {
          // The logon values of a key Take::Logon reads are its rows alone.
          const bool logon = std::any_of(std::begin(kLogonValues), std::end(kLogonValues),
                                         [&](const char* v) { return AsciiEqualsNoCase(name, v); }) &&
                             std::any_of(StartupLocations().begin(), StartupLocations().end(), [&](const auto& other) {
                               return other.Values == Take::Logon && other.Root == location.Root &&
                                      AsciiEqualsNoCase(other.Path, location.Path);
                             });
          if (!logon) names.push_back(std::move(name));
        }
    }
    for (const std::string& name : names)
      ReadValue(location, *key, place, name, location.Values == Take::LoadValue ? "Load" : name, locationText);
  }

  void ReadPrograms(const TStartupLocation& location, RegView view) {
    auto key = registry_.OpenKey(location.Root, location.Path, RegAccess::Read, view);
    if (!key) return;
    const RegPlace parent{location.Root, location.Path, view};
    for (const std::string& program : key->SubkeyNames()) {
      const RegPlace place = parent.Sub(program);
      auto sub = registry_.OpenKey(place.root, place.path, RegAccess::Read, view);
      if (!sub) continue;
      ReadValue(location, *sub, place, location.Value, program,
                FullKeyName(place.root, place.path) + "\\" + ViewSuffix(view));
    }
  }

  void ReadValue(const TStartupLocation& location, RegistryKey& key, const RegPlace& place,
                 const std::string& valueName, const std::string& itemName, const std::string& locationText) {
    // A value the registry will not hand over is passed over alone: one
    // odd entry must not hide the entries after it.
    std::optional<RegValue> value;
    try {
      value = key.ReadValue(valueName);
    } catch (const RegistryError&) {
      return;
    }
    // A value that is not text (RunOnceEx holds flags) is passed over so
    // the locations after it are still read.
    if (!value || !IsText(value->type)) return;
    if ((location.Values == Take::Strings || location.Values == Take::DrivePaths) && value->type != RegType::String)
      return;
    // The text up to its first NUL, as ReadString gives it, from the value
    // already read: each registry call costs a round trip to the system. A
    // value too large to read is listed as such (it may still be removed,
    // and its backup then says why it cannot be).
    const bool tooLarge = value->TooLarge();
    std::string data =
        tooLarge ? TooLargeValueText(value->tooLargeBytes) : value->data.substr(0, value->data.find('\0'));
    if (!tooLarge && location.Values == Take::DrivePaths && (data.size() < 2 || data[1] != ':')) return;
    // Empty, these values start nothing: Windows keeps AppInit_DLLs so.
    if (TrimAtOrBelow(data, ' ').empty() && PerValueOfItsKey(location)) return;
    // Where the system shows both views one key (Wine does so for the image
    // files' options), the other view would list each entry again: a value
    // that view holds exactly as the build's own holds it is listed once.
    if (place.view != RegView::Native && PerValueOfItsKey(location) &&
        std::any_of(points_.begin(), points_.end(), [&](const TStartupPoint& own) {
          return own.Key.view == RegView::Native && own.Key.root == place.root &&
                 AsciiEqualsNoCase(own.Key.path, place.path) && AsciiEqualsNoCase(own.ValueName, valueName) &&
                 own.Data == data;
        }))
      return;
    TStartupPoint point;
    // Taskman is no part of Windows: it is an entry like a run value.
    if (location.Values == Take::Logon && !AsciiEqualsNoCase(valueName, "Taskman")) {
      const std::string windows = system_.WindowsDir();
      point.LogonValue = true;
      point.WindowsDefault = !tooLarge && IsWindowsLogonValue(valueName, data, windows);
      // The user's own value only stands in for the machine's: removed, the
      // machine's applies again.
      if (location.Root == kMachine) point.Default = WindowsLogonValue(valueName, windows);
    }
    point.Location = &location;
    point.Key = place;
    point.ValueName = valueName;
    point.ItemName = itemName;
    point.LocationText = locationText;
    point.Data = std::move(data);
    point.Type = value->type;
    point.TooLarge = tooLarge;
    points_.push_back(std::move(point));
  }

  Registry& registry_;
  SystemInfo& system_;
  std::vector<TStartupPoint> points_;
};

}  // namespace

const std::vector<TStartupLocation>& StartupLocations() {
  static const std::vector<TStartupLocation> locations = {
      {kUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", Take::Strings, true},
      {kUser, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", Take::LoadValue, true},
      {kUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", Take::Strings, true},
      {kUser, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", Take::AnyText, true},
      {kUser, "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce", Take::AnyText, true},
      {kUser, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx", Take::AnyText, false},
      {kUser, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows\\Load", Take::AnyText, true},
      {kUser, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", Take::Logon, true},
      {kUser, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", Take::DrivePaths, true},
      {kUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\Shell", Take::DrivePaths, true},
      {kUser, "Software\\Policies\\Microsoft\\Windows\\System\\Scripts", Take::DrivePaths, true},
      {kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", Take::Strings, true},
      {kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run", Take::DrivePaths, true},
      {kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", Take::DrivePaths, true},
      {kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce", Take::DrivePaths, true},
      {kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx", Take::DrivePaths, false},
      {kMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\ShellServiceObjectDelayLoad", Take::DrivePaths, true},
      {kMachine, "Software\\Policies\\Microsoft\\Windows\\System\\Scripts", Take::DrivePaths, true},
      {kMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", Take::Logon, true},
      {kMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options", Take::PerProgram,
       true, "Debugger"},
      {kMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\SilentProcessExit", Take::PerProgram, true,
       "MonitorProcess"},
      {kMachine, "Software\\Microsoft\\Active Setup\\Installed Components", Take::PerProgram, true, "StubPath"},
      {kMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify", Take::PerProgram, true,
       "DllName"},
      {kMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows", Take::AppInit, true},
      {kMachine, "System\\CurrentControlSet\\Control\\Session Manager\\AppCertDlls", Take::AnyText, true},
  };
  return locations;
}

std::string StartupLocationText(const TStartupLocation& location) {
  std::string text = FullKeyName(location.Root, location.Path);
  if (location.TrailingSeparator) text += '\\';
  return text;
}

std::string WindowsLogonValue(std::string_view name, const std::string& windowsDir) {
  if (AsciiEqualsNoCase(name, "Shell")) return "explorer.exe";
  if (AsciiEqualsNoCase(name, "Userinit")) return windowsDir + "\\system32\\userinit.exe,";
  return {};
}

bool IsWindowsLogonValue(std::string_view name, const std::string& data, const std::string& windowsDir) {
  const std::string own = WindowsLogonValue(name, windowsDir);
  if (own.empty()) return false;
  std::string text = TrimAtOrBelow(data, ' ');
  if (AsciiEqualsNoCase(name, "Userinit")) {
    if (!text.empty() && text.back() == ',') text.pop_back();
    return AsciiEqualsNoCase(TrimAtOrBelow(text, ' '), own.substr(0, own.size() - 1));
  }
  return AsciiEqualsNoCase(text, own) || AsciiEqualsNoCase(text, windowsDir + "\\" + own);
}

std::string StartupCommandFileName(const std::string& command, const std::string& windowsDir) {
  const std::string path = NormalizeCommandPath(command, windowsDir);
  return AsciiLower(SignatureFileName(path));
}

std::vector<std::string> StartupPointCommands(const TStartupPoint& point) {
  const char* separators = nullptr;
  if (point.Location && point.Location->Values == Take::AppInit) separators = " ,";
  if (point.LogonValue && AsciiEqualsNoCase(point.ValueName, "Userinit")) separators = ",";
  if (!separators) return {point.Data};
  std::vector<std::string> commands;
  size_t start = 0;
  while (start < point.Data.size()) {
    const size_t end = std::min(point.Data.find_first_of(separators, start), point.Data.size());
    std::string command = TrimAtOrBelow(std::string_view(point.Data).substr(start, end - start), ' ');
    if (!command.empty()) commands.push_back(std::move(command));
    start = end + 1;
  }
  return commands;
}

std::vector<TStartupPoint> ReadStartupPoints(Registry& registry, SystemInfo& system) {
  return TPointReader(registry, system).Read();
}

}  // namespace tw
