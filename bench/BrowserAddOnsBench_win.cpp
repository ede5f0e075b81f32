// Benchmark, not a test: the Browser Add-ons list of 10 Chromium profiles
// with 50 extensions each (TBrowserAddOns::ListAddOns on the real file
// system and registry) against reading those same files bare: each opened,
// read whole and closed once, nothing else.
//   bench_addons [ROUNDS]   (default 15)
// The profiles are written by this program into a scratch folder below the
// temporary folder, which stands for the local application data (a shell
// that answers that one folder so); the "Local State" lists them, each has
// its "Preferences" and, per extension, a manifest.json, and half of them a
// locale's messages.json for the name. One untimed round of each comes
// first; then each round runs both, which goes first turning. Prints each
// round, the medians and the best of each with their ratios, and the median
// of the rounds' own ratios, the steadiest on a busy machine (goal: under
// 1.5); exits with 1 when the list did not find every extension.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchClock_win.h"
#include "browser/BrowserAddOns.h"
#include "pagekit/AppContext.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/WidePath_win.h"
#include "tests/support/SilentPrompter.h"

namespace {

constexpr int kProfiles = 10;
constexpr int kExtensions = 50;

using tw::bench::Now;

// The real shell, but the local and roaming application data are the
// scratch folder's.
class ScratchShell final : public tw::Shell {
 public:
  ScratchShell(tw::Shell& shell, std::string local, std::string roaming)
      : shell_(shell), local_(std::move(local)), roaming_(std::move(roaming)) {}
  intptr_t Open(const std::string& target) override { return shell_.Open(target); }
  intptr_t OpenProgram(const std::string& program, const std::string& parameters) override {
    return shell_.OpenProgram(program, parameters);
  }
  bool ExploreFolder(const std::string& folder, const std::string& selectedFile) override {
    return shell_.ExploreFolder(folder, selectedFile);
  }
  bool ShowProperties(const std::string& path) override { return shell_.ShowProperties(path); }
  std::string SpecialFolder(int csidl) override {
    if (csidl == tw::Csidl::LocalAppData) return local_;
    if (csidl == tw::Csidl::AppData) return roaming_;
    return shell_.SpecialFolder(csidl);
  }
  tw::ShortcutInfo ReadShortcut(const std::string& linkFile) override { return shell_.ReadShortcut(linkFile); }
  int32_t WriteShortcutArguments(const std::string& linkFile, const std::string& arguments) override {
    return shell_.WriteShortcutArguments(linkFile, arguments);
  }
  std::unique_ptr<tw::VersionResource> LoadVersionResource(const std::string& path) override {
    return shell_.LoadVersionResource(path);
  }
  int64_t RunAndWait(const std::string& commandLine, int showMode) override {
    return shell_.RunAndWait(commandLine, showMode);
  }
  int64_t RunAndWaitFor(const std::string& commandLine, int showMode, uint32_t timeLimitMs) override {
    return shell_.RunAndWaitFor(commandLine, showMode, timeLimitMs);
  }
  int64_t StartAsAdministrator(const std::string& program, const std::string& arguments) override {
    return shell_.StartAsAdministrator(program, arguments);
  }
  std::string BrowseForFolder(const std::string& caption) override { return shell_.BrowseForFolder(caption); }
  int64_t Start(const std::string& program, const std::string& arguments) override {
    return shell_.Start(program, arguments);
  }

