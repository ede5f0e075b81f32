#include "browser/BrowserSettings.h"

#include <optional>

#include "pagekit/RegistryFixes.h"
#include "routines/Backups.h"

namespace tw {

namespace {

constexpr char kMainKey[] = "Software\\Microsoft\\Internet Explorer\\Main";
constexpr char kSearchKey[] = "Software\\Microsoft\\Internet Explorer\\Search";

// One registry value a box is saved into.
struct Target {
  RegRoot root;
  const char* key;
  const char* value;
  // Several targets may name the same box: a changed HomePage goes to "Start Page" under both
  // CurrentUser and LocalMachine.
  BrowserBox box;
};

// In the order they are written; the search page's text goes to nine values.
constexpr Target kTargets[] = {
    {RegRoot::CurrentUser, kMainKey, "Start Page", BrowserBox::HomePage},
    {RegRoot::CurrentUser, kMainKey, "Window Title", BrowserBox::Caption},
    {RegRoot::CurrentUser, kMainKey, "Save Directory", BrowserBox::DownloadPath},
    {RegRoot::CurrentUser, kMainKey, "Local Page", BrowserBox::LocalPage},
    {RegRoot::CurrentUser, kMainKey, "Search Page", BrowserBox::SearchPage},
    {RegRoot::CurrentUser, kMainKey, "Search Bar", BrowserBox::SearchBar},
    {RegRoot::CurrentUser, kSearchKey, "Search Page", BrowserBox::SearchPage},
    {RegRoot::CurrentUser, kSearchKey, "CustomizeSearch", BrowserBox::SearchPage},
    {RegRoot::CurrentUser, kSearchKey, "SearchAssistant", BrowserBox::SearchPage},
    {RegRoot::LocalMachine, kMainKey, "Wizard_Version", BrowserBox::Version},
    {RegRoot::LocalMachine, kMainKey, "Default_Page_URL", BrowserBox::DefaultPage},
    {RegRoot::LocalMachine, kMainKey, "Default_Search_URL", BrowserBox::DefaultSearchPage},
    {RegRoot::LocalMachine, kMainKey, "Local Page", BrowserBox::LocalPage},
    {RegRoot::LocalMachine, kMainKey, "Search Page", BrowserBox::SearchPage},
    {RegRoot::LocalMachine, kMainKey, "Start Page", BrowserBox::HomePage},
    {RegRoot::LocalMachine, kSearchKey, "OCustomizeSearch", BrowserBox::SearchPage},
    {RegRoot::LocalMachine, kSearchKey, "CustomizeSearch", BrowserBox::SearchPage},
    {RegRoot::LocalMachine, kSearchKey, "OSearchAssistant", BrowserBox::SearchPage},
    {RegRoot::LocalMachine, kSearchKey, "SearchAssistant", BrowserBox::SearchPage},
};

// The value as it is now in the view; nothing when it (or its key) does not
// exist or cannot be read.
std::optional<RegValue> CurrentValue(Registry& registry, const Target& target, RegView view) {
  OpenedKey key = registry.OpenKey(target.root, target.key, RegAccess::Read, view);
  if (!key) return std::nullopt;
  return key->ReadValue(target.value);
}

// The machine's values a box shows; those of the other view are shown too
// where they differ from the build's own view's.
struct MachineText {
  BrowserBox box;
  const char* key;
  const char* value;
};
constexpr MachineText kMachineTexts[] = {
    {BrowserBox::DefaultPage, kMainKey, "Default_Page_URL"},
    {BrowserBox::DefaultSearchPage, kMainKey, "Default_Search_URL"},
    {BrowserBox::Version, kMainKey, "Wizard_Version"},
};

// Only the two text types can match. A value of another type counts as different, so Save replaces
// it with a string.
bool HoldsText(const std::optional<RegValue>& value, const std::string& text) {
  if (!value || (value->type != RegType::String && value->type != RegType::ExpandString)) return false;
  // Registry text may be stored with its terminating zero. Without stripping it, "about:blank"
  // plus a zero would differ from the box's "about:blank", and an unchanged value would be backed
  // up and written again.
  std::string stored = value->data;
  while (!stored.empty() && stored.back() == '\0') stored.pop_back();
  return stored == text;
}

// No slash is put between the two parts, so the path must begin with one.
std::string WebAddress(const std::string& host, std::string_view path) {
  std::string address = "http://";
  address.append(host).append(path);
  return address;
}

// Counts registry values, not boxes: when the third write of a save fails, the text says that the
// 2 values before it were saved.
std::string SavedBeforeText(int written) {
  if (written == 0) return "Nothing was saved.";
  if (written == 1) return "The value before it was saved; the rest were not.";
  return "The " + std::to_string(written) + " values before it were saved; the rest were not.";
}

}  // namespace

TBrowserSettings::TBrowserSettings(TAppContext& context, BrowserDefaultHosts hosts)
    : context_(context), hosts_(std::move(hosts)) {}

// Text() cuts the last character off each label, so every label must end in its colon and none may
// be empty. Save also passes the label along with the backup.
const char* TBrowserSettings::Label(BrowserBox box) {
  switch (box) {
    case BrowserBox::Version: return "IE Version:";
    case BrowserBox::Caption: return "IE Caption Text:";
    case BrowserBox::HomePage: return "HomePage:";
    case BrowserBox::DefaultPage: return "Default Page:";
    case BrowserBox::SearchPage: return "Search Page:";
    case BrowserBox::DefaultSearchPage: return "Default SearchPage:";
    case BrowserBox::SearchBar: return "Search Bar:";
    case BrowserBox::LocalPage: return "Local Page:";
    case BrowserBox::DownloadPath: return "Download Path:";
  }
  return "";
}

// Boxes without an address give an empty text, so UseDefault on one of them would empty it. The
// braces in the search page's path are kept as literal text; nothing here replaces them.
std::string TBrowserSettings::DefaultAddress(BrowserBox box) const {
  switch (box) {
    case BrowserBox::HomePage:
    case BrowserBox::LocalPage: return kBlankPage;
    case BrowserBox::DefaultPage: return WebAddress(hosts_.Web, "/isapi/redir.dll?prd=ie&pver=6&ar=msnhome");
    case BrowserBox::SearchPage: return WebAddress(hosts_.Search, "/{SUB_RFC1766}/srchasst/srchasst.htm");
    case BrowserBox::DefaultSearchPage: return WebAddress(hosts_.Web, "/isapi/redir.dll?prd=ie&ar=iesearch");
    default: return {};
  }
}

void TBrowserSettings::Read() {
  Registry& registry = context_.platform.registry;
  const auto readAll = [&](RegRoot root, const char* path,
                           std::initializer_list<std::pair<const char*, std::string*>> values) {
    OpenedKey key = registry.OpenKey(root, path, RegAccess::Read, RegView::Native);
    for (const auto& [name, into] : values) *into = key ? ReadTextOrEmpty(*key, name) : std::string();
  };
  std::string home, local, download, searchBar, searchPage, customize, defaultPage, defaultSearch, version;
  readAll(RegRoot::CurrentUser, kMainKey,
          {{"Start Page", &home}, {"Local Page", &local}, {"Save Directory", &download}, {"Search Bar", &searchBar}});
  readAll(RegRoot::CurrentUser, kSearchKey, {{"Search Page", &searchPage}, {"CustomizeSearch", &customize}});
  readAll(RegRoot::LocalMachine, kMainKey,
          {{"Default_Page_URL", &defaultPage}, {"Default_Search_URL", &defaultSearch}, {"Wizard_Version", &version}});
  const auto set = [&](BrowserBox box, std::string text) {
    TBrowserBox& entry = At(box);
    entry.Hint = text;
    entry.Text = std::move(text);
    entry.Changed = false;
    entry.Written = false;
  };
  set(BrowserBox::HomePage, home);
  set(BrowserBox::LocalPage, local);
  set(BrowserBox::DownloadPath, download);
  set(BrowserBox::SearchBar, searchBar);
  set(BrowserBox::SearchPage, searchPage.empty() ? customize : searchPage);
  set(BrowserBox::DefaultPage, defaultPage);
  set(BrowserBox::DefaultSearchPage, defaultSearch);
  set(BrowserBox::Version, version);
  // The caption is never read: its box keeps what it holds.

  // 32-bit and 64-bit browsers read their own views of the machine's keys;
  // a hijacker may have changed either one.
  for (TBrowserBox& box : boxes_) box.OtherView.reset();
  for (const MachineText& text : kMachineTexts) {
    const std::vector<RegView> views = ReadViews(registry, RegRoot::LocalMachine, text.key);
    if (views.size() < 2) continue;
    OpenedKey key = registry.OpenKey(RegRoot::LocalMachine, text.key, RegAccess::Read, views[1]);
    if (!key || !key->ValueExists(text.value)) continue;
    std::string other = ReadTextOrEmpty(*key, text.value);
    if (other != At(text.box).Hint) At(text.box).OtherView = std::move(other);
  }
}

// Setting the same text again does not raise the mark, but going back to an earlier text does not
// lower it: after "a", "ab", "a" the box still counts as changed, and Save then skips the targets
// that already hold "a".
void TBrowserSettings::SetText(BrowserBox box, std::string text) {
  TBrowserBox& entry = At(box);
  if (entry.Text == text) return;
  entry.Text = std::move(text);
  entry.Changed = true;
}

void TBrowserSettings::ChooseDownloadFolder() {
  // A cancelled choice returns nothing and leaves the box and its mark alone.
  if (std::optional<std::string> folder = context_.prompter.PickFolder(kDownloadFolderPrompt))
    SetText(BrowserBox::DownloadPath, *folder);
}

void TBrowserSettings::Restore() {
  for (int index = 0; index < kBrowserBoxCount; ++index) {
    TBrowserBox& box = boxes_[index];
    box.Text = box.Hint;
    box.Changed = box.Written && static_cast<BrowserBox>(index) != BrowserBox::Caption;
  }
}

bool TBrowserSettings::Save() {
  Registry& registry = context_.platform.registry;
  int written = 0;
  for (const Target& target : kTargets) {
    TBrowserBox& box = At(target.box);
    if (!box.Changed) continue;
    for (const RegView view : ReadViews(registry, target.root, target.key)) {
      const std::optional<RegValue> current = CurrentValue(registry, target, view);
      if (HoldsText(current, box.Text) || (!current && box.Text.empty())) continue;
      // The other view is repaired where it holds the value; a browser of
      // that view without it reads the defaults, so none is made there.
      if (view != RegView::Native && !current) continue;
      const std::string keyName = FullKeyName(target.root, target.key, view);
      std::string failure;
      try {
        OpenedKey key = registry.CreateKey(target.root, target.key, view);
        if (!key) {
          failure = RegistryChangeFailure(keyName, key.status);
        } else {
          context_.Backups.SaveValue(target.root, target.key, view, target.value, kBrowserSettingsCaption,
                                     Label(target.box));
          const bool expand = current && current->type == RegType::ExpandString;
          key->WriteString(target.value, box.Text, expand ? RegType::ExpandString : RegType::String);
          box.Written = true;
          ++written;
          continue;
        }
      } catch (const BackupError& error) {
        failure = error.what();
      } catch (const RegistryError& error) {
        failure = error.what();
      }
      std::string text = "\"";
      text.append(target.value).append("\"").append(ViewSuffix(view)).append(" could not be saved.\n");
      text.append(failure).append("\n\n").append(SavedBeforeText(written));
      context_.prompter.Message(text, kBrowserSettingsCaption, PromptIcon::Warning, PromptButtons::Ok);
      return false;
    }
  }
  return true;
}

std::string TBrowserSettings::OtherViewText(BrowserBox box) const {
  const std::optional<std::string>& other = Box(box).OtherView;
  if (!other) return {};
  return std::string("In the ") + (ResolveView(kOtherView) == RegView::Bits32 ? "32" : "64") + "-bit view: " + *other;
}

TPageText TBrowserSettings::Text() const {
  std::vector<std::pair<std::string, std::string>> fields;
  for (int box = 0; box < kBrowserBoxCount; ++box) {
    std::string label = Label(static_cast<BrowserBox>(box));
    label.pop_back();  // the colon
    fields.emplace_back(label, boxes_[box].Text);
    if (boxes_[box].OtherView) fields.emplace_back(label + ViewSuffix(kOtherView), *boxes_[box].OtherView);
  }
  return FieldsText(fields);
}

}  // namespace tw
