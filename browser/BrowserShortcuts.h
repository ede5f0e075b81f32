#pragma once
// Browser shortcuts that open more than the browser: a .lnk on the user's or
// the public desktop, in the user's or every user's Start menu (with its
// subfolders), or pinned to the task bar, whose target is a browser's program
// and whose arguments hold an address (which then opens at every start, in
// place of the start page) or a switch that loads an extension from a
// folder. Adware appends these to the shortcuts the browser's installer
// made. The repair clears the arguments; the shortcut as it was is saved in
// the backups first.
#include <string>
#include <string_view>
#include <vector>

#include "pagekit/AppContext.h"

namespace tw {

// The hijack code of these rows.
inline constexpr char kBrowserShortcutHijack[] = "Browser Shortcut";
inline constexpr int kBrowserShortcutImage = 31;

struct TBrowserShortcut {
  std::string File;  // the .lnk
  std::string Browser;
  std::string Target;
  std::string Arguments;
  std::string Found;  // what of the arguments makes it a row: "an address", "an extension switch"
};

// The browser a program path belongs to ("" for none), by its file name.
std::string BrowserOfProgram(std::string_view program);
// What of a browser's arguments is worth a row ("" for nothing): an address
// (http:, https:, www., a bare domain name) given as an argument of its own,
// or --load-extension / --disable-extensions-except.
std::string HijackInArguments(std::string_view arguments);

// The folders looked at, in order: the desktops, the Start menus (with the
// folders inside them), the pinned task bar. Those the system does not
// have are left out, and one given twice is looked at once.
struct TShortcutFolder {
  std::string Path;  // without a closing backslash
  bool Tree = false;
};
std::vector<TShortcutFolder> BrowserShortcutFolders(Shell& shell);
// Every browser shortcut found there whose arguments HijackInArguments names.
std::vector<TBrowserShortcut> FindBrowserShortcuts(Platform& platform);

// The hijack row's item: the shortcut file, the browser's program and its arguments.
std::string BrowserShortcutItem(const TBrowserShortcut& shortcut);

// Clears the shortcut's arguments: it is read again (a shortcut changed
// since it was found is left alone and the user told), its bytes saved in
// the backups, then its arguments cleared and read back. A shortcut the
// user may not change (the public desktop's, the common Start menu's, for a
// program not run as administrator) is refused before any backup, through
// the elevation's message. True only when the shortcut now has no arguments;
// every outcome is told.
bool ClearShortcutArguments(TAppContext& context, const TBrowserShortcut& shortcut, const std::string& page);

}  // namespace tw
