#include "app/MainWindow_win.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "app/HomePage_win.h"
#include "app/PageTable_win.h"
#include "app/sound/WavSynth.h"
#include "pagekit/ControlIds.h"
#include "pagekit/Navigation.h"
#include "pagekit/Shield_win.h"
#include "pagekit/WinBoundary_win.h"
#include "pagekit/art/Pictures.h"

namespace tw {
namespace {

constexpr UINT_PTR kTimer1 = 1;  // status bar reset, every 3 s
constexpr UINT_PTR kTimer2 = 2;  // start-up scan, once, 500 ms
constexpr UINT_PTR kTimer3 = 3;  // start-up show or hide, once, 100 ms
constexpr UINT_PTR kCloseTimer = 4;  // a close waiting for a page to stop
constexpr UINT_PTR kSettleTimer = 5;  // the start's last step, once, just after the first wait for input
// Posted by the hand-over when a worker queued a call.
constexpr UINT kServeHandOver = WM_APP + 0x51;
// The start-up's values once the window is up (TakeStartValues), posted so
// that they come as soon as the message loop starts, before any input or timer.
constexpr UINT kFinishStart = WM_APP + 0x52;
// Posted when an elevated instance runs: the window goes once the handler
// that started it (a page's, perhaps) has returned.
constexpr UINT kEndForRestart = WM_APP + 0x53;
constexpr int kBannerHeight = 75;
constexpr int kNavigationWidth = 193;

}  // namespace

TForm1::TForm1(HINSTANCE instance, FormServices services)
    : instance_(instance),
      services_(std::move(services)),
      context_(std::make_unique<TAppContext>(services_.system, services_.prompter, services_.links, services_.appPath)),
      handOver_([this] {
        if (hwnd_) PostMessageA(hwnd_, kServeHandOver, 0, 0);
      }),
      SoundP_(services_.sound) {
  context_->Elevation.EndForRestart = [this] { EndForRestart(); };
  context_->Elevation.CurrentPage = [this] { return ActivePageIndex() >= 0 ? ActivePageIndex() : int{kHomePage}; };
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TForm1::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = services_.dataModule.ProgramIconLarge();
    wc.hIconSm = services_.dataModule.ProgramIconSmall();
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
    TViewControl::RegisterClass(instance);
    TPanel::RegisterClass(instance);
    TRzGroupBar::RegisterClass(instance);
    TStatusBar::RegisterClass(instance);
    registered = true;
  }
  // The alarm: asynchronous, played once, from a WAV held in memory.
  SoundP_.SetAsynchronous(true);
  SoundP_.SetLooped(false);
  SoundP_.SetSoundType(TSoundType::stCustom);
}

void TForm1::PlayAlarm() {
  // Made when first wanted: the synthesis takes about a millisecond, which
  // the start need not wait for.
  if (SoundP_.WAVEStream().Empty()) SoundP_.SetWAVEStream({"Alarm.wav", SynthesizeAlarmWav()});
  SoundP_.Play();
}