 private:
  tw::Shell& shell_;
  std::string local_, roaming_;
};

// The 32 letters a..p of an extension id, from its profile and number.
std::string ExtensionId(int profile, int extension) {
  std::string id(32, 'a');
  unsigned value = static_cast<unsigned>(profile * 1000 + extension) * 2654435761u;
  for (char& c : id) {
    c = static_cast<char>('a' + ((value >> 20) & 15));
    value = value * 1103515245u + 12345u;
  }
  return id;
}

void MakeFolders(const std::string& path) {
  for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    CreateDirectoryW(tw::WidePath(path.substr(0, at)).c_str(), nullptr);
  CreateDirectoryW(tw::WidePath(path).c_str(), nullptr);
}

void Write(const std::string& path, const std::string& text, std::vector<std::string>& written) {
  const HANDLE file =
      CreateFileW(tw::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD done = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
  CloseHandle(file);
  written.push_back(path);
}

// A settings entry as today's browsers keep one, with the fields they write
// beside the few the list reads.
std::string SettingsEntry(const std::string& id, int n) {
  return "\"" + id + "\":{\"active_permissions\":{\"api\":[\"storage\",\"tabs\",\"contextMenus\"],"
         "\"explicit_host\":[\"https://*.example.com/*\"],\"manifest_permissions\":[],\"scriptable_host\":[]},"
         "\"commands\":{},\"content_settings\":[],\"creation_flags\":9,\"from_webstore\":true,"
         "\"granted_permissions\":{\"api\":[\"storage\",\"tabs\",\"contextMenus\"],\"explicit_host\":"
         "[\"https://*.example.com/*\"],\"manifest_permissions\":[],\"scriptable_host\":[]},"
         "\"install_time\":\"13340000000000000" + std::to_string(n) + "\",\"location\":1,"
         "\"newAllowFileAccess\":false,\"path\":\"" + id + "\\\\1.0." + std::to_string(n) + "_0\","
         "\"preferences\":{},\"regular_only_preferences\":{},\"state\":1,\"was_installed_by_default\":false,"
         "\"was_installed_by_oem\":false,\"withholding_permissions\":false}";
}

std::string Manifest(int n, bool localized) {
  std::string name = localized ? "__MSG_appName__" : "Helper " + std::to_string(n);
  return "{\n  \"manifest_version\": 3,\n  \"name\": \"" + name + "\",\n  \"version\": \"1.0." + std::to_string(n) +
         "\",\n  \"description\": \"An extension written for the benchmark, with the fields a store extension "
         "has.\",\n" + (localized ? "  \"default_locale\": \"en\",\n" : "") +
         "  \"icons\": {\"16\": \"icon16.png\", \"48\": \"icon48.png\", \"128\": \"icon128.png\"},\n"
         "  \"action\": {\"default_popup\": \"popup.html\", \"default_title\": \"Open\"},\n"
         "  \"background\": {\"service_worker\": \"background.js\"},\n"
         "  \"permissions\": [\"storage\", \"tabs\", \"contextMenus\"" + (n % 7 == 0 ? std::string(", \"webRequest\"") : "") +
         "],\n  \"host_permissions\": [\"https://*.example.com/*\"],\n"
         "  \"content_scripts\": [{\"matches\": [\"https://*.example.com/*\"], \"js\": [\"content.js\"], "
         "\"run_at\": \"document_idle\"}],\n  \"update_url\": \"https://clients.example.com/service/update2/crx\"\n}\n";
}

std::string Messages(int n) {
  return "{\n  \"appName\": {\"message\": \"Shopping Helper " + std::to_string(n) +
         "\", \"description\": \"The name shown in the store.\"},\n  \"appDescription\": {\"message\": \"Finds the "
         "best price.\"},\n  \"popupTitle\": {\"message\": \"Open\"}\n}\n";
}

// Writes the profiles; the files written, in order.
std::vector<std::string> WriteProfiles(const std::string& userData) {
  std::vector<std::string> written;
  MakeFolders(userData);
  std::string state = "{\"browser\":{\"enabled_labs_experiments\":[]},\"profile\":{\"info_cache\":{";
  for (int p = 0; p < kProfiles; ++p) {
    const std::string folder = "Profile " + std::to_string(p + 1);
    if (p) state += ',';
    state += "\"" + folder + "\":{\"name\":\"Person " + std::to_string(p + 1) +
             "\",\"avatar_icon\":\"chrome://theme/IDR_PROFILE_AVATAR_26\",\"is_using_default_name\":true}";
  }
  state += "},\"last_used\":\"Profile 1\"}}";
  Write(userData + "Local State", state, written);
  for (int p = 0; p < kProfiles; ++p) {
    const std::string profile = userData + "Profile " + std::to_string(p + 1) + "\\";
    std::string prefs = "{\"browser\":{\"window_placement\":{\"bottom\":800,\"left\":10,\"maximized\":false,"
                        "\"right\":1200,\"top\":10}},\"extensions\":{\"alerts\":{\"initialized\":true},"
                        "\"settings\":{";
    for (int e = 0; e < kExtensions; ++e) {
      const std::string id = ExtensionId(p, e);
      if (e) prefs += ',';
      prefs += SettingsEntry(id, e);
      const std::string folder = profile + "Extensions\\" + id + "\\1.0." + std::to_string(e) + "_0\\";
      MakeFolders(folder + "_locales\\en");
      const bool localized = e % 2 == 0;
      Write(folder + "manifest.json", Manifest(e, localized), written);
      if (localized) Write(folder + "_locales\\en\\messages.json", Messages(e), written);
    }
    prefs += "}},\"profile\":{\"name\":\"Person\",\"exit_type\":\"Normal\"}}";
    Write(profile + "Preferences", prefs, written);
  }
  return written;
}

// Open, read whole and close every file once; the bytes read.
size_t ReadBare(const std::vector<std::string>& files) {
  size_t total = 0;
  std::string buffer;
  for (const std::string& path : files) {
    const HANDLE file = CreateFileW(tw::WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    buffer.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
    total += read;
    CloseHandle(file);
  }
  return total;
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(tw::WidePath(folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      char narrow[MAX_PATH * 3] = {};
      WideCharToMultiByte(CP_UTF8, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
      const std::string path = folder + narrow;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path + "\\");
      else
        DeleteFileW(tw::WidePath(path).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(tw::WidePath(folder).c_str());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string scratch = std::string(temp) + "tw-addons-bench-" + std::to_string(GetCurrentProcessId()) + "\\";
  const std::vector<std::string> files = WriteProfiles(scratch + "Local\\Google\\Chrome\\User Data\\");
  MakeFolders(scratch + "Roaming");
  MakeFolders(scratch + "App");

  tw::Win32System win32(tw::Win32System::Capture::None);
  const tw::TAppSystem system = win32.Get();
  ScratchShell shell(system.platform.shell, scratch + "Local", scratch + "Roaming");
  const tw::Platform platform{system.platform.registry, system.platform.profiles, system.platform.files, shell,
                              system.platform.system};
  tw::test::SilentPrompter prompter(tw::PromptAnswer::No);
  tw::TAppContext context{system.With(platform), prompter, tw::DefaultLinkSettings(), scratch + "App\\"};
  tw::TBrowserAddOns page(context);

  const size_t bytes = ReadBare(files);
  page.ListAddOns();
  const bool complete = page.AddOnList.size() == static_cast<size_t>(kProfiles * kExtensions);
  std::printf("%zu files, %zu bytes; %zu rows\n", files.size(), bytes, page.AddOnList.size());

  std::vector<double> bare, list, ratios;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const double start = Now();
      if ((round + turn) % 2 == 0) {
        ReadBare(files);
        bare.push_back(Now() - start);
      } else {
        page.ListAddOns();
        list.push_back(Now() - start);
      }
    }
    ratios.push_back(list.back() / bare.back());
    std::printf("round %2d: bare %7.2f ms, list %7.2f ms, list / bare %.2f\n", round + 1, bare.back(), list.back(),
                ratios.back());
  }
  const double bareMedian = Median(bare), listMedian = Median(list);
  const double bareBest = *std::min_element(bare.begin(), bare.end());
  const double listBest = *std::min_element(list.begin(), list.end());
  std::printf("median: bare %.2f ms, list %.2f ms, list / bare %.2f\n", bareMedian, listMedian, listMedian / bareMedian);
  std::printf("best:   bare %.2f ms, list %.2f ms, list / bare %.2f\n", bareBest, listBest, listBest / bareBest);
  // The two of one round ran side by side, under the same load.
  std::printf("median of the rounds' list / bare: %.2f\n", Median(ratios));
  RemoveTree(scratch);
  if (!complete) {
    std::printf("the list did not find every extension\n");
    for (const tw::TBrowserAddOnRow& row : page.AddOnList)
      if (row.State == tw::kAddOnUnreadable) std::printf("%s: %s\n", row.Profile.c_str(), row.Name.c_str());
    return 1;
  }
  return 0;
}
