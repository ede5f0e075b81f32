#include "proctools/NetSnifferPage_win.h"

#include <shellapi.h>

#include <algorithm>

#include "pagekit/WinBoundary_win.h"

namespace tw {

namespace {

enum : int {
  IDM_StartCapture = 200,  // ToolButton1 and StartCapture1
  IDM_StopCapture,         // ToolButton2 and StopCapture1
  IDM_PauseResume,         // PauseResume1
  IDM_Clear,               // Clear1
  IDM_SaveCapture,         // "Save Capture..."
  IDC_FieldBox = 300,      // the rule's field
  IDC_ModeBox,             // the rule's mode
  IDC_ValueBox,            // the rule's value (the content rules' text)
  IDC_ApplyFilter,
  IDC_Memo1,
  IDC_Memo2,
};

constexpr UINT_PTR kRedrawTimer = 1;

TListPageLayout SnifferLayout() {
  TListPageLayout layout;
  const int widths[TNetSniffer::kColumnCount] = {57, 101, 71, 97, 80, 84, 351};
  for (int i = 0; i < TNetSniffer::kColumnCount; ++i) layout.columns.push_back({TNetSniffer::kColumns[i], widths[i]});
  layout.gridLines = true;
  layout.toolButtons = {
      {IDM_StartCapture, "Start Capture", "Start capture the web data package.", SIID_WORLD, 13},
      {IDM_StopCapture, "Stop Capture", "Stop capture the web data package.", SIID_ERROR, 105},
      {IDM_SaveCapture, "Save Capture...", "Save the captured packets as a pcap file.", SIID_DRIVEFIXED, 8},
  };
  layout.menu = {{IDM_StartCapture, "Start Capture"}, {IDM_PauseResume, "Pause"},
                 {IDM_StopCapture, "Stop Capture"},   {0, nullptr},
                 {IDM_Clear, "Clear"},                {0, nullptr},
                 {IDM_SaveCapture, "Save Capture..."}};
  return layout;
}

std::string WindowText(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

TNetSnifferPage::TNetSnifferPage(TAppContext& context, TWinFrame& frame, int index)
    : TListPage(context, frame, index, gridRows_, SnifferLayout()),
      noCapture_(context.capture ? nullptr : std::make_unique<MemoryPacketCapture>()),
      sniffer_(context.capture ? *context.capture : *noCapture_, context.platform.files, context.prompter),
      gridRows_(sniffer_, true),
      packetRows_(sniffer_, false) {
  sniffer_.RowsChanged = [this] { RowsChanged(); };
  KeepSelectionIn(selected_);
}

TNetSnifferPage::~TNetSnifferPage() {
  // The capture outlives the page: no notification may reach it any more.
  sniffer_.StopCapture1Click();
  if (fixedFont_) DeleteObject(fixedFont_);
}

TPageText TNetSnifferPage::Text() {
  return RowsText(packetRows_, std::vector<std::string>(std::begin(TNetSniffer::kColumns), std::end(TNetSniffer::kColumns)));
}

bool TNetSnifferPage::Stop() {
  sniffer_.StopCapture1Click();
  return true;
}

void TNetSnifferPage::CreateControls() {
  TListPage::CreateControls();
  const DWORD memoStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
  memo1_ = AddControl("EDIT", "", memoStyle | WS_HSCROLL | ES_AUTOHSCROLL, IDC_Memo1);
  memo2_ = AddControl("EDIT", "", memoStyle, IDC_Memo2);
  // The dump's columns line up only in a font of one width.
  fixedFont_ = CreateFontA(-Scale(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
  for (HWND memo : {memo1_, memo2_}) {
    SetWindowLongA(memo, GWL_EXSTYLE, GetWindowLongA(memo, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    SendMessageA(memo, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont_), TRUE);
  }
  filterLabel_ = AddControl("STATIC", "Filter:", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, 0);
  const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  modeBox_ = AddControl("COMBOBOX", "", listStyle, IDC_ModeBox);
  fieldBox_ = AddControl("COMBOBOX", "", listStyle, IDC_FieldBox);
  for (const char* mode : kRuleModes) SendMessageA(modeBox_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mode));
  for (const char* field : kRuleFields) SendMessageA(fieldBox_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(field));
  SendMessageA(modeBox_, CB_SETCURSEL, 0, 0);
  SendMessageA(fieldBox_, CB_SETCURSEL, 0, 0);
  valueBox_ = AddControl("EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, IDC_ValueBox);
  SetWindowLongA(valueBox_, GWL_EXSTYLE, GetWindowLongA(valueBox_, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  applyButton_ = AddControl("BUTTON", "Apply Filter", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            IDC_ApplyFilter);
  frame_.SetControlHint(applyButton_, "Show only the packets the rule lets through; an empty value clears it.");
  ShowRows();
}

void TNetSnifferPage::Layout(int width, int height) {
  TListPage::Layout(width, height);
  const int margin = Scale(8);
  const int inner = std::max(0, width - 2 * margin);
  const int top = ListTop();
  const int barHeight = Scale(24);
  const int rest = std::max(0, height - top - margin - barHeight - 2 * Scale(4));
  const int gridHeight = rest * 3 / 5;
  MoveWindow(List(), margin, top, inner, gridHeight, TRUE);
  int x = margin;
  const int barTop = top + gridHeight + Scale(4);
  const auto place = [&](HWND control, int w, int h) {
    MoveWindow(control, x, barTop, w, h, TRUE);
    x += w + Scale(6);
  };
  place(filterLabel_, Scale(40), barHeight);
  place(modeBox_, Scale(70), Scale(200));
  place(fieldBox_, Scale(90), Scale(200));
  place(valueBox_, Scale(180), barHeight);
  place(applyButton_, Scale(90), barHeight);
  const int memoTop = barTop + barHeight + Scale(4);
  const int memoHeight = std::max(0, height - memoTop - margin);
  const int memo1Width = std::min(inner / 2, Scale(420));
  MoveWindow(memo1_, margin, memoTop, memo1Width, memoHeight, TRUE);
  MoveWindow(memo2_, margin + memo1Width + Scale(4), memoTop, std::max(0, inner - memo1Width - Scale(4)), memoHeight,
             TRUE);
}

void TNetSnifferPage::Command(int id, int code, HWND control) {
  if (id == IDC_ApplyFilter && code == BN_CLICKED) {
    ApplyFilterClick();
    return;
  }
  TListPage::Command(id, code, control);
}

bool TNetSnifferPage::Message(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message != WM_TIMER || wParam != kRedrawTimer) return false;
  Guarded([&] { Redraw(); });
  result = 0;
  return true;
}

void TNetSnifferPage::ListCommand(int command) {
  switch (command) {
    case IDM_StartCapture: StartCapture1Click(); break;
    case IDM_StopCapture: StopCapture1Click(); break;
    case IDM_PauseResume: PauseResume1Click(); break;
    case IDM_Clear: Clear1Click(); break;
    case IDM_SaveCapture: SaveCapture1Click(); break;
    default: break;
  }
}

void TNetSnifferPage::ApplyMenuState() {
  // The menu and the tool bar show one state: both start, or both stop.
  const bool capturing = sniffer_.Capturing();
  EnableMenuItem(IDM_StartCapture, !capturing);
  EnableToolButton(IDM_StartCapture, !capturing);
  EnableMenuItem(IDM_StopCapture, capturing);
  EnableToolButton(IDM_StopCapture, capturing);
  EnableMenuItem(IDM_PauseResume, capturing);
  if (Menu())
    ModifyMenuA(Menu(), IDM_PauseResume, MF_BYCOMMAND | MF_STRING | (capturing ? MF_ENABLED : MF_GRAYED),
                IDM_PauseResume, sniffer_.Paused() ? "Resume" : "Pause");
}

void TNetSnifferPage::StartCapture1Click() {
  sniffer_.StartCapture1Click();
  ApplyMenuState();
  if (!sniffer_.Errors().empty() && sniffer_.Capturing()) frame_.SetHint(sniffer_.Errors().back());
}

void TNetSnifferPage::StopCapture1Click() {
  sniffer_.StopCapture1Click();
  Redraw();
}

void TNetSnifferPage::PauseResume1Click() {
  sniffer_.PauseResume1Click();
  ApplyMenuState();
}

void TNetSnifferPage::Clear1Click() {
  sniffer_.Clear1Click();
  selected_ = -1;
  Redraw();
  StringGrid1Click();
}

void TNetSnifferPage::SaveCapture1Click() { sniffer_.SaveCapture1Click(); }

void TNetSnifferPage::ApplyFilterClick() {
  const std::string mode = WindowText(modeBox_), field = WindowText(fieldBox_), value = WindowText(valueBox_);
  if (value.empty())
    sniffer_.SetFilter("", "");
  else
    sniffer_.SetFilter(MakeFilterRule(mode, field, value), value);
  frame_.SetHint(sniffer_.FilterRule().empty() ? "No filter" : "Filter: " + sniffer_.FilterRule());
}

void TNetSnifferPage::SelectionChanged(int) { StringGrid1Click(); }

uint64_t TNetSnifferPage::SelectedSerial() const {
  if (selected_ < 0 || static_cast<size_t>(selected_) >= sniffer_.PacketCount()) return 0;
  return sniffer_.Row(static_cast<size_t>(selected_)).serial;
}

void TNetSnifferPage::StringGrid1Click() {
  if (!memo1_) return;
  const THexDump dump = selected_ < 0 ? THexDump{} : sniffer_.StringGrid1Click(static_cast<size_t>(selected_));
  dumpSerial_ = SelectedSerial();
  std::string lines;
  for (const std::string& line : dump.lines) lines.append(line).append("\r\n");
  SetWindowTextA(memo1_, lines.c_str());
  SetWindowTextA(memo2_, dump.text.c_str());
}

void TNetSnifferPage::RowsChanged() {
  if (!Handle()) return;
  if (redrawPending_) {
    // The timer's message comes only once no other message waits: under a
    // flood of packets it would never come, and the grid would stand still.
    if (GetTickCount64() - redrawAsked_ >= 2 * kRedrawMs) Redraw();
    return;
  }
  redrawAsked_ = GetTickCount64();
  redrawPending_ = SetTimer(Handle(), kRedrawTimer, kRedrawMs, nullptr) != 0;
  if (!redrawPending_) Redraw();
}

void TNetSnifferPage::Redraw() {
  if (redrawPending_ && Handle()) KillTimer(Handle(), kRedrawTimer);
  redrawPending_ = false;
  if (selected_ >= static_cast<int>(sniffer_.PacketCount()) + 1) selected_ = -1;
  ShowRows();
  // A new round of the grid reuses the rows: the hex view follows the
  // packet its row now holds.
  if (SelectedSerial() != dumpSerial_) StringGrid1Click();
  // The newest packet's row (the empty row under it) stays in view.
  if (List()) ListView_EnsureVisible(List(), static_cast<int>(sniffer_.PacketCount()), FALSE);
}

}  // namespace tw