TForm1::~TForm1() {
  TrayIcon1_.SetVisible(false);
  // The pages go with the window (WM_DESTROY), while it still exists.
  if (hwnd_) DestroyWindow(hwnd_);
  DestroyPages();
  for (HFONT font : {fonts_.ui, fonts_.bold, fonts_.title, fonts_.heading, fonts_.caption, fonts_.link,
                     fonts_.linkHot, bannerFont_, bannerLinkFont_, bannerLinkHotFont_})
    if (font) DeleteObject(font);
  for (HMENU menu : {PMMain_, PM1_})
    if (menu) DestroyMenu(menu);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

void TForm1::PrefetchIcons(TDataModuleMain& dataModule, int dpi) {
  std::vector<int> slots;
  for (const NavigationGroup& group : NavigationGroups(std::string()))
    for (const NavigationItem& item : group.items) slots.push_back(item.imageIndex);
  std::vector<std::pair<TStockIcon, int>> others;
  for (const TStockIcon& icon : kBannerIcons) others.emplace_back(icon, MulDiv(16, dpi, 96));
  for (const TStockIcon& icon : THomePage::LinkIcons()) others.emplace_back(icon, MulDiv(32, dpi, 96));
  dataModule.Prefetch(slots, std::move(others));
}

bool TForm1::Create() {
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The window's first size, within the screen's work area at any scaling.
  RECT work{0, 0, Scale(920), Scale(700)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int width = std::min<int>(Scale(920), work.right - work.left);
  const int height = std::min<int>(Scale(700), work.bottom - work.top);
  hwnd_ = CreateWindowExA(WS_EX_CONTROLPARENT, kClassName, "Tidewall Pro", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                          CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr, nullptr, instance_, this);
  return hwnd_ != nullptr;
}

LRESULT CALLBACK TForm1::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return RouteWindowMessage(hwnd, message, wParam, lParam, &TForm1::hwnd_, &TForm1::HandleMessage);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Which depth of handlers this message is (InsideHandler).
  struct Restore {
    int& depth;
    const int before;
    ~Restore() { depth = before; }
  } restore{messageDepth_, std::exchange(messageDepth_, HandlersRunning())};
  switch (message) {
    case WM_CREATE:
      SetExceptionOwner(hwnd_);
      CreateFonts();
      CreateControls();
      // Laid out before the pages are made, so the home page is built at
      // its size and the first show moves nothing.
      FormResize();
      FormCreate();
      return 0;
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        // Minimising hides the window, leaving the tray icon.
        FinishStart();
        TTrayIcon::HideMainForm(hwnd_);
        TrayIcon1MinimizeToTray();
        return 0;
      }
      // The first show sends the size the window was made with: laid out already.
      if (LOWORD(lParam) != laidOut_.cx || HIWORD(lParam) != laidOut_.cy) FormResize();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {Scale(640), Scale(480)};
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) FormActivate();
      return DefWindowProcA(hwnd_, message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kTimer1) Timer1Timer();
      if (wParam == kTimer2) Timer2Timer();
      if (wParam == kTimer3) Timer3Timer();
      if (wParam == kCloseTimer) EndWhenFree();
      if (wParam == kSettleTimer) FinishStart();
      return 0;
    case kServeHandOver:
      handOver_.Serve();
      return 0;
    case kFinishStart:
      TakeStartValues();
      // The rest with a timer, which comes only once nothing else is queued:
      // the program waits for input first, and the tray icon and the
      // settings file follow.
      if (!startFinished_) SetTimer(hwnd_, kSettleTimer, USER_TIMER_MINIMUM, nullptr);
      return 0;
    case kEndForRestart:
      closePending_ = true;
      FormCloseQuery();
      return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM: {
      // The shield beside "Restart as administrator".
      LRESULT result = 0;
      if (AnswerShieldMenuItem(message, lParam, dpi_, result)) return result;
      return DefWindowProcA(hwnd_, message, wParam, lParam);
    }
    case WM_COMMAND:
      // The frame's own menus, short-cuts and navigation items: the pages'
      // controls report to their pages.
      HandleCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      FormCloseQuery();
      return 0;
    case WM_DESTROY:
      DestroyPages();
      KillTimer(hwnd_, kTimer1);
      KillTimer(hwnd_, kTimer2);
      KillTimer(hwnd_, kTimer3);
      KillTimer(hwnd_, kCloseTimer);
      KillTimer(hwnd_, kSettleTimer);
      TrayIcon1_.SetVisible(false);
      services_.terminate();
      return 0;
    default:
      return DefWindowProcA(hwnd_, message, wParam, lParam);
  }
}

void TForm1::HandleCommand(int id) {
  if (Navigate(id)) return;
  switch (id) {
    case IDM_Help2: Help2Click(); return;
    case IDM_Dictionary1: Dictionary1Click(); return;
    case IDM_MainForm1: MainForm1Click(); return;
    case IDM_Recommendtofriend1: Recommendtofriend1Click(); return;
    case IDM_HomePage1: HomePage1Click(); return;
    case IDM_ContactUs1: ContactUs1Click(); return;
    case IDM_GetHelp1: GetHelp1Click(); return;
    case IDM_CheckUpdate1: CheckUpdate1Click(); return;
    case IDM_ExitProgram1: ExitProgram1Click(); return;
    case IDM_RestartAsAdministrator1:
    case IDM_RestartAsAdministrator2: RestartAsAdministrator1Click(); return;
    case IDM_UserManual1: UserManual1Click(); return;
    case IDM_HomePage2: HomePage2Click(); return;
    case IDM_ContactUs2: ContactUs2Click(); return;
    default: break;
  }
}

