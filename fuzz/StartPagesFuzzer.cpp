// The start-page readers over arbitrary profile files: the input, cut at its
// first three bytes 0x01, is a Chromium profile's Preferences, a Firefox
// profile's prefs.js, the bytes of its search.json.mozlz4, and JSON that goes
// into a second copy of that file as a block of literals and is that
// profile's extension settings too. Besides memory errors, checks that
// every row names its browser (an extension's row its extension), and that
// the repair of a Firefox line takes that line out of its file (or says why
// it could not).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "browser/BrowserStartPages.h"
#include "routines/MozLz4.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/Lz4Writer.h"
#include "tests/support/SilentPrompter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(4);
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 1 && part < 3) {
      ++part;
      continue;
    }
    parts[part] += static_cast<char>(data[i]);
  }
  tw::test::TFakeSystem system;
  system.platform.shell.SetSpecialFolder(tw::Csidl::AppData, "C:\\Users\\U\\AppData\\Roaming");
  const std::string local = system.platform.shell.SpecialFolder(tw::Csidl::LocalAppData);
  system.platform.files.PutFile(local + "\\Google\\Chrome\\User Data\\Default\\Preferences", parts[0]);
  const std::string firefox = "C:\\Users\\U\\AppData\\Roaming\\Mozilla\\Firefox\\";
  system.platform.files.PutFile(firefox + "profiles.ini", "[Profile0]\nPath=one\n[Profile1]\nPath=two\n");
  system.platform.files.PutFile(firefox + "one\\prefs.js", parts[1]);
  system.platform.files.PutFile(firefox + "one\\search.json.mozlz4", parts[2]);
  std::string literals{tw::kMozLz4Magic};
  for (int i = 0; i < 4; ++i) literals += static_cast<char>(static_cast<uint32_t>(parts[3].size()) >> (8 * i) & 0xFF);
  tw::test::PutLz4Sequence(literals, parts[3], 0, 0);
  system.platform.files.PutFile(firefox + "two\\search.json.mozlz4", literals);
  system.platform.files.PutFile(firefox + "two\\prefs.js", "");
  system.platform.files.PutFile(firefox + "two\\extension-settings.json", parts[3]);

  tw::test::SilentPrompter prompter(tw::PromptAnswer::Yes);
  tw::TAppContext context{system.Get(), prompter, tw::DefaultLinkSettings(), tw::test::TFakeSystem::kAppPath};
  context.Signatures.SiteDb = {"ads.example=Ads", "=", "x"};
  tw::TBrowserStartPages page(context);
  page.ListSettings();
  for (const tw::TStartPageRow& row : page.SettingList)
    if (row.Browser.empty() || !row.Kind || (row.From == tw::StartSource::Extension && row.ExtensionId.empty()))
      std::abort();
  if (page.Text().Rows.size() != page.SettingList.size()) std::abort();
  for (size_t i = 0; i < page.SettingList.size(); ++i) {
    if (page.SettingList[i].File.empty()) continue;
    const tw::TStartPageRow row = page.SettingList[i];
    page.Selected = static_cast<int>(i);
    if (page.RepairSelected()) {
      const std::vector<std::string> lines = system.platform.files.ReadLines(row.File);
      if (std::find(lines.begin(), lines.end(), row.Line) != lines.end()) std::abort();
    }
    break;
  }
  return 0;
}
