// Every list the tool pages build from the registry (and the service
// manager's services, whose keys the entries may fill) reads keys that any
// program may have written, with any name, type and data. Over a registry
// filled from the input, each list builds without an error escaping it, and
// an odd entry never hides the others: one more entry, in a key of its own,
// leaves every row that was there before still there.
//
// The input is a series of entries: a byte choosing the place (one of the
// keys the pages read) and the depth below it (the place itself, a subkey, a
// subkey of that), the subkey names, the value's name, type and data, each
// name and data prefixed by its length. The last entry is the "one more".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "browser/BrowserExtensions.h"
#include "browser/BrowserSettings.h"
#include "browser/HelperObjects.h"
#include "pagekit/AppContext.h"
#include "proctools/ServiceManager.h"
#include "systools/InstalledSoftware.h"
#include "systools/ShellExtensions.h"
#include "systools/StartupManager.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/SilentPrompter.h"

namespace {

using tw::RegRoot;

struct Place {
  RegRoot root;
  const char* path;
};

// The keys the pages read (and the class keys their entries lead to).
const Place kPlaces[] = {
    {RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx"},
    {RegRoot::CurrentUser, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"},
    {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects"},
    {RegRoot::LocalMachine, "SOFTWARE\\Classes\\CLSID"},
    {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar"},
    {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Internet Explorer\\Extensions"},
    {RegRoot::CurrentUser, "Software\\Microsoft\\Internet Explorer\\MenuExt"},
    {RegRoot::CurrentUser, "Software\\Microsoft\\Internet Explorer\\Main"},
    {RegRoot::LocalMachine, "Software\\Microsoft\\Internet Explorer\\Main"},
    {RegRoot::CurrentUser, "Software\\Microsoft\\Internet Explorer\\Search"},
    {RegRoot::ClassesRoot, "*\\shell"},
    {RegRoot::ClassesRoot, "*\\shellex\\ContextMenuHandlers"},
    {RegRoot::ClassesRoot, "Directory\\shell"},
    {RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved"},
    {RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services"},
};
constexpr size_t kServicesPlace = std::size(kPlaces) - 1;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}
  bool Done() const { return at_ == end_; }
  uint8_t Byte() { return at_ == end_ ? 0 : *at_++; }
  std::string Text() {
    const size_t length = std::min<size_t>(Byte() % 40, static_cast<size_t>(end_ - at_));
    std::string text(reinterpret_cast<const char*>(at_), length);
    at_ += length;
    return text;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

// One entry from the input. With `unique`, the entry lives where no other
// can: its first subkey's name (or, at the place itself, its value's name)
// begins with it, and the names of the others never hold its first byte.
void PlantEntry(tw::test::TFakeSystem& system, Reader& in, const std::string& unique) {
  tw::MemoryRegistry& registry = system.platform.registry;
  const auto name = [&] {
    std::string text = in.Text();
    std::replace(text.begin(), text.end(), '\x01', '_');
    return text;
  };
  const uint8_t where = in.Byte();
  const Place& place = kPlaces[where % std::size(kPlaces)];
  std::string path = place.path;
  const int depth = (where / std::size(kPlaces)) % 3;
  for (int level = 0; level < depth; ++level) {
    std::string step = (level == 0 ? unique : std::string()) + name();
    if (step.empty()) step = "_";
    // A service key is the service manager's too: it lists the service,
    // whose values the entry may then make odd.
    if (level == 0 && where % std::size(kPlaces) == kServicesPlace && step.find('\0') == std::string::npos &&
        !system.services.Exists(step))
      system.services.Add(step, step, "C:\\svc\\" + step + ".exe");
    path += "\\" + step;
  }
  tw::OpenedKey key = registry.CreateKey(place.root, path);
  if (!key) return;
  const std::string valueName = (depth == 0 ? unique : std::string()) + name();
  tw::RegValue value;
  value.type = static_cast<tw::RegType>(in.Byte() % 12);
  value.data = in.Text();
  try {
    key->WriteValue(valueName, value);
  } catch (const tw::RegistryError&) {
  }
}

using Rows = std::vector<std::string>;
using Lister = std::function<Rows(tw::TAppContext&)>;

template <class Row>
Rows Texts(const std::vector<Row>& rows, const std::function<std::string(const Row&)>& text) {
  Rows texts;
  for (const Row& row : rows) texts.push_back(text(row));
  return texts;
}

const std::vector<Lister>& Listers() {
  static const std::vector<Lister> listers = {
      [](tw::TAppContext& c) {
        tw::TStartupManager page(c.platform, c.Backups, c.Quarantine, c.MyIni, c.AppPath, c.Signatures.ProcessDb,
                                 c.prompter);
        page.Refresh1Click();
        return Texts<tw::TStartupRow>(page.StartupList, [](const tw::TStartupRow& r) {
          return r.Location + "|" + r.ItemName + "|" + r.Value;
        });
      },
      [](tw::TAppContext& c) {
        tw::TInstalledSoftware page(c);
        page.Refresh5Click();
        return Texts<tw::TSoftRow>(page.SoftList, [](const tw::TSoftRow& r) {
          return r.RegistryKey + "|" + r.DisplayName + "|" + r.UninstallCommand;
        });
      },
      [](tw::TAppContext& c) {
        tw::THelperObjects page(c);
        page.Refresh7Click();
        return Texts<tw::TAddOnRow>(page.IEBHOList, [](const tw::TAddOnRow& r) {
          return r.ClassId + "|" + r.Kind + "|" + r.Name + "|" + r.FilePath;
        });
      },
      [](tw::TAppContext& c) {
        tw::TBrowserExtensions page(c);
        page.Refresh6Click();
        return Texts<tw::TExtensionRow>(page.IEExList, [](const tw::TExtensionRow& r) {
          return r.ItemType + "|" + r.ItemName + "|" + r.ClassId + "|" + r.FilePath;
        });
      },
      [](tw::TAppContext& c) {
        tw::TServiceManager page(c.platform, c.services, c.Backups, c.Quarantine, c.HijackList, c.Signatures.ProcessDb, c.prompter);
        page.Refresh2Click();
        return Texts<tw::TServiceRow>(page.ServiceList, [](const tw::TServiceRow& r) {
          return r.KeyName + "|" + r.Description + "|" + tw::ServicePathText(r) + "|" + r.Startup + "|" + r.Analyze;
        });
      },
      [](tw::TAppContext& c) {
        tw::TShellExtensions page(c);
        page.ToolButton32Click();
        return Texts<tw::TShellRow>(page.ShellList, [](const tw::TShellRow& r) {
          return r.Key + "|" + r.Type + "|" + r.ItemName + "|" + r.Value;
        });
      },
  };
  return listers;
}

std::vector<Rows> ListAll(tw::TAppContext& context) {
  std::vector<Rows> lists;
  for (const Lister& list : Listers()) {
    Rows rows = list(context);  // an exception here ends the run: it would escape the page
    std::sort(rows.begin(), rows.end());
    lists.push_back(std::move(rows));
  }
  // The settings page reads single values; it must read any of them.
  tw::TBrowserSettings settings(context);
  settings.Read();
  settings.Text();
  return lists;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Reader in(data, size);
  tw::test::TFakeSystem system;
  // Every entry but the last, then the lists; then the last, in a key of
  // its own, and the lists again.
  int planted = 0;
  while (!in.Done() && planted < 24) {
    PlantEntry(system, in, {});
    ++planted;
  }
  tw::test::SilentPrompter prompter(tw::PromptAnswer::No);
  tw::TAppContext context{system.Get(), prompter, tw::DefaultLinkSettings(), tw::test::TFakeSystem::kAppPath};
  const std::vector<Rows> before = ListAll(context);
  Reader last(data, size);  // the first entry again, now as the odd one out
  PlantEntry(system, last, "zz\x01odd ");
  const std::vector<Rows> after = ListAll(context);
  for (size_t list = 0; list < before.size(); ++list) {
    // Every row of before is in after (both sorted).
    if (!std::includes(after[list].begin(), after[list].end(), before[list].begin(), before[list].end())) std::abort();
  }
  return 0;
}