void TForm1::CreateFonts() {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTA base = metrics.lfMessageFont;
  fonts_.ui = CreateFontIndirectA(&base);
  LOGFONTA f = base;
  f.lfWeight = FW_BOLD;
  fonts_.bold = CreateFontIndirectA(&f);
  f.lfHeight = -Scale(16);
  fonts_.title = CreateFontIndirectA(&f);
  f.lfHeight = -Scale(14);
  fonts_.heading = CreateFontIndirectA(&f);
  f.lfHeight = -Scale(20);
  fonts_.caption = CreateFontIndirectA(&f);
  f = base;
  f.lfUnderline = TRUE;
  fonts_.linkHot = CreateFontIndirectA(&f);
  fonts_.link = CreateFontIndirectA(&base);
  f = base;
  f.lfWeight = FW_BOLD;
  bannerLinkFont_ = CreateFontIndirectA(&f);
  f.lfUnderline = TRUE;
  bannerLinkHotFont_ = CreateFontIndirectA(&f);
  LOGFONTA banner{};
  banner.lfHeight = -Scale(19);
  banner.lfWeight = FW_BOLD;
  banner.lfQuality = CLEARTYPE_QUALITY;
  lstrcpyA(banner.lfFaceName, "Verdana");
  bannerFont_ = CreateFontIndirectA(&banner);
}

void TForm1::CreateControls() {
  HintBar_.Create(hwnd_, IDC_HintBar, fonts_.ui);
  HintBar_.SetParts({Scale(700), Scale(900)});
  HintBar_.SetText(0, kIdleHint);
  HintBar_.SetText(1, "\t" + services_.links.WebAddressCaption);  // a tab centres the text

  CreateBanner();

  RzGroupBar1_.Create(hwnd_, IDC_NavigationBar, [this](int image) { return services_.dataModule.SmallIcon(image); },
                      dpi_);
  RzGroupBar1_.SetGroups(NavigationGroups(HostOf(services_.links.LookupSiteAddress)));
  RzGroupBar1_.OnHint = [this](const std::string& hint) {
    hintSource_ = RzGroupBar1_.Handle();
    SetHint(hint);
  };

  PageControl1_.Create(hwnd_, IDC_PageControl1, fonts_.title, PageTitleHeight());
}

