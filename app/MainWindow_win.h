#pragma once
// TForm1: the main window, the frame around the pages. It owns the shared
// context and the pages of the page table for the whole run, shows one page
// at a time, and serves what the pages ask of the window (TWinFrame). The
// handlers are spread over files by area: lifecycle here, and
// Navigation_win.cpp, Banner_win.cpp and Links_win.cpp. No feature lives
// here: each page's work is in its own page.
#include <windows.h>
#include <commctrl.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/HelpTopics.h"
#include "app/NavigationBar_win.h"
#include "app/TrayIcon_win.h"
#include "app/sound/WavPlayer.h"
#include "common/Prompter.h"
#include "pagekit/AppContext.h"
#include "pagekit/Controls_win.h"
#include "pagekit/DataModuleMain_win.h"
#include "pagekit/Navigation.h"
#include "pagekit/OutsideLinks.h"
#include "pagekit/Page_win.h"
#include "pagekit/Panel_win.h"
#include "pagekit/StatusBar_win.h"
#include "platform/Platform.h"

namespace tw {

inline constexpr const char kIdleHint[] = "For Help,Press F1";
// The updater, a program of its own that may not be installed.
inline constexpr const char kUpdaterFile[] = "Uplinker.exe";
inline constexpr const char kUpdaterName[] = "Live Update";
// The first start that hides the window to the tray says where it went, in a
// balloon; this key of section "Main" of Common.ini records that it did.
inline constexpr const char kFirstRunKey[] = "FirstRunDone";
inline constexpr const char kFirstRunTitle[] = "Tidewall is running";
inline constexpr const char kFirstRunText[] =
    "Tidewall keeps running in the notification area, beside the clock. Click its icon to open the window, "
    "right-click it for the menu. No icon? Click the arrow beside the clock.";
// Told at start when Ref.dbd is missing or damaged: these two around the
// archive's reason.
inline constexpr const char kNoArchiveMessage[] = "The signature archive could not be read:\r\n";
inline constexpr const char kNoArchiveAdvice[] =
    "\r\n\r\nNo scan can run until the program is reinstalled; the quarantine and the tools work as usual.";

// What the main window reaches outside itself through.
struct FormServices {
  TAppSystem system;
  Prompter& prompter;
  SoundOutput& sound;
  TDataModuleMain& dataModule;
  LinkSettings links = DefaultLinkSettings();
  // The program folder, ending in a backslash; "" for the running executable's.
  std::string appPath;
  // Ends the message loop (the application's terminate request).
  std::function<void()> terminate = [] { PostQuitMessage(0); };
  // The page entered once the start is finished (the command line's
  // `/page N`); nothing for the home page.
  std::optional<int> startPage;
};

class TForm1 final : public TWinFrame {
 public:
  static constexpr const char* kClassName = "TForm1";

  TForm1(HINSTANCE instance, FormServices services);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Starts fetching the system icons of the window's first sight (the
  // navigation bar, the banner, the home page) on a worker, so that they are
  // read while the window is made.
  static void PrefetchIcons(TDataModuleMain& dataModule, int dpi);
  // Creates the window (running FormCreate). False when the window could not be made.
  bool Create();
  HWND Handle() const { return hwnd_; }
  // Keyboard access for the message loop: accelerators (F1, F3), Tab and
  // mnemonics, and the status bar's automatic hints. True when handled.
  bool PreTranslateMessage(MSG& msg);

  TAppContext& Context() { return *context_; }
  // A page of the page table (made at start-up; its controls when first shown).
  TPage& Page(int index) { return *pages_.at(index); }
  template <class PageType>
  PageType& PageAs(int index) {
    return dynamic_cast<PageType&>(Page(index));
  }
  // The page with its controls built (they are otherwise built when it is first shown).
  TPage& BuiltPage(int index);
  bool CloseHintShown() const { return CloseHintShown_; }
  bool MinimizeHintShown() const { return MinimizeHintShown_; }

  // What the window shows.
  int ActivePageIndex() const { return PageControl1_.ActivePageIndex(); }
  std::string HintText() const;  // panel 0 of HintBar
  std::string WebAddressPanelText() const;  // panel 1
  TRzGroupBar& NavigationBar() { return RzGroupBar1_; }
  TTrayIcon& TrayIcon1() { return TrayIcon1_; }
  HMENU PMMain() const { return PMMain_; }
  HMENU PM1() const { return PM1_; }
  TWavPlayer& SoundP() { return SoundP_; }
  int PageTitleHeight() const { return Scale(44); }
  const std::string& ExePath() const { return context_->ExePath; }
  const LinkSettings& Links() const { return services_.links; }

  // TFrame.
  void ShowPage(int index) override;
  void EnterPage(int index) override;
  bool RunPageAction(int index, PageAction action) override;
  void SetHint(const std::string& text) override;
  void SetNavigationEnabled(bool enabled) override;
  void PlayAlarm() override;
  THandOver& HandOver() override { return handOver_; }
  // TWinFrame.
  HINSTANCE Instance() const override { return instance_; }
  int Dpi() const override { return dpi_; }
  const TFonts& Fonts() const override { return fonts_; }
  HIMAGELIST Images() const override { return services_.dataModule.ImageListMain(); }
  int UseImage(int index) override { return services_.dataModule.UseImage(index); }
  int FileTypeImage(std::string_view command) override { return services_.dataModule.FileTypeImage(command); }
  void SetControlHint(HWND control, const std::string& hint) override { hints_[control] = hint; }

