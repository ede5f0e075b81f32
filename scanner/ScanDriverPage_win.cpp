#include "scanner/ScanDriverPage_win.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <iterator>

#include "pagekit/Navigation.h"
#include "pagekit/PageView_win.h"
#include "scanner/ScanInputs.h"

namespace tw {
namespace {

constexpr COLORREF kLinkColor = RGB(0, 0, 255);

constexpr int kStageBoxes[kStageCount] = {IDC_CheckBox1, IDC_CheckBox2, IDC_CheckBox4, IDC_CheckBox5, IDC_CheckBox6};

int StageOfBox(int id) {
  for (int stage = 0; stage < kStageCount; ++stage)
    if (kStageBoxes[stage] == id) return stage;
  return -1;
}

}  // namespace

TScanDriverPage::TScanDriverPage(TAppContext& context, TWinFrame& frame, int index)
    : TPage(context, frame, index) {
  driver_ = std::make_unique<TScanDriver>(ScanContextOf(context, *this, *this, frame.HandOver()));
  // The default scan type, as start-up sets it.
  driver_->ApplyScanType();
}

TScanDriverPage::~TScanDriverPage() {
  // Stops a running walk and waits for the worker before the window goes.
  driver_.reset();
  if (linkFont_) DeleteObject(linkFont_);
}

template <class Handler>
void TScanDriverPage::Run(Handler handler) {
  ++running_;
  try {
    handler(*driver_);
  } catch (...) {
    --running_;
    throw;
  }
  --running_;
}

bool TScanDriverPage::RunAction(PageAction action) {
  if (action != PageAction::ScanNow) return false;
  Run([](TScanDriver& driver) { driver.Button5Click(); });
  return true;
}

bool TScanDriverPage::Stop() {
  if (driver_->Scanning()) driver_->StopScan();
  return !driver_->Scanning() && running_ == 0;
}

TPageText TScanDriverPage::Text() {
  const TScanPageModel& page = driver_->Page();
  const char* types[] = {"Quick Scan", "Full Scan", "Custom Scan"};
  std::vector<std::pair<std::string, std::string>> fields = {{"Scan Type", types[static_cast<int>(page.Type)]}};
  for (int stage = 0; stage < kStageCount; ++stage)
    fields.push_back({stage == kFileStage ? page.FileCaption : StageName(stage), page.Checked[stage] ? "1" : "0"});
  fields.push_back({"Scanning Entry", page.LEntry});
  fields.push_back({"Item Processed", page.LPro});
  fields.push_back({"Infections Found", page.LFound});
  fields.push_back({"Scan Progress", page.TL});
  return FieldsText(fields);
}

void TScanDriverPage::AddHint(HWND control, const char* hint) {
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(hint);
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void TScanDriverPage::CreateControls() {
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, nullptr, nullptr);
  LOGFONTA link{};
  GetObjectA(Fonts().ui ? static_cast<HGDIOBJ>(Fonts().ui) : GetStockObject(DEFAULT_GUI_FONT), sizeof link, &link);
  link.lfUnderline = TRUE;
  linkFont_ = CreateFontIndirectA(&link);

  AddControl("BUTTON", "Scan Type", BS_GROUPBOX, -1);
  AddControl("BUTTON", "Quick Scan", BS_RADIOBUTTON | WS_GROUP | WS_TABSTOP, IDC_RB3);
  AddControl("BUTTON", "Full Scan", BS_RADIOBUTTON, IDC_RB1);
  AddControl("BUTTON", "Custom Scan", BS_RADIOBUTTON, IDC_RB2);
  AddControl("BUTTON", "Scanners", BS_GROUPBOX, -1);
  for (int stage = 0; stage < kStageCount; ++stage) {
    HWND box = AddControl("BUTTON", StageName(stage), BS_CHECKBOX | WS_TABSTOP | (stage == 0 ? WS_GROUP : 0),
                   kStageBoxes[stage]);
    // Unthemed, so the box text takes the stage colours.
    SetWindowTheme(box, L"", L"");
  }
  // CheckBox6's hint is the folder to scan (empty while none is chosen).
  AddHint(Control(IDC_CheckBox6), "");
  HWND label39 = AddControl("STATIC", "Select drives or folders...", SS_NOTIFY | SS_NOPREFIX, IDC_Label39);
  SendMessageA(label39, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_), FALSE);
  AddHint(label39, "Select drives or folders to scan...");
  AddHint(AddControl("BUTTON", "...", BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP, IDC_SpeedButton1),
          "Select drives or folders to scan...");
  AddHint(AddControl("BUTTON", "Scan Now", BS_PUSHBUTTON | WS_TABSTOP, IDC_Button5), "Click to scan now.");
  HWND skip = AddControl("BUTTON", "Skip Scan", BS_PUSHBUTTON | WS_TABSTOP, IDC_Button6);
  AddHint(skip, "Click to skip current scanner.");
  ShowWindow(skip, SW_HIDE);