void TForm1::CreateMenus() {
  if (PMMain_) return;
  PMMain_ = CreatePopupMenu();
  AppendMenuA(PMMain_, MF_STRING, IDM_MainForm1, "Show");
  AppendMenuA(PMMain_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(PMMain_, MF_STRING, IDM_Recommendtofriend1, "Tell To Friend");
  AppendMenuA(PMMain_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(PMMain_, MF_STRING, IDM_HomePage1, "Home Page");
  AppendMenuA(PMMain_, MF_STRING, IDM_ContactUs1, "Technical Support");
  AppendMenuA(PMMain_, MF_STRING, IDM_GetHelp1, "Get Help");
  AppendMenuA(PMMain_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(PMMain_, MF_STRING, IDM_CheckUpdate1, "Check Update");
  // An elevated run has nothing to restart into.
  const bool offerRestart = !context_->Elevation.Elevated();
  if (offerRestart) {
    AppendMenuA(PMMain_, MF_STRING, IDM_RestartAsAdministrator1, kRestartAsAdministratorCaption);
    ShowShieldOnMenuItem(PMMain_, IDM_RestartAsAdministrator1);
  }
  AppendMenuA(PMMain_, MF_STRING, IDM_ExitProgram1, "Exit Program");
  SetMenuDefaultItem(PMMain_, IDM_MainForm1, FALSE);

  PM1_ = CreatePopupMenu();
  AppendMenuA(PM1_, MF_STRING, IDM_UserManual1, "View User Manual");
  AppendMenuA(PM1_, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(PM1_, MF_STRING, IDM_HomePage2, "Visit Home Page");
  AppendMenuA(PM1_, MF_STRING, IDM_ContactUs2, "Technical Support");
  if (offerRestart) {
    AppendMenuA(PM1_, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(PM1_, MF_STRING, IDM_RestartAsAdministrator2, kRestartAsAdministratorCaption);
    ShowShieldOnMenuItem(PM1_, IDM_RestartAsAdministrator2);
  }
}

void TForm1::CreateShortcuts() {
  if (accelerators_) return;
  // The Help menu itself is never shown; its two short-cuts work from anywhere in the window.
  ACCEL keys[2] = {{FVIRTKEY, VK_F1, IDM_Help2}, {FVIRTKEY, VK_F3, IDM_Dictionary1}};
  accelerators_ = CreateAcceleratorTableA(keys, 2);
}

void TForm1::FormCreate() {
  // Each start-up step runs on its own: a refused settings write or a damaged
  // archive stops that step alone, and every page is still made. What the
  // first sight of the window needs comes now; the rest (the signature
  // tables among it, read on a worker from the show) follows as the first
  // message of the loop.
  InitMainWindow();
  CreatePages();
  PostMessageA(hwnd_, kFinishStart, 0, 0);
}

void TForm1::InitMainWindow() {
  TAppContext& context = *context_;
  Guarded([&] { context.LoadSettings(); });
  SetNavigationColours();
}

void TForm1::FinishStart() {
  TakeStartValues();
  SettleStart();
}

void TForm1::TakeStartValues() {
  if (startValuesTaken_) return;
  startValuesTaken_ = true;
  // The signature tables, read on a worker since the window was made, and
  // what rests on them; the page on screen then shows their values.
  TAppContext& context = *context_;
  Guarded([&] { context.LoadSignatures(); });
  Guarded([&] { context.LoadIgnoreList(); });
  TakeBannerIcons();
  // The home page's windows are made now, before the first paint, rather
  // than before the show: the window is on screen sooner, and they are not
  // erased on their own during the show.
  const int active = ActivePageIndex();
  if (active < 0)
    Guarded([&] { ShowPage(kHomePage); });
  else if (TPage* page = pages_.at(active).get())
    Guarded([&] { page->Shown(); });
  if (scanPageAtFinish_) Guarded([&] { ShowPage(kScanPage); });
  // The short-cuts work from the first key pressed; the menus are first
  // needed by the tray icon, after the first wait.
  CreateShortcuts();
  // A missing or damaged archive leaves the window and every page but the
  // scan, which refuses to run: the user is told once, at start.
  if (!context.Signatures.Unreadable.empty())
    Guarded([&] {
      context.prompter.Message(std::string(kNoArchiveMessage) + context.Signatures.Unreadable + kNoArchiveAdvice,
                               kApplicationTitle, PromptIcon::Warning, PromptButtons::Ok);
    });
}

void TForm1::SettleStart() {
  if (startFinished_) return;
  startFinished_ = true;
  KillTimer(hwnd_, kSettleTimer);
  // The tray icon's menu and the banner's are first needed from here.
  CreateMenus();
  // The tray icon before the apply: the apply may show a message, during
  // which the first activation's timers can already send the window to the
  // tray.
  TrayIcon1_.Create(instance_, hwnd_, services_.dataModule.ProgramIconSmall(), "Tidewall", PMMain_);
  TrayIcon1_.OnClick = [this] { TrayIcon1Click(); };
  TrayIcon1_.SetVisible(true);
  SetTimer(hwnd_, kTimer1, 3000, nullptr);
  // A refused write (read-only program folder) ends this apply silently.
  Guarded([&] {
    context_->ApplySettings();
    SetHint("Done");
  });
  EnsureCommonControls();
  // The first elevated run registers the event source its entries name.
  Guarded([&] { context_->Events.RegisterAtElevatedRun(context_->Elevation.Elevated()); });
  // A restart as administrator comes back to the page it left.
  if (services_.startPage && *services_.startPage != kHomePage) Guarded([&] { EnterPage(*services_.startPage); });
}

void TForm1::CreatePages() {
  for (const TPageEntry& entry : PageTable()) pages_.at(entry.index) = entry.make(*context_, *this, entry.index);
}

void TForm1::DestroyPages() {
  // Last made, first gone; each page stops its own work as it goes.
  for (auto page = pages_.rbegin(); page != pages_.rend(); ++page) page->reset();
}

void TForm1::SetNavigationColours() {
  GroupBarColors colours;
  colours.bar = RGB(122, 150, 223);
  colours.groupBody = RGB(216, 228, 248);
  colours.itemFont = RGB(49, 106, 197);
  colours.hotFont = RGB(61, 149, 255);
  colours.captionStart = RGB(255, 255, 255);
  RzGroupBar1_.SetColors(colours);
}

void TForm1::FormActivate() {
  // The start-up actions belong to the first activation only: later ones (the
  // window shown again from the tray, a dialog closed) must not hide the
  // window again, relaunch the updater or start another scan.
  if (activated_) return;
  activated_ = true;
  SetTimer(hwnd_, kTimer3, 100, nullptr);
  const OptionControls& options = context_->Options;
  if (options.Checked(Preference::AutoUpdate)) OpenOutsideProgram(kUpdaterFile, kUpdaterName);
  if (options.Checked(Preference::Autorun) && options.Checked(Preference::Run_QuickScan)) {
    // The scan page is built once the start's values are taken: the first
    // activation comes inside the first show, which should not wait for the
    // common controls the page is made of.
    if (startValuesTaken_)
      ShowPage(kScanPage);
    else
      scanPageAtFinish_ = true;
    SetTimer(hwnd_, kTimer2, 500, nullptr);
  }
}

void TForm1::Timer2Timer() {
  KillTimer(hwnd_, kTimer2);
  RunPageAction(kScanPage, PageAction::ScanNow);
}

void TForm1::Timer3Timer() {
  // Hidden to the tray, the window needs its tray icon.
  FinishStart();
  if (context_->Options.Checked(Preference::StartupMin)) {
    TTrayIcon::HideMainForm(hwnd_);
    TrayIcon1_.SetShowHint(true);
    // Said once; a settings file that cannot be written says it each start.
    Guarded([&] {
      if (context_->MyIni.ReadBool(kMainSection, kFirstRunKey, false)) return;
      TrayIcon1_.ShowBalloonHint(kFirstRunTitle, kFirstRunText, 10000);
      context_->MyIni.WriteBool(kMainSection, kFirstRunKey, true);
    });
  } else {
    TTrayIcon::ShowMainForm(hwnd_);
  }
  KillTimer(hwnd_, kTimer3);
}

void TForm1::FormCloseQuery() {
  // A close that comes before the start's last step still leaves the
  // settings written and, to hide to, the tray icon.
  FinishStart();
  if (closePending_ || !context_->Options.Checked(Preference::MinToTray)) {
    closePending_ = true;
    if (!ReadyToEnd()) return;
    DestroyWindow(hwnd_);
    return;
  }
  // Hiding frees nothing: it is not held for a handler running, as a
  // minimise is not.
  TTrayIcon::HideMainForm(hwnd_);
  if (!CloseHintShown_) {
    TrayIcon1_.ShowBalloonHint("Hint", "Tidewall Pro is still running.", 3000);
    CloseHintShown_ = true;
  }
}

void TForm1::ExitProgram1Click() {
  quitPending_ = true;
  if (!ReadyToEnd()) return;
  quitPending_ = false;
  services_.terminate();
}

bool TForm1::InsideHandler() const {
  // The frame's own message that asks (the close, the exit command, the
  // close timer) is no handler the end waits for; any other is.
  const int running = HandlersRunning();
  return running - (running == messageDepth_ ? 1 : 0) > 0;
}

bool TForm1::ReadyToEnd() {
  // Each page ends its work first (a scan stops); the window goes once all
  // have and no handler is running: a page inside one (a message box, a
  // dialog, a wait that serves messages) still needs its objects, and the
  // end is carried out as the close timer finds it has returned.
  bool stopped = true;
  for (auto& page : pages_)
    if (page && !page->Stop()) stopped = false;
  if (stopped && !InsideHandler()) {
    KillTimer(hwnd_, kCloseTimer);
    return true;
  }
  SetTimer(hwnd_, kCloseTimer, 50, nullptr);
  return false;
}

void TForm1::EndWhenFree() {
  if (quitPending_)
    ExitProgram1Click();
  else if (closePending_)
    FormCloseQuery();
  else
    KillTimer(hwnd_, kCloseTimer);
}

void TForm1::RestartAsAdministrator1Click() {
  context_->Elevation.RestartAsAdministrator(context_->Elevation.CurrentPage());
}

void TForm1::EndForRestart() {
  if (endingForRestart_) return;
  endingForRestart_ = true;
  PostMessageA(hwnd_, kEndForRestart, 0, 0);
}

void TForm1::Timer1Timer() {
  const std::string current = HintText();
  if (current.empty() || current == "Done") SetHint(kIdleHint);
}

void TForm1::SetHint(const std::string& text) { HintBar_.SetText(0, text); }

std::string TForm1::HintText() const { return HintBar_.Text(0); }

std::string TForm1::WebAddressPanelText() const { return HintBar_.Text(1); }

void TForm1::SetNavigationEnabled(bool enabled) { EnableWindow(RzGroupBar1_.Handle(), enabled); }

bool TForm1::PreTranslateMessage(MSG& msg) {
  if (!hwnd_) return false;
  if (msg.message == WM_MOUSEMOVE && (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) {
    // Automatic hints: the status bar shows the hint of the control under
    // the mouse, and an empty text over a control without one.
    HWND source = msg.hwnd;
    if (source != RzGroupBar1_.Handle() && source != hintSource_) {
      hintSource_ = source;
      auto hint = hints_.find(source);
      SetHint(hint == hints_.end() ? std::string() : hint->second);
    }
  }
  if (accelerators_ && (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd)) &&
      TranslateAcceleratorA(hwnd_, accelerators_, &msg))
    return true;
  return IsWindowVisible(hwnd_) && IsDialogMessageA(hwnd_, &msg);
}

void TForm1::FormResize() {
  RECT client;
  GetClientRect(hwnd_, &client);
  // Panel 0 is 700 wide and panel 1 200; a narrower window narrows panel 0.
  HintBar_.SetParts({std::max<int>(Scale(100), std::min<int>(Scale(700), client.right - Scale(200))), -1});
  const int barHeight = HintBar_.Height();
  MoveWindow(HintBar_.Handle(), 0, client.bottom - barHeight, client.right, barHeight, TRUE);
  const int top = Scale(kBannerHeight);
  const int left = Scale(kNavigationWidth);
  MoveWindow(banner_.Handle(), 0, 0, client.right, top, TRUE);
  LayoutBanner();
  MoveWindow(RzGroupBar1_.Handle(), 0, top, left, client.bottom - top - barHeight, TRUE);
  MoveWindow(PageControl1_.Handle(), left, top, client.right - left, client.bottom - top - barHeight, TRUE);
  laidOut_ = {client.right, client.bottom};
}

void TForm1::OpenWithShell(const std::string& target) {
  // The result is not examined: what the shell cannot open it says itself.
  context_->platform.shell.Open(target);
}

void TForm1::OpenHelp(std::string_view topic) {
  const std::string file = context_->AppPath + kHelpFile;
  if (!context_->platform.files.FileExists(file)) {
    context_->prompter.Message(std::string("The help file ") + kHelpFile + " is not in the program folder (" +
                                   context_->AppPath + ").",
                               kApplicationTitle, PromptIcon::Information, PromptButtons::Ok);
    return;
  }
  // The shell opens a help file at its contents only; a topic needs the
  // viewer, named with its folder so that no program of the current one runs.
  if (topic.empty())
    OpenWithShell(file);
  else
    context_->platform.shell.OpenProgram(context_->platform.system.WindowsDir() + "\\" + kHelpViewer,
                                         HelpTopicArgument(file, topic));
}

void TForm1::OpenOutsideProgram(const std::string& file, const std::string& name) {
  const std::string path = context_->AppPath + file;
  if (context_->platform.files.FileExists(path)) {
    OpenWithShell(path);
    return;
  }
  context_->prompter.Message(name + " is not installed: " + file + " is not in the program folder (" +
                                 context_->AppPath + "). " + name + " ships apart from Tidewall.",
                             kApplicationTitle, PromptIcon::Information, PromptButtons::Ok);
}

}  // namespace tw
