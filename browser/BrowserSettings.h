#pragma once
// The browser settings page as data: the browser's start, search and local
// pages, window caption, search bar, download folder and version, as boxes
// the user edits, with the buttons that put a blank or the maker's default
// address in, and "Save Settings", which repairs what a hijacker changed.
//
// Saving writes only what the user changed: a box left as it was read writes
// nothing (so a value the page never read, or one that never existed, is not
// overwritten or created empty), a value that already holds the box's text is
// left alone, and every value overwritten is saved into the backups first. A
// write the system refuses stops the save and is told to the user together
// with what had been saved before it.
//
// The machine's values are kept in both registry views on 64-bit Windows,
// one for each kind of browser: the page reads the other view's too and
// shows those that differ (as rows of their own in Text), and a save repairs
// a changed value in every view that holds it.
#include <array>
#include <optional>
#include <string>

#include "pagekit/AppContext.h"
#include "pagekit/PageText.h"

namespace tw {

// The boxes, top to bottom.
enum class BrowserBox : int {
  Version,
  Caption,
  HomePage,
  DefaultPage,
  SearchPage,
  DefaultSearchPage,
  SearchBar,
  LocalPage,
  DownloadPath,
};
inline constexpr int kBrowserBoxCount = 9;

inline constexpr char kBrowserSettingsCaption[] = "Browser Settings";
inline constexpr char kBlankPage[] = "about:blank";
inline constexpr char kDownloadFolderPrompt[] = "Select a directory";

// The browser maker's hosts in the default addresses ("Use Default").
struct BrowserDefaultHosts {
  std::string Web = "www.microsoft.com";
  std::string Search = "ie.search.msn.com";
};

struct TBrowserBox {
  std::string Text;
  // What was read for the box when the page was last entered; "Restore
  // Settings" puts it back.
  std::string Hint;
  // The user changed the box since (typing, a button), or "Restore
  // Settings" put back a text a save had replaced.
  bool Changed = false;
  // A save wrote the box's text since it was read: the registry no longer
  // holds the hint.
  bool Written = false;
  // For a box of the machine's keys: what the other registry view holds,
  // when it holds the value and it differs from the build's own view's.
  std::optional<std::string> OtherView;
};

class TBrowserSettings {
 public:
  explicit TBrowserSettings(TAppContext& context, BrowserDefaultHosts hosts = {});

  // The box's label: "IE Version:", "HomePage:"...
  static const char* Label(BrowserBox box);
  // The address "Use Default" (or "Use Blank") puts into the box; "" for a
  // box without one.
  std::string DefaultAddress(BrowserBox box) const;

  // Reads every box but the caption from the registry (text and hint). A key
  // or value that cannot be read leaves its box empty.
  void Read();
  const TBrowserBox& Box(BrowserBox box) const { return boxes_[static_cast<int>(box)]; }
  // The user's text for a box.
  void SetText(BrowserBox box, std::string text);
  // "Use Blank", "Use Default", "Clear". The box counts as changed even when
  // it showed that text already: the box shows one of the values it is
  // saved into (the user's start page, one of the search values), and the
  // others, which the page does not show, may hold a hijacker's address
  // that the save then repairs. The caption's box starts empty without the
  // title having been read, and "Clear" must still empty the title.
  void UseDefault(BrowserBox box) { Put(box, DefaultAddress(box)); }
  void Clear(BrowserBox box) { Put(box, std::string()); }
  // "Customize...": the folder the user picks goes into the download box.
  void ChooseDownloadFolder();
  // "Restore Settings": every box back to what was read. A box a save wrote
  // since counts as changed, so that the next save writes what was read
  // back; the caption, never read, is only emptied.
  void Restore();
  // "Save Settings". True when every changed value is written (or nothing
  // needed writing); otherwise the user has been told what was not saved.
  bool Save();

  // What the other registry view holds for the box, for the box's hint:
  // "In the 32-bit view: ..."; "" when it holds the same or nothing.
  std::string OtherViewText(BrowserBox box) const;

  // The boxes as label/value rows; after a box of the machine's keys whose
  // value differs in the other view, a row for that view ("Default Page
  // (32-bit view)").
  TPageText Text() const;

 private:
  TBrowserBox& At(BrowserBox box) { return boxes_[static_cast<int>(box)]; }
  // The text, marked changed whatever the box held.
  void Put(BrowserBox box, std::string text) {
    At(box).Text = std::move(text);
    At(box).Changed = true;
  }

  TAppContext& context_;
  BrowserDefaultHosts hosts_;
  std::array<TBrowserBox, kBrowserBoxCount> boxes_;
};

}  // namespace tw