  AddControl("STATIC", "Scanning Entry:", SS_NOPREFIX, -1);
  AddControl("STATIC", "", SS_NOPREFIX, IDC_CurrentL);
  AddControl("STATIC", "", SS_NOPREFIX | SS_PATHELLIPSIS, IDC_LEntry);
  AddControl("STATIC", "Item Processed:", SS_NOPREFIX, -1);
  AddControl("STATIC", "0", SS_NOPREFIX, IDC_LPro);
  AddControl("STATIC", "Infections Found:", SS_NOPREFIX, -1);
  AddControl("STATIC", "0", SS_NOPREFIX, IDC_LFound);
  AddControl("STATIC", "Scan Progress:", SS_NOPREFIX, -1);
  AddControl("STATIC", "0%", SS_NOPREFIX, IDC_TL);
  AddControl("STATIC", "Current Work:", SS_NOPREFIX, -1);
  AddControl(PROGRESS_CLASSA, "", PBS_SMOOTH, IDC_CurrentP);
  AddControl("STATIC", "Total Progress:", SS_NOPREFIX, -1);
  AddControl(PROGRESS_CLASSA, "", PBS_SMOOTH, IDC_TotalP);
}

void TScanDriverPage::Layout(int width, int) {
  // Children in creation order: the layout walks them in that order.
  const int margin = Scale(16), line = Scale(22), labelWidth = Scale(110);
  const int right = std::max(width - margin, margin + Scale(400));
  HWND child = GetWindow(hwnd_, GW_CHILD);
  const auto place = [&](int x, int y, int w, int h) {
    if (!child) return;
    MoveWindow(child, x, y, w, h, FALSE);
    child = GetWindow(child, GW_HWNDNEXT);
  };
  int y = margin;
  place(margin, y, Scale(180), Scale(104));  // "Scan Type"
  for (int i = 0; i < 3; ++i) place(margin + Scale(12), y + Scale(22) + i * line, Scale(150), Scale(20));
  const int boxesLeft = margin + Scale(196);
  place(boxesLeft, y, right - boxesLeft, Scale(150));  // "Scanners"
  for (int stage = 0; stage < kStageCount; ++stage)
    place(boxesLeft + Scale(12), y + Scale(22) + stage * line, right - boxesLeft - Scale(24), Scale(20));
  y += Scale(160);
  place(margin, y + Scale(4), Scale(170), Scale(18));                // Label39
  place(margin + Scale(176), y, Scale(28), Scale(24));              // SpeedButton1
  place(right - Scale(100), y, Scale(100), Scale(26));             // Button5
  place(right - Scale(100), y, Scale(100), Scale(26));             // Button6, over it
  y += Scale(40);
  place(margin, y, labelWidth, Scale(18));
  place(margin + labelWidth, y, right - margin - labelWidth, Scale(18));  // CurrentL
  y += line;
  place(margin, y, right - margin, Scale(18));  // LEntry
  y += line + Scale(6);
  for (int i = 0; i < 3; ++i) {  // LPro, LFound, TL with their captions
    place(margin, y, labelWidth + Scale(20), Scale(18));
    place(margin + labelWidth + Scale(20), y, Scale(120), Scale(18));
    y += line;
  }
  y += Scale(6);
  for (int i = 0; i < 2; ++i) {  // CurrentP, TotalP with their captions
    place(margin, y, labelWidth, Scale(18));
    place(margin + labelWidth, y, right - margin - labelWidth, Scale(18));
    y += line + Scale(4);
  }
  // The controls were moved without painting: paint them all once.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool TScanDriverPage::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN) return false;
  const HDC dc = reinterpret_cast<HDC>(wParam);
  const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int stage = StageOfBox(id);
  if (stage >= 0) {
    SetTextColor(dc, driver_->Page().Highlighted[stage] ? context_.HighlightColor : kIdleStageColor);
  } else if (id == IDC_Label39) {
    SetTextColor(dc, kLinkColor);
  }
  result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  return true;
}

