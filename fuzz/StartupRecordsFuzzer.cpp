// The Startup page keeps each entry it set aside as a line of section
// "Reg_Startup" of Common.ini and a record beside it, in a file anyone may
// edit. Whatever the two sections hold, every line comes back as a row of
// the list, and checking every row and saving either puts each entry back
// as a value of its own key with its own type and text, or tells the user
// and keeps the row set aside: none is dropped without a word.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "systools/StartupManager.h"
#include "tests/support/FakeSystem.h"

namespace {

// Answers Yes and remembers whether a warning or error was shown.
class WatchingPrompter final : public tw::Prompter {
 public:
  bool Warned = false;
  tw::PromptAnswer Message(const std::string&, const std::string&, tw::PromptIcon icon, tw::PromptButtons) override {
    if (icon != tw::PromptIcon::Information && icon != tw::PromptIcon::Question) Warned = true;
    return tw::PromptAnswer::Yes;
  }
  std::optional<std::string> PickFolder(const std::string&) override { return std::nullopt; }
  std::optional<std::string> PickSaveFile(const std::string&, const std::string&) override { return std::nullopt; }
  std::optional<std::string> PickOpenFile(const std::string&) override { return std::nullopt; }
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tw::test::TFakeSystem system{tw::MemoryRegistry::User::Administrator};
  WatchingPrompter prompter;
  tw::TAppContext context{system.Get(), prompter, tw::DefaultLinkSettings(), tw::test::TFakeSystem::kAppPath};
  system.platform.files.PutFile(context.MyIni.FileName(), text);

  size_t lines = 0;
  for (const std::string& line : context.MyIni.ReadSectionValues(tw::kStartupSection))
    lines += line.find('=') != 0 && !line.empty();

  tw::TStartupManager page(context.platform, context.Backups, context.Quarantine, context.MyIni, context.AppPath,
                           context.Signatures.ProcessDb, prompter);
  page.Refresh1Click();
  std::vector<tw::TStartupRow> setAside;
  for (tw::TStartupRow& row : page.StartupList) {
    if (!row.Disabled || row.Source != tw::StartupSource::Registry) continue;
    setAside.push_back(row);
    row.Checked = true;
  }
  if (setAside.size() != lines) std::abort();
  page.ToolButton4Click();

  for (const tw::TStartupRow& row : setAside) {
    tw::OpenedKey key = system.platform.registry.OpenKey(row.Key.root, row.Key.path, tw::RegAccess::Read, row.Key.view);
    const std::optional<tw::RegValue> value = key ? key->ReadValue(row.ItemName) : std::nullopt;
    std::string expected = row.Value;
    expected.push_back('\0');
    const bool back = value && value->type == row.Type && value->data == expected;
    if (!back && !prompter.Warned) std::abort();
  }
  return 0;
}
