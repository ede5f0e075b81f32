#pragma once
// The one page protocol of the main window. Every page (home, options, the
// scan pages and every tool page) is a TPage: made when the frame is built
// (no windows yet), its controls built the first time it is shown, entered by
// its navigation item (filled when empty), refreshed, and its rows given as
// text. Its controls live in one container window whose procedure routes
// their commands and notifications to the page, so a page's handlers live
// with the page. The page table (app/PageTable_win.h) lists the pages.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "pagekit/AppContext.h"
#include "pagekit/Frame.h"
#include "pagekit/PageText.h"

namespace tw {

// The fonts of the main window, shared by every page.
struct TFonts {
  HFONT ui = nullptr, bold = nullptr, title = nullptr, heading = nullptr, caption = nullptr;
  HFONT link = nullptr, linkHot = nullptr;
};

// The frame as a Win32 page sees it: the shared drawing resources and the
// status bar's automatic hints.
class TWinFrame : public TFrame {
 public:
  virtual HINSTANCE Instance() const = 0;
  virtual int Dpi() const = 0;
  virtual const TFonts& Fonts() const = 0;
  // The shared small images (ImageListMain); may be null where nothing is
  // shown. An image shows its picture once UseImage has been asked for it.
  virtual HIMAGELIST Images() const = 0;
  // Readies an image of Images() for showing (its picture is fetched the
  // first time) and gives its index back; a negative index comes back as is.
  virtual int UseImage(int index) = 0;
  // An image of Images() showing the icon of the file type a command runs
  // (fetched once per type), ready for showing; -1 when there is none.
  virtual int FileTypeImage(std::string_view command) = 0;
  // The status bar shows `hint` while the mouse is over `control`.
  virtual void SetControlHint(HWND control, const std::string& hint) = 0;
};

class TPage {
 public:
  TPage(TAppContext& context, TWinFrame& frame, int index) : context_(context), frame_(frame), index_(index) {}
  virtual ~TPage();
  TPage(const TPage&) = delete;
  TPage& operator=(const TPage&) = delete;

  int Index() const { return index_; }
  HWND Handle() const { return hwnd_; }
  bool Built() const { return hwnd_ != nullptr; }
  // Builds the container on `panel` and the page's controls, once.
  void Build(HWND panel);
  // Places the container within its panel: below the title band, unless the
  // page draws its own heading.
  void FitToPanel(int titleHeight);
  virtual bool OwnHeading() const { return false; }

  // The navigation item: fills the page when it was never filled, then shows it.
  virtual void Enter();
  // Fills the page again from the system (the tool bar's "Refresh").
  virtual void Refresh() {}
  // The frame shows the page: the controls show the model as it is now.
  virtual void Shown() {}
  // The rows as text.
  virtual TPageText Text() = 0;
  // Work another page asks for; false when this page has none of that kind.
  // PageAction::Refresh is Refresh unless the page takes it itself.
  virtual bool RunAction(PageAction) { return false; }
  // The window is closing: end work that would call into the page (a scan).
  // True when the page may go now; false when the close must wait. A page
  // need not count its own handlers: the frame waits for every handler
  // running (a message box, a dialog, a wait serving messages) to return
  // before any page goes.
  virtual bool Stop() { return true; }
  // The captions of the page's controls that show the shield, in the order
  // they were made.
  const std::vector<std::string>& ShieldedCaptions() const { return shielded_; }

 protected:
  virtual void CreateControls() = 0;
  virtual void Layout(int width, int height) = 0;
  virtual void Command(int /*id*/, int /*code*/, HWND /*control*/) {}
  virtual LRESULT Notify(NMHDR& /*header*/) { return 0; }
  virtual void ContextMenu(HWND /*control*/, POINT /*screen*/) {}
  // Any other message of the container; true when handled.
  virtual bool Message(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*result*/) {
    return false;
  }
  // The container's background.
  virtual COLORREF Background() const { return GetSysColor(COLOR_WINDOW); }

  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }
  const TFonts& Fonts() const { return frame_.Fonts(); }
  // A child control of the container with the page's font.
  HWND AddControl(const char* className, const char* text, DWORD style, int id, HWND parent = nullptr);
  void Inform(const std::string& text, const std::string& caption);
  // Whether the control of that caption shows the shield: its action needs
  // an administrator (the table in pagekit/Elevation.h) and the run is not
  // elevated. Asked as each control is made.
  bool ShowsShield(const char* caption);

  // For work that waits with the window answering (another program run and
  // waited for): while a TWaiting lives the page takes no input, the
  // navigation bar is disabled and the status bar says what is waited for;
  // all of it is undone however the work ends.
  class TWaiting {
   public:
    TWaiting(TPage& page, const std::string& hint);
    ~TWaiting();
    TWaiting(const TWaiting&) = delete;
    TWaiting& operator=(const TWaiting&) = delete;

   private:
    TPage& page_;
    HWND focus_ = nullptr;  // the page's control that had the focus
  };

  TAppContext& context_;
  TWinFrame& frame_;
  const int index_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  // Set once Enter has filled the page.
  bool filled_ = false;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  HBRUSH brush_ = nullptr;
  std::vector<std::string> shielded_;
};

// A page whose tools are not built yet: its title band alone, and its
// "Quick Guide" button where it has one.
class TTitlePage final : public TPage {
 public:
  using TPage::TPage;
  TPageText Text() override;
  // The tool bar holding "Quick Guide"; null when the page has none.
  HWND QuickGuideBar() const { return quickGuideBar_; }

 private:
  void CreateControls() override;
  void Layout(int, int) override {}
  void Command(int id, int code, HWND control) override;

  HWND quickGuideBar_ = nullptr;
};

}  // namespace tw