void TScanDriverPage::Command(int id, int code, HWND) {
  if (code != BN_CLICKED && !(id == IDC_Label39 && code == STN_CLICKED)) return;
  ++running_;
  struct Done {
    int& count;
    ~Done() { --count; }
  } done{running_};
  TScanDriver& driver = *driver_;
  switch (id) {
    case IDC_RB1: driver.RB1Click(); break;
    case IDC_RB2: driver.RB2Click(); break;
    case IDC_RB3: driver.RB3Click(); break;
    case IDC_Label39: driver.Label39Click(); break;
    case IDC_SpeedButton1: driver.SpeedButton1Click(); break;
    case IDC_Button5: driver.Button5Click(); break;
    case IDC_Button6: driver.Button6Click(); break;
    default: {
      const int stage = StageOfBox(id);
      if (stage >= 0) driver.SetStageChecked(stage, !driver.Page().Checked[stage]);
      break;
    }
  }
  Refresh();
}

void TScanDriverPage::SetText(int id, const std::string& text) { SetWindowTextA(Control(id), text.c_str()); }

void TScanDriverPage::Refresh() {
  if (!hwnd_) return;
  const TScanPageModel& page = driver_->Page();
  const bool all = !shownOnce_;
  shownOnce_ = true;

  // While the file walk runs, the controls would each paint at once on every
  // change (several times over in the completion, which the worker waits
  // for): the page is frozen before the first change and the changed
  // controls are drawn together later, when the thread is idle. Only a
  // visible page is frozen, as thawing a window shows it.
  const bool freezable = driver_->FileScanRunning() && IsWindowVisible(hwnd_) != FALSE;
  bool frozen = false;
  HWND changed[32];
  size_t changes = 0;
  const auto change = [&](HWND control) {
    if (freezable && !frozen) {
      SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
      frozen = true;
    }
    if (changes < std::size(changed)) changed[changes++] = control;
  };

  const int types[] = {IDC_RB3, IDC_RB1, IDC_RB2};
  const ScanType typeOf[] = {ScanType::Quick, ScanType::Full, ScanType::Custom};
  if (all || page.Type != shown_.Type)
    for (int i = 0; i < 3; ++i) {
      change(Control(types[i]));
      SendMessageA(Control(types[i]), BM_SETCHECK, page.Type == typeOf[i] ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  for (int stage = 0; stage < kStageCount; ++stage) {
    HWND box = Control(kStageBoxes[stage]);
    if (all || page.Checked[stage] != shown_.Checked[stage]) {
      change(box);
      SendMessageA(box, BM_SETCHECK, page.Checked[stage] ? BST_CHECKED : BST_UNCHECKED, 0);
    } else if (page.Highlighted[stage] != shown_.Highlighted[stage]) {
      change(box);
    }
  }
  if (all || page.FileCaption != shown_.FileCaption) {
    change(Control(IDC_CheckBox6));
    SetText(IDC_CheckBox6, page.FileCaption);
  }
  if (all || page.FileFolder != shown_.FileFolder) {
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(Control(IDC_CheckBox6));
    tool.lpszText = const_cast<char*>(page.FileFolder.c_str());
    SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  }
  if (all || page.ControlsEnabled != shown_.ControlsEnabled) {
    for (int id : {IDC_RB3, IDC_RB1, IDC_RB2, IDC_Label39, IDC_SpeedButton1}) {
      change(Control(id));
      EnableWindow(Control(id), page.ControlsEnabled);
    }
    for (int id : kStageBoxes) {
      change(Control(id));
      EnableWindow(Control(id), page.ControlsEnabled);
    }
  }
  bool buttonSwapped = false;
  if (all || page.SkipVisible != shown_.SkipVisible) {
    change(Control(IDC_Button6));
    change(Control(IDC_Button5));
    ShowWindow(Control(IDC_Button6), page.SkipVisible ? SW_SHOW : SW_HIDE);
    ShowWindow(Control(IDC_Button5), page.SkipVisible ? SW_HIDE : SW_SHOW);
    buttonSwapped = true;
  }
  const std::pair<int, const std::string*> labels[] = {{IDC_CurrentL, &page.CurrentL}, {IDC_LEntry, &page.LEntry},
                                                       {IDC_LPro, &page.LPro},         {IDC_LFound, &page.LFound},
                                                       {IDC_TL, &page.TL}};
  const std::string* shownLabels[] = {&shown_.CurrentL, &shown_.LEntry, &shown_.LPro, &shown_.LFound, &shown_.TL};
  for (size_t i = 0; i < std::size(labels); ++i)
    if (all || *labels[i].second != *shownLabels[i]) {
      change(Control(labels[i].first));
      SetText(labels[i].first, *labels[i].second);
    }
  const std::pair<int, const TProgressBar*> bars[] = {{IDC_CurrentP, &page.CurrentP}, {IDC_TotalP, &page.TotalP}};
  const TProgressBar* shownBars[] = {&shown_.CurrentP, &shown_.TotalP};
  for (int i = 0; i < 2; ++i) {
    HWND bar = Control(bars[i].first);
    if (all || bars[i].second->Max != shownBars[i]->Max) {
      change(bar);
      SendMessageA(bar, PBM_SETRANGE32, 0, bars[i].second->Max);
    }
    if (all || bars[i].second->Position != shownBars[i]->Position) {
      change(bar);
      SendMessageA(bar, PBM_SETPOS, bars[i].second->Position, 0);
    }
  }
  shown_ = page;

  if (frozen) {
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    if (changes == std::size(changed) || buttonSwapped) {
      // Many changes, or a button gone whose place the page must paint.
      RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    } else {
      for (size_t i = 0; i < changes; ++i) InvalidateRect(changed[i], nullptr, TRUE);
    }
  }
  // The stages on this thread keep it busy: paint at once. While the file
  // walk runs the thread is idle between batches and paints as usual, which
  // costs the worker nothing.
  if (!driver_->FileScanRunning()) RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TScanDriverPage::ProcessMessages() { ServePendingMessages(); }

void TScanDriverPage::Wait(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

void TScanDriverPage::SetNavigationEnabled(bool enabled) { frame_.SetNavigationEnabled(enabled); }

bool TScanDriverPage::AlarmEnabled() { return context_.Options.Checked(Preference::Alarm); }

void TScanDriverPage::PlayAlarm() { frame_.PlayAlarm(); }

// Every scan the window ran leaves its entry in the event log, before the
// results show.
void TScanDriverPage::ShowResultsPage() {
  context_.Events.Write(ScanEvent(WindowScanFacts(driver_->Page(), context_.ScanList)));
  frame_.ShowPage(kScanResultsPage);
}

bool TScanDriverPage::IsIgnored(const std::string& path) { return context_.IgnoreList.IsIgnored(path); }

}  // namespace tw
