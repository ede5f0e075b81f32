#include "browser/BrowserShortcuts.h"

#include <algorithm>

#include "browser/BrowserProfiles.h"
#include "common/Text.h"
#include "pagekit/Quarantine.h"
#include "routines/CommandPath.h"
#include "routines/ShellRoutines.h"

namespace tw {
namespace {

// A shortcut is a few kilobytes; a larger file is not read into memory.
constexpr uint64_t kShortcutFileLimit = 1u << 20;
// How deep the Start menu's folders are followed.
constexpr int kFolderDepth = 6;

// The arguments cut as the browser's command line is: at blanks outside
// double quotes, the quotes dropped.
std::vector<std::string> ArgumentWords(std::string_view arguments) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (char c : arguments) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word.push_back(c);
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

bool IsLabelCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// The endings of names that are addresses more often than file names: the
// two-letter country codes and the common generic ones.
bool IsTopLevelDomain(std::string_view label) {
  static const char* const kGeneric[] = {"com",  "net",  "org",   "info", "biz",  "xyz",   "top",  "online",
                                         "site", "club", "shop",  "live", "pro",  "click", "link", "win",
                                         "vip",  "icu",  "space", "store", "tech", "news",  "fun",  "website"};
  if (label.size() == 2) return std::all_of(label.begin(), label.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  return std::find(std::begin(kGeneric), std::end(kGeneric), label) != std::end(kGeneric);
}

// "example.com", "ads.example.net:8080/landing", "10.0.0.1/x": a host name
// of two labels or more ending in a known top-level domain, or four numbers,
// with an optional port and path.
bool IsBareDomain(std::string_view word) {
  const std::string_view host = word.substr(0, word.find_first_of(":/?#"));
  std::vector<std::string_view> labels;
  size_t at = 0;
  for (;;) {
    const size_t dot = host.find('.', at);
    labels.push_back(host.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
    if (dot == std::string_view::npos) break;
    at = dot + 1;
  }
  if (labels.size() < 2) return false;
  bool numeric = labels.size() == 4;
  for (std::string_view label : labels) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    if (!std::all_of(label.begin(), label.end(), IsLabelCharacter)) return false;
    numeric = numeric && label.size() <= 3 && std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  return numeric || IsTopLevelDomain(labels.back());
}

bool IsAddress(std::string_view word) {
  return word.starts_with("http:") || word.starts_with("https:") || word.starts_with("www.");
}

void AddShortcutsIn(Platform& platform, const std::string& folder, int depth, std::vector<TBrowserShortcut>& found) {
  for (const FileEntry& entry : platform.files.FindFiles(folder + "\\*")) {
    if (entry.name == "." || entry.name == "..") continue;
    const std::string path = folder + "\\" + entry.name;
    if (entry.attributes & FileAttr::Directory) {
      // A junction could lead back up and round for ever.
      if (depth > 0 && !(entry.attributes & FileAttr::ReparsePoint)) AddShortcutsIn(platform, path, depth - 1, found);
      continue;
    }
    if (entry.name.size() <= 4 || !AsciiEqualsNoCase(entry.name.substr(entry.name.size() - 4), ".lnk")) continue;
    const ShortcutInfo link = platform.shell.ReadShortcut(path);
    if (link.result < 0) continue;
    const std::string browser = BrowserOfProgram(link.target);
    if (browser.empty()) continue;
    std::string what = HijackInArguments(link.arguments);
    if (what.empty()) continue;
    found.push_back({path, browser, link.target, link.arguments, std::move(what)});
  }
}

void Tell(TAppContext& context, const std::string& text, const std::string& page, PromptIcon icon) {
  context.prompter.Message(text, page, icon, PromptButtons::Ok);
}

}  // namespace

std::string BrowserOfProgram(std::string_view program) {
  const std::string name = AsciiLower(FileNameOf(program));
  if (name.empty()) return {};
  if (name == "iexplore.exe") return "Internet Explorer";
  for (const TBrowserKind& kind : BrowserKinds())
    if (name == kind.Program) return kind.Name;
  return {};
}

std::string HijackInArguments(std::string_view arguments) {
  bool address = false;
  for (const std::string& original : ArgumentWords(arguments)) {
    // A browser takes a quoted word's blanks off an address ("  http://x").
    const std::string word = AsciiLower(TrimAtOrBelow(original, ' '));
    if (word.empty()) continue;
    if (word[0] == '-' || word[0] == '/') {
      // The browsers take a switch after "--", "-" or "/".
      const size_t start = word.find_first_not_of("-/");
      const std::string_view name = start == std::string::npos ? std::string_view() : std::string_view(word).substr(start);
      if (name.starts_with("load-extension") || name.starts_with("disable-extensions-except"))
        return "an extension switch";
      // A switch's own value may be the address ("--homepage=http://...").
      const size_t equals = word.find('=');
      address = address || (equals != std::string::npos && IsAddress(std::string_view(word).substr(equals + 1)));
      continue;
    }
    address = address || IsAddress(word) || IsBareDomain(word);
  }
  return address ? "an address" : "";
}

std::vector<TShortcutFolder> BrowserShortcutFolders(Shell& shell) {
  std::vector<TShortcutFolder> folders;
  const auto add = [&](std::string folder, bool tree) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (folder.empty()) return;
    // Where the system gives one folder twice (an old Windows' one
    // profile), its shortcuts are listed once.
    for (const TShortcutFolder& known : folders)
      if (AsciiEqualsNoCase(known.Path, folder)) return;
    folders.push_back({std::move(folder), tree});
  };
  add(GetSpecialFolderPath(shell, Csidl::DesktopFolder), false);
  add(GetSpecialFolderPath(shell, Csidl::CommonDesktopFolder), false);
  add(GetSpecialFolderPath(shell, Csidl::StartMenu), true);
  add(GetSpecialFolderPath(shell, Csidl::CommonStartMenu), true);
  std::string roaming = GetSpecialFolderPath(shell, Csidl::AppData);
  while (!roaming.empty() && roaming.back() == '\\') roaming.pop_back();
  if (!roaming.empty()) add(roaming + "\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar", false);
  return folders;
}

std::vector<TBrowserShortcut> FindBrowserShortcuts(Platform& platform) {
  std::vector<TBrowserShortcut> found;
  for (const TShortcutFolder& folder : BrowserShortcutFolders(platform.shell))
    AddShortcutsIn(platform, folder.Path, folder.Tree ? kFolderDepth : 0, found);
  return found;
}

std::string BrowserShortcutItem(const TBrowserShortcut& shortcut) {
  return shortcut.File + " -> " + shortcut.Target + " " + shortcut.Arguments;
}

bool ClearShortcutArguments(TAppContext& context, const TBrowserShortcut& shortcut, const std::string& page) {
  Platform& platform = context.platform;
  const std::string& file = shortcut.File;
  const ShortcutInfo now = platform.shell.ReadShortcut(file);
  if (now.result < 0 || now.arguments != shortcut.Arguments || !AsciiEqualsNoCase(now.target, shortcut.Target)) {
    Tell(context, "The shortcut \"" + file + "\" is no longer as the scan found it. Nothing was changed; scan again.",
         page, PromptIcon::Warning);
    return false;
  }
  if (platform.files.LockState(file) == FileLock::Refused) {
    context.Elevation.TellRefused(NeedsAdministratorText("clear the arguments of the shortcut", file), page);
    return false;
  }
  std::string id;
  try {
    id = context.Backups.SaveFile(file, platform.files.ReadBytes(file, kShortcutFileLimit), page,
                                  std::string(kBrowserShortcutHijack) + ": " + FileNameOf(file));
  } catch (const FileError&) {
    Tell(context, "Can not back up the shortcut \"" + file + "\": it can not be read. Nothing was changed.", page,
         PromptIcon::Warning);
    return false;
  } catch (const BackupError& error) {
    Tell(context, "Can not back up the shortcut \"" + file + "\": " + error.what() + " Nothing was changed.", page,
         PromptIcon::Warning);
    return false;
  }
  const int32_t written = platform.shell.WriteShortcutArguments(file, "");
  const ShortcutInfo after = platform.shell.ReadShortcut(file);
  if (written < 0 || after.result < 0 || !after.arguments.empty()) {
    Tell(context, "The arguments of the shortcut \"" + file + "\" could not be cleared. Its backup " + id +
                      " holds it as it was.",
         page, PromptIcon::Warning);
    return false;
  }
  Tell(context, "The shortcut \"" + file + "\" starts " + shortcut.Browser +
                    " without arguments now. As it was, it is saved in the backup " + id + ".",
       page, PromptIcon::Information);
  return true;
}

}  // namespace tw
