#pragma once
// The browsers of the current user and their profiles, found from the files
// the browsers keep: the Chromium family's user-data folders (the profiles
// that its "Local State" lists, or "Default" alone when it lists none) and
// Firefox's profiles.ini. A browser that is not installed is absent; a
// profile whose files cannot be read still comes back, with the reason.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Platform.h"
#include "platform/Processes.h"

namespace tw {

enum class BrowserFamily { Chromium, Firefox };

// What the browser pages show while a worker reads the profiles.
inline constexpr char kReadingProfiles[] = "Reading browser profiles...";

// One browser the program knows: where its user data lies (below the local
// or the roaming application data), its policy key and the key other
// programs name extensions in for it (both below HKLM and HKCU; "" when it
// has none), and its program file, to tell whether it runs.
struct TBrowserKind {
  const char* Name;
  BrowserFamily Family;
  bool Roaming;               // below the roaming application data
  const char* UserData;       // relative to it
  bool DataIsProfile;         // the folder itself is the one profile (Opera)
  const char* PolicyKey;      // e.g. "Software\Policies\Google\Chrome"
  const char* ExtensionsKey;  // e.g. "Software\Google\Chrome\Extensions"
  const char* Program;        // e.g. "chrome.exe"
};
const std::vector<TBrowserKind>& BrowserKinds();

struct TBrowserProfile {
  const TBrowserKind* Kind = nullptr;
  std::string Name;    // as the browser shows it ("Person 1", "default-release"), else the folder's name
  std::string Folder;  // ends in "\"
  std::string Problem;  // why its files could not be read; "" when they could
};

// The largest settings file read: a larger one is named as a problem, never
// read into memory.
inline constexpr uint64_t kBrowserFileLimit = 16u << 20;

// Every profile of every browser found, browser by browser in the order of
// BrowserKinds, profiles in the order the browser lists them. `browsers`,
// when given, gets each browser whose user data was found, with profiles or
// without.
std::vector<TBrowserProfile> FindBrowserProfiles(Platform& platform,
                                                 std::vector<const TBrowserKind*>* browsers = nullptr);

// A JSON file read whole (up to kBrowserFileLimit); nothing when it is
// missing. `problem` gets why it could not be read or parsed.
std::optional<nlohmann::json> ReadJsonFile(FileSystem& files, const std::string& path, std::string& problem);

// The members of a JSON object as the readers want them: a string's text
// ("" for anything else), an integer or a truth value (`fallback` for
// anything else), the strings of an array (others left out), the member
// itself (nullptr when missing or `value` is no object).
std::string JsonText(const nlohmann::json& value, std::string_view key);
int JsonInteger(const nlohmann::json& value, std::string_view key, int fallback);
bool JsonBool(const nlohmann::json& value, std::string_view key, bool fallback);
std::vector<std::string> JsonStrings(const nlohmann::json& value, std::string_view key);
const nlohmann::json* JsonMember(const nlohmann::json& value, std::string_view key);

// The browser's program (its file name, as kind.Program) when one of its
// processes runs, else "": what may change only while it is closed asks
// the user to close it.
std::string RunningBrowserProgram(Processes& processes, const TBrowserKind& kind);

// The browser's program file as its installer registered it (the default
// value of "App Paths\<program>" below HKLM, else HKCU); "" when neither
// names one.
std::string BrowserProgramPath(Registry& registry, const TBrowserKind& kind);

}  // namespace tw
