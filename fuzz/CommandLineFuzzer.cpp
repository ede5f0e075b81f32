// TidewallCmd's command line is typed by people and written into scheduled
// tasks and scripts: whatever it holds, the run ends with 0, 1 or 2, and a
// run that ends with 2 says why on standard error, first thing, in a line
// of its own; no command but a scan that removes touches a file outside
// the data folder. The input is the arguments, one a line, over a small
// system with one trace of each kind a quick scan finds.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/ConsoleCommands.h"
#include "tests/support/FakeSystem.h"

namespace {

class NoPages final : public tw::TPageLister {
 public:
  std::vector<std::string> ListNames() const override { return {"quarantine"}; }
  std::optional<tw::TPageText> ListPage(const std::string& name) override {
    if (name != "quarantine") return std::nullopt;
    return tw::TPageText{{"FileName", "Original Path"}, {{"a,b.exe", "C:\\x\\"}}};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) args.push_back(current);

  tw::test::TFakeSystem system;
  const std::string app = tw::test::TFakeSystem::kAppPath;
  system.platform.files.CreateFolder(app);
  system.platform.files.PutFile("C:\\Cookies\\user@ads.example[1].txt", "id\n42\nads.example.com/\n1536\n*\n");
  system.platform.registry.CreateKey(tw::RegRoot::CurrentUser,
                                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")
      ->WriteString("Cookies", "C:\\Cookies");
  system.platform.files.PutFile(app + "Common.ini", "[Quarantine]\r\nq.exe=C:\\q\\\r\n");
  system.platform.files.PutFile(app + "Quarantine\\q.exe", "q");
  // Not the program's: beside its data, and through a junction inside it.
  system.platform.files.PutFile(app + "Notes.txt", "n");
  system.platform.files.PutFile("C:\\Windows\\win.ini", "w");
  system.platform.files.MakeJunction(app + "Bak", "C:\\Windows");

  std::ostringstream out, err;
  tw::TConsolePrompter prompter{out, err};
  tw::TAppContext context{system.Get(), prompter, tw::DefaultLinkSettings(), app};
  tw::THandOver handOver;
  NoPages pages;
  tw::TConsole console{context, prompter, handOver, pages, out, err, {}};
  console.now = [] { return std::string("1/4/2027 1:02:03 AM"); };
  console.loadSignatures = [](tw::TAppContext& loaded) {
    loaded.Signatures.ProcessDb = {"evilspy.exe=#Evil Spy"};
    loaded.Signatures.SiteDb = {"ads.example=Ads Network"};
    loaded.MainDb = {"Date=2027-01-04", "Count=2"};
    loaded.IndexSignatures();
  };
  const int status = tw::RunTidewallCmd(args, console);
  for (const char* kept : {"C:\\Windows\\win.ini", "C:\\Program Files\\Tidewall\\Notes.txt"})
    if (!system.platform.files.FileExists(kept)) std::abort();
  if (status != tw::kExitClean && status != tw::kExitFindings && status != tw::kExitError) std::abort();
  const std::string said = err.str();
  if (status == tw::kExitError && (!said.starts_with("TidewallCmd: ") || said.find('\n') == std::string::npos))
    std::abort();
  return 0;
}