  // Lifecycle handlers.
  void FormCreate();
  void InitMainWindow();
  // The start-up work the first sight of the window does not need, in two
  // steps that each run once: TakeStartValues as the first message of the
  // loop, SettleStart just after the program first waits for input. Runs
  // what is left of both; later calls do nothing.
  void FinishStart();
  bool StartFinished() const { return startFinished_; }
  void FormActivate();
  void FormCloseQuery();
  void FormResize();
  SIZE laidOut_{-1, -1};  // the client size FormResize last laid out
  void Timer1Timer();
  void Timer2Timer();
  void Timer3Timer();
  void ExitProgram1Click();
  // "Restart as administrator" (the tray menu and the banner's menu, while
  // the run is not elevated): the elevated instance starts on the page on
  // screen, and this one ends once it runs.
  void RestartAsAdministrator1Click();
  // The window goes as "Exit Program" would have it go, whatever the
  // tray setting says: another instance has taken over.
  void EndForRestart();
  bool EndingForRestart() const { return endingForRestart_; }

  // Navigation: runs the item of the page table that sends `command`; false
  // when no item does.
  bool Navigate(int command);
  void Help2Click();
  void Dictionary1Click();

  // Tray, banner and links.
  void TrayIcon1Click();
  void TrayIcon1MinimizeToTray();
  void MainForm1Click();
  void Recommendtofriend1Click();
  void HomePage1Click();
  void ContactUs1Click();
  void GetHelp1Click();
  void CheckUpdate1Click();
  void Label14Click();
  void Label23Click();
  void UserManual1Click();
  void HomePage2Click();
  void ContactUs2Click();
  void BannerLinkMouseMove(int link);  // 0 "Live Update", 1 "Help"
  void BannerPictureMouseMove();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void HandleCommand(int id);

  void CreateFonts();
  void CreateControls();
  void CreateMenus();
  void CreateShortcuts();
  void CreateBanner();
  void TakeBannerIcons();
  // The banner's "Live Update" and "Help" pictures.
  static const TStockIcon kBannerIcons[2];
  // The signature tables, the ignore list, the home page's windows (or the
  // page on screen) with their values, the short-cuts, the start-up scan's
  // page: all before the first paint.
  void TakeStartValues();
  // The menus, the tray icon, the status bar's timer, the settings written back.
  void SettleStart();
  void CreatePages();
  void DestroyPages();
  // Whether a handler other than the frame's message asking is running.
  bool InsideHandler() const;
  // Whether the window may go now (the pages asked to stop first); if not,
  // the close timer asks again.
  bool ReadyToEnd();
  // The close timer: the end asked for, once the window is free for it.
  void EndWhenFree();
  void LayoutBanner();
  // Where the banner draws the product name.
  RECT BannerNameRect() const;
  void SetNavigationColours();
  void OpenWithShell(const std::string& target);
  // The help file at its contents, or, with a topic, in the help viewer at it.
  void OpenHelp(std::string_view topic = {});
  // Opens a program that ships apart from Tidewall (the updater, the pop-up
  // blocker) from the program folder; when it is not there the user is told
  // so, in words naming `name`, instead of the shell's silence.
  void OpenOutsideProgram(const std::string& file, const std::string& name);
  void PopupPM1();
  int Scale(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  HINSTANCE instance_;
  FormServices services_;
  std::unique_ptr<TAppContext> context_;
  std::array<std::unique_ptr<TPage>, kPageCount> pages_;
  THandOver handOver_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  bool activated_ = false;
  bool scanPageAtFinish_ = false;  // the first activation asked for the scan page
  bool startValuesTaken_ = false;
  bool startFinished_ = false;
  // An end asked for waits for a page that cannot stop at once (a scan
  // unwinding) and for the handler running to return: the window's close
  // (closePending_), "Exit Program" (quitPending_).
  bool closePending_ = false;
  bool quitPending_ = false;
  // HandlersRunning() as the frame's innermost message came.
  int messageDepth_ = 0;
  bool endingForRestart_ = false;

  bool CloseHintShown_ = false;
  bool MinimizeHintShown_ = false;

  // Fonts.
  TFonts fonts_;
  HFONT bannerFont_ = nullptr, bannerLinkFont_ = nullptr, bannerLinkHotFont_ = nullptr;

  // Frame.
  TStatusBar HintBar_;
  TPanel banner_;
  TViewControl Label14_, Label23_;
  TRzGroupBar RzGroupBar1_;
  TPageControl PageControl1_;
  HMENU PMMain_ = nullptr, PM1_ = nullptr;
  HACCEL accelerators_ = nullptr;
  TTrayIcon TrayIcon1_;
  TWavPlayer SoundP_;
  std::map<HWND, std::string> hints_;
  HWND hintSource_ = nullptr;
};

}  // namespace tw
