// The options page (page 16): the left column of links and descriptions, the
// three panels of the work area, and the eleven controls that hold the live
// settings. OptionControls is the state; the controls on screen mirror it.
#include <windows.h>
#include <commctrl.h>

#include "app/OptionsPage_win.h"
#include "pagekit/DataFolder.h"
#include "pagekit/ControlIds.h"
#include "pagekit/DataModuleMain_win.h"
#include "pagekit/IgnoreList.h"
#include "pagekit/art/Pictures.h"

namespace tw {
namespace {

constexpr COLORREF kColumnBackground = RGB(231, 238, 250);

// Each description is short lines separated by carriage returns.
constexpr const char* kDescriptions[3] = {
    "You can customize \rTidewall and set \rthe program options.",
    "You can control and\rset the action of \rTidewall when it \rstarts up.",
    "The ignore manager \ris used for skipping \rthe listed items \rduring the scan.",
};

struct OptionControlInfo {
  int id;
  Preference preference;
  const char* label;  // the caption with its mnemonic
  int panel;          // 0 General, 1 Startup
  bool radio;
};
constexpr OptionControlInfo kOptionControls[] = {
    {IDC_CH_Min, Preference::MinToTray, "Minimize to system tray&icon when close program", 0, false},
    {IDC_CH_Alarm, Preference::Alarm, "Play a &alarm sound when infections found", 0, false},
    {IDC_CH_Confirm, Preference::ReConfirm, "Show &confirmation before remove infections", 0, false},
    {IDC_CH_HideMicrosoft, Preference::HideMicrosoft, "Hide entries signed &by Microsoft", 0, false},
    {IDC_CH_Mtq, Preference::MoveToQua, "&Move to quarantine(Recommended)", 0, true},
    {IDC_CH_Mtd, Preference::MoveToDel, "&Delete completely", 0, true},
    {IDC_CH_StartUpMin, Preference::StartupMin, "Minimize to system trayicon at &startup", 1, false},
    {IDC_CH_Autorun, Preference::Autorun, "Run at &Windows Startup", 1, false},
    {IDC_CH_QScan, Preference::Run_QuickScan, "Perform &Quick Scan", 1, true},
    {IDC_CH_NoAction, Preference::Run_NoAction, "&No Action", 1, true},
    {IDC_CH_AutoUpdate, Preference::AutoUpdate, "&Launch Live Updater when program starts up", 1, false},
};

const OptionControlInfo* FindOption(int id) {
  for (const auto& info : kOptionControls)
    if (info.id == id) return &info;
  return nullptr;
}

constexpr const char* kScheduleColumns[] = {"Name", "Scan", "When", "Remove findings"};
// The name column's width is set by the layout.
constexpr int kScheduleColumnWidths[] = {200, 44, 132, 112};

std::string ControlText(HWND control) {
  char text[16] = {};
  GetWindowTextA(control, text, sizeof text);
  return text;
}

int SelectedRow(HWND list) {
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

std::string ShownLines(const char* text) {
  std::string shown;
  for (const char* p = text; *p; ++p) {
    shown += *p;
    if (*p == '\r') shown += '\n';
  }
  return shown;
}

}  // namespace

TOptionsPage::TOptionsPage(TAppContext& context, TWinFrame& frame, int index)
    : TPage(context, frame, index),
      ignorePanel_(context.IgnoreList, context.MyIni, context.Signatures.ProcessDb, context.prompter),
      schedules_(context) {}

TOptionsPage::~TOptionsPage() {
  for (HICON icon : {flagIcon_, optionsIcon_})
    if (icon) DestroyIcon(icon);
}

void TOptionsPage::CreateControls() {
  HWND page = hwnd_;
  const HINSTANCE instance = frame_.Instance();
  const TFonts& fonts = Fonts();

  TPanel::Style column;
  column.background = kColumnBackground;
  left_.Create(page, 0, column, WS_VISIBLE);
  HWND left = left_.Handle();

  optionsIcon_ = CreateIconFromPicture(DrawProgramIcon(Scale(48)));
  TViewControl::Style picture;
  picture.icon = optionsIcon_;
  picture.iconSize = Scale(48);
  picture_.Create(left, 0, picture, Scale(16), Scale(14), Scale(52), Scale(52));
  picture_.OnMouseMove = [this] {
    for (TViewControl& link : links_) link.SetFont(Fonts().link);
  };

  TViewControl::Style heading;
  heading.font = fonts.bold;
  heading.color = RGB(49, 106, 197);
  heading.textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  heading.text = "Program Settings";
  programSettings_.Create(left, 0, heading, 0, 0, 0, 0);
  heading.text = "Description:";
  descriptionHeading_.Create(left, 0, heading, 0, 0, 0, 0);

  TViewControl::Style text;
  text.font = fonts.ui;
  text.color = RGB(60, 60, 60);
  text.textFormat = DT_LEFT | DT_TOP | DT_NOPREFIX;
  text.text = ShownLines(kDescriptions[0]);
  description_.Create(left, IDC_Description, text, 0, 0, 0, 0);

  flagIcon_ = CreateIconFromPicture(DrawFlag(Scale(16)));
  TViewControl::Style flag;
  flag.icon = flagIcon_;
  flag.iconSize = Scale(16);
  flagImage_.Create(left, IDC_FlagImage, flag, 0, 0, Scale(16), Scale(16));

  const char* linkTexts[3] = {"&General Settings", "Star&tup Settings", "Ignore Manag&er"};
  const int linkIds[3] = {IDC_Label37, IDC_Label36, IDC_Label41};
  for (int i = 0; i < 3; ++i) {
    TViewControl::Style link;
    link.text = linkTexts[i];
    link.font = fonts.link;
    link.color = RGB(49, 106, 197);
    link.handCursor = true;
    link.tabStop = true;
    links_[i].Create(left, linkIds[i], link, 0, 0, 0, 0);
    links_[i].OnMouseMove = [this, i] { links_[i].SetFont(Fonts().linkHot); };
  }
  links_[0].OnClick = [this] { Label37Click(); };
  links_[1].OnClick = [this] { Label36Click(); };
  links_[2].OnClick = [this] { Label41Click(); };

  // The work area: three panels of one size, one in front.
  const char* titles[3] = {"General Settings", "Startup Settings", ""};
  const int panelIds[3] = {IDC_PanelGeneral, IDC_PanelStartup, IDC_PanelIgnore};
  for (int i = 0; i < 3; ++i) {
    TPanel::Style style;
    style.title = titles[i];
    style.titleFont = fonts.heading;
    style.titleHeight = Scale(40);
    style.border = true;
    style.clipChildren = false;
    panels_[i].Create(page, panelIds[i], style, i == 0 ? WS_VISIBLE : 0);
  }

  GroupBox1_ = CreateWindowExA(0, "BUTTON", "Infection file removal", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, 0, 0, 0,
                               panels_[0].Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_GroupBox1)),
                               instance, nullptr);
  SetControlFont(GroupBox1_, fonts.ui);
  for (const auto& info : kOptionControls) {
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (info.radio ? BS_RADIOBUTTON : BS_AUTOCHECKBOX);
    HWND control = CreateWindowExA(0, "BUTTON", info.label, style, 0, 0, 0, 0, panels_[info.panel].Handle(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(info.id)), instance, nullptr);
    SetControlFont(control, fonts.ui);
    optionControls_[info.id] = control;
  }

  // Where the settings, the quarantine and the backups are: the user can
  // find them, and see that a run as administrator keeps its own.
  TViewControl::Style dataText;
  dataText.font = fonts.ui;
  dataText.color = RGB(60, 60, 60);
  dataText.textFormat = DT_LEFT | DT_TOP | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
  dataText.text = DataFolderText(context_.DataFolder);
  dataFolder_.Create(panels_[0].Handle(), IDC_DataFolder, dataText, 0, 0, 0, 0);

  TViewControl::Style ignoreHeading;
  ignoreHeading.text = "Ignore Manager";
  ignoreHeading.font = fonts.heading;
  ignoreHeading.color = RGB(49, 106, 197);
  ignoreHeading.handCursor = true;
  ignoreHeading.textFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  ignoreHeading_.Create(panels_[2].Handle(), IDC_IgnoreHeading, ignoreHeading, 0, 0, 0, 0);
  ignoreHeading_.OnClick = [this] { Label41Click(); };

  IgList_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                LVS_SHAREIMAGELISTS,
                            0, 0, 0, 0, panels_[2].Handle(), nullptr, instance, nullptr);
  SetControlFont(IgList_, fonts.ui);
  ListView_SetExtendedListViewStyle(IgList_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  ListView_SetImageList(IgList_, frame_.Images(), LVSIL_SMALL);
  frame_.UseImage(kIgnoreRowImage);
  const char* columns[2] = {"Infection", "Description"};
  const int widths[2] = {220, 150};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA lvColumn{};
    lvColumn.mask = LVCF_TEXT | LVCF_WIDTH;
    lvColumn.pszText = const_cast<char*>(columns[i]);
    lvColumn.cx = Scale(widths[i]);
    SendMessageA(IgList_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&lvColumn));
  }

  auto button = [&](int id, const char* caption, DWORD visible) {
    HWND b = CreateWindowExA(0, "BUTTON", caption, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON | visible, 0, 0, 0, 0, page,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SetControlFont(b, fonts.ui);
    return b;
  };
  Button7_ = button(IDC_Button7, "A&pply Settings", WS_VISIBLE);
  Button8_ = button(IDC_Button8, "&Restore Settings", WS_VISIBLE);
  Button9_ = button(IDC_RemoveItem, "Remo&ve Item", 0);
  EnableWindow(Button9_, FALSE);
  frame_.SetControlHint(Button7_, "Apply current settings.");
  frame_.SetControlHint(Button8_, "Restore the  original settings.");
  frame_.SetControlHint(Button9_, "Remove selected ignore item.");

  CreateScheduleControls(panels_[1].Handle());
  ignorePanel_.Attach(IgList_, Button9_);
  SyncOptionControls();
  ShowOptionsPanel(0);
}

void TOptionsPage::Layout(int clientWidth, int clientHeight) {
  const TFonts& fonts = Fonts();
  const RECT r{0, 0, clientWidth, clientHeight};
  const int columnWidth = Scale(184);
  MoveWindow(left_.Handle(), 0, 0, columnWidth, r.bottom, TRUE);

  // The left column, top down.
  const int line = Scale(24);
  MoveWindow(programSettings_.Handle(), Scale(14), Scale(76), columnWidth - Scale(20), line, TRUE);
  for (int i = 0; i < 3; ++i)
    MoveWindow(links_[i].Handle(), Scale(36), Scale(104) + i * line, columnWidth - Scale(42), line - Scale(2),
               TRUE);
  MoveWindow(flagImage_.Handle(), Scale(14), Scale(104) + panel_ * line + (line - Scale(2) - Scale(16)) / 2,
             Scale(16), Scale(16), TRUE);
  MoveWindow(descriptionHeading_.Handle(), Scale(14), Scale(190), columnWidth - Scale(20), line, TRUE);
  MoveWindow(description_.Handle(), Scale(14), Scale(216), columnWidth - Scale(20), Scale(100), TRUE);

  // The work area and the buttons under it.
  const int margin = Scale(16);
  const int buttonHeight = Scale(28);
  const int x = columnWidth + margin;
  const int width = std::max(0, static_cast<int>(r.right) - x - margin);
  const int height = std::max(0, static_cast<int>(r.bottom) - 2 * margin - buttonHeight - Scale(12));
  for (TPanel& panel : panels_) MoveWindow(panel.Handle(), x, margin, width, height, TRUE);

  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectObject(dc, fonts.ui);
  auto buttonWidth = [&](HWND b) {
    char text[64] = {};
    GetWindowTextA(b, text, sizeof text);
    RECT t = {0, 0, 0, 0};
    DrawTextA(dc, text, -1, &t, DT_CALCRECT | DT_SINGLELINE);
    return std::max<int>(Scale(110), t.right + Scale(28));
  };
  const int w7 = buttonWidth(Button7_), w8 = buttonWidth(Button8_), w9 = buttonWidth(Button9_);
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  const int buttonTop = margin + height + Scale(12);
  const int right = x + width;
  MoveWindow(Button8_, right - w8, buttonTop, w8, buttonHeight, TRUE);
  MoveWindow(Button7_, right - w8 - Scale(8) - w7, buttonTop, w7, buttonHeight, TRUE);
  // "Remove Item" takes the place of "Apply Settings".
  MoveWindow(Button9_, right - w8 - Scale(8) - w9, buttonTop, w9, buttonHeight, TRUE);

  // Inside the panels.
  const int inner = Scale(18);
  const int row = Scale(28);
  const int controlWidth = std::max(0, width - 2 * inner);
  int y = Scale(52);
  for (const int id : {IDC_CH_Min, IDC_CH_Alarm, IDC_CH_Confirm, IDC_CH_HideMicrosoft}) {
    MoveWindow(optionControls_[id], inner, y, controlWidth, Scale(22), TRUE);
    y += row;
  }
  y += Scale(8);
  MoveWindow(GroupBox1_, inner, y, controlWidth, Scale(90), TRUE);
  MoveWindow(optionControls_[IDC_CH_Mtq], inner + Scale(16), y + Scale(26), controlWidth - Scale(32), Scale(22), TRUE);
  MoveWindow(optionControls_[IDC_CH_Mtd], inner + Scale(16), y + Scale(54), controlWidth - Scale(32), Scale(22), TRUE);
  MoveWindow(dataFolder_.Handle(), inner, y + Scale(104), controlWidth, Scale(48), TRUE);

  y = Scale(52);
  MoveWindow(optionControls_[IDC_CH_StartUpMin], inner, y, controlWidth, Scale(22), TRUE);
  y += row;
  MoveWindow(optionControls_[IDC_CH_Autorun], inner, y, controlWidth, Scale(22), TRUE);
  y += row;
  MoveWindow(optionControls_[IDC_CH_QScan], inner + Scale(22), y, controlWidth - Scale(22), Scale(22), TRUE);
  y += row;
  MoveWindow(optionControls_[IDC_CH_NoAction], inner + Scale(22), y, controlWidth - Scale(22), Scale(22), TRUE);
  y += row;
  MoveWindow(optionControls_[IDC_CH_AutoUpdate], inner, y, controlWidth, Scale(22), TRUE);
  y += row + Scale(10);
  LayoutScheduleControls(y, controlWidth, std::max(0, height - y - inner));

  const int headingLeft = Scale(40) / 3;
  MoveWindow(ignoreHeading_.Handle(), headingLeft, 0, std::max(0, width - 2 * headingLeft), Scale(40), TRUE);
  MoveWindow(IgList_, inner, Scale(52), controlWidth, std::max(0, height - Scale(52) - inner), TRUE);
}

void TOptionsPage::CreateScheduleControls(HWND panel) {
  const HINSTANCE instance = frame_.Instance();
  const TFonts& fonts = Fonts();
  auto make = [&](int id, const char* type, const char* text, DWORD style, DWORD exStyle = 0) {
    HWND control = CreateWindowExA(exStyle, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, panel,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SetControlFont(control, fonts.ui);
    scheduleControls_[id] = control;
    return control;
  };
  make(IDC_ScheduleGroup, "BUTTON", kScheduleListTitle, BS_GROUPBOX);
  HWND list = make(IDC_ScheduleList, WC_LISTVIEWA, "",
                   WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, WS_EX_CLIENTEDGE);
  // A long name shows whole in the tip over its cut cell.
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  for (int i = 0; i < 4; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(kScheduleColumns[i]);
    column.cx = Scale(kScheduleColumnWidths[i]);
    SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  auto combo = [&](int id, std::initializer_list<const char*> items) {
    HWND box = make(id, "COMBOBOX", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    for (const char* item : items) SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(box, CB_SETCURSEL, 0, 0);
  };
  combo(IDC_ScheduleScan, {"Quick scan", "Full scan"});
  combo(IDC_ScheduleWhen, {"Daily", "Weekly", "At logon"});
  combo(IDC_ScheduleDay, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"});
  HWND time = make(IDC_ScheduleTime, "EDIT", "09:00", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  SendMessageA(time, EM_LIMITTEXT, 5, 0);
  make(IDC_ScheduleRemoveFindings, "BUTTON", "Remove &findings", WS_TABSTOP | BS_AUTOCHECKBOX);
  HWND add = make(IDC_ScheduleAdd, "BUTTON", "Add", WS_TABSTOP | BS_PUSHBUTTON);
  HWND remove = make(IDC_ScheduleRemove, "BUTTON", "Rem&ove", WS_TABSTOP | BS_PUSHBUTTON);
  frame_.SetControlHint(add, "Schedule the scan chosen beside it in the Task Scheduler.");
  frame_.SetControlHint(remove, "Remove the selected scheduled scan.");
  SyncScheduleControls();
}

void TOptionsPage::LayoutScheduleControls(int top, int width, int height) {
  const int inner = Scale(18), pad = Scale(12), line = Scale(24), gap = Scale(6);
  MoveWindow(scheduleControls_[IDC_ScheduleGroup], inner, top, width, height, TRUE);
  const int left = inner + pad, right = inner + width - pad;
  // Under the list: what to add, then whether it removes and the buttons.
  const int buttonsTop = top + height - pad - line;
  const int choicesTop = buttonsTop - gap - line;
  const int listTop = top + Scale(22);
  HWND list = scheduleControls_[IDC_ScheduleList];
  const int listWidth = std::max(0, right - left);
  MoveWindow(list, left, listTop, listWidth, std::max(0, choicesTop - gap - listTop), TRUE);
  // The name takes what the other columns leave.
  int others = 0;
  for (int i = 1; i < 4; ++i) others += Scale(kScheduleColumnWidths[i]);
  SendMessageA(list, LVM_SETCOLUMNWIDTH, 0,
               std::max(Scale(120), listWidth - others - GetSystemMetrics(SM_CXVSCROLL) - Scale(6)));
  int x = left;
  const auto place = [&](int id, int w, int y, int h) {
    MoveWindow(scheduleControls_[id], x, y, Scale(w), h, TRUE);
    x += Scale(w) + gap;
  };
  const int dropped = line + Scale(160);
  place(IDC_ScheduleScan, 96, choicesTop, dropped);
  place(IDC_ScheduleWhen, 84, choicesTop, dropped);
  place(IDC_ScheduleDay, 96, choicesTop, dropped);
  place(IDC_ScheduleTime, 48, choicesTop, line);
  x = left;
  place(IDC_ScheduleRemoveFindings, 140, buttonsTop, line);
  const int buttonWidth = Scale(76);
  MoveWindow(scheduleControls_[IDC_ScheduleRemove], right - buttonWidth, buttonsTop, buttonWidth, line, TRUE);
  MoveWindow(scheduleControls_[IDC_ScheduleAdd], right - 2 * buttonWidth - gap, buttonsTop, buttonWidth, line, TRUE);
}

void TOptionsPage::ShowSchedules(int select) {
  HWND list = scheduleControls_[IDC_ScheduleList];
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  const std::vector<TScheduleRow>& rows = schedules_.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string cells[4] = {rows[i].Name, rows[i].Scan, rows[i].When, rows[i].RemoveFindings};
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<char*>(cells[0].c_str());
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    for (int column = 1; column < 4; ++column) {
      item.iSubItem = column;
      item.pszText = const_cast<char*>(cells[column].c_str());
      SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
    }
  }
  if (select >= 0 && select < static_cast<int>(rows.size())) {
    LVITEMA state{};
    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, select, reinterpret_cast<LPARAM>(&state));
    SendMessageA(list, LVM_ENSUREVISIBLE, select, FALSE);
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
  SyncScheduleControls();
}

void TOptionsPage::SyncScheduleControls() {
  const auto when = SendMessageA(scheduleControls_[IDC_ScheduleWhen], CB_GETCURSEL, 0, 0);
  EnableWindow(scheduleControls_[IDC_ScheduleDay], when == 1);
  EnableWindow(scheduleControls_[IDC_ScheduleTime], when != 2);
  const int selected = SelectedRow(scheduleControls_[IDC_ScheduleList]);
  EnableWindow(scheduleControls_[IDC_ScheduleRemove], selected >= 0);
}

void TOptionsPage::ScheduleAddClick() {
  TScanSchedule schedule;
  schedule.Full = SendMessageA(scheduleControls_[IDC_ScheduleScan], CB_GETCURSEL, 0, 0) == 1;
  const auto when = SendMessageA(scheduleControls_[IDC_ScheduleWhen], CB_GETCURSEL, 0, 0);
  schedule.Trigger = when == 1 ? ScheduleTrigger::Weekly : when == 2 ? ScheduleTrigger::AtLogon : ScheduleTrigger::Daily;
  if (schedule.Trigger == ScheduleTrigger::Weekly)
    schedule.Day = static_cast<int>(std::max<LRESULT>(0, SendMessageA(scheduleControls_[IDC_ScheduleDay], CB_GETCURSEL, 0, 0)));
  schedule.Remove = SendMessageA(scheduleControls_[IDC_ScheduleRemoveFindings], BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (schedule.Trigger != ScheduleTrigger::AtLogon) {
    const std::string text = ControlText(scheduleControls_[IDC_ScheduleTime]);
    if (!ParseClock(text, schedule.Hour, schedule.Minute)) {
      std::string message = "\"";
      message.append(text).append("\" is no time of day: give it as HH:MM, from 00:00 to 23:59.");
      context_.prompter.Message(message, kScheduleListTitle, PromptIcon::Warning, PromptButtons::Ok);
      SetFocus(scheduleControls_[IDC_ScheduleTime]);
      return;
    }
  }
  const std::optional<TScheduledScan> added = schedules_.Add(schedule);
  int select = -1;
  if (added) {
    const std::vector<TScheduleRow>& rows = schedules_.Rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].Name == added->Name) select = static_cast<int>(i);
    frame_.SetHint("Scheduled \"" + added->Name + "\".");
  }
  ShowSchedules(select);
}

void TOptionsPage::ScheduleRemoveClick() {
  const int selected = SelectedRow(scheduleControls_[IDC_ScheduleList]);
  if (selected < 0 || selected >= static_cast<int>(schedules_.Rows().size())) return;
  const std::string name = schedules_.Rows()[static_cast<size_t>(selected)].Name;
  if (schedules_.Remove(static_cast<size_t>(selected))) frame_.SetHint("Removed the schedule \"" + name + "\".");
  ShowSchedules(-1);
}

void TOptionsPage::ShowOptionsPanel(int panel) {
  panel_ = panel;
  for (int i = 0; i < 3; ++i) ShowWindow(panels_[i].Handle(), i == panel ? SW_SHOW : SW_HIDE);
  SetWindowPos(panels_[panel].Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  description_.SetText(ShownLines(kDescriptions[panel]));
  const bool ignore = panel == 2;
  ShowWindow(Button7_, ignore ? SW_HIDE : SW_SHOW);
  ShowWindow(Button8_, ignore ? SW_HIDE : SW_SHOW);
  ShowWindow(Button9_, ignore ? SW_SHOW : SW_HIDE);
  // The flag marks the chosen link.
  RECT flag;
  GetWindowRect(links_[panel].Handle(), &flag);
  MapWindowPoints(nullptr, left_.Handle(), reinterpret_cast<POINT*>(&flag), 2);
  MoveWindow(flagImage_.Handle(), Scale(14), flag.top + (flag.bottom - flag.top - Scale(16)) / 2, Scale(16),
             Scale(16), TRUE);
  RedrawWindow(left_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

std::string TOptionsPage::DescriptionText() const { return kDescriptions[panel_]; }

HWND TOptionsPage::OptionsControl(int id) const {
  const auto found = optionControls_.find(id);
  if (found != optionControls_.end()) return found->second;
  switch (id) {
    case IDC_Button7: return Button7_;
    case IDC_Button8: return Button8_;
    case IDC_RemoveItem: return Button9_;
    default: break;
  }
  const auto schedule = scheduleControls_.find(id);
  return schedule != scheduleControls_.end() ? schedule->second : nullptr;
}

void TOptionsPage::SyncOptionControls() {
  for (const auto& info : kOptionControls) {
    HWND control = optionControls_[info.id];
    SendMessageA(control, BM_SETCHECK, context_.Options.Checked(info.preference) ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  const BOOL enabled = context_.Options.StartupActionEnabled();
  EnableWindow(optionControls_[IDC_CH_QScan], enabled);
  EnableWindow(optionControls_[IDC_CH_NoAction], enabled);
}

void TOptionsPage::OptionControlClick(int id) {
  const OptionControlInfo* info = FindOption(id);
  if (!info) return;
  if (info->radio) {
    context_.Options.SetChecked(info->preference, true);
  } else {
    context_.Options.SetChecked(info->preference, SendMessageA(optionControls_[id], BM_GETCHECK, 0, 0) == BST_CHECKED);
  }
  SyncOptionControls();
}

void TOptionsPage::CH_AutorunClick() {
  context_.Options.CH_AutorunClick();
  SyncOptionControls();
}

void TOptionsPage::Button7Click() {
  context_.ApplySettings();
  frame_.SetHint("Done");
}

void TOptionsPage::Button8Click() {
  context_.LoadSettings();
  SyncOptionControls();
}

void TOptionsPage::Label37Click() { ShowOptionsPanel(0); }

void TOptionsPage::Label36Click() {
  // The Task Scheduler is asked when the group is first seen and after each
  // change, not at every show: under Wine each task costs a few calls.
  schedules_.Refresh();
  ShowSchedules(-1);
  ShowOptionsPanel(1);
}

void TOptionsPage::Label41Click() {
  ignorePanel_.Reload();
  ShowOptionsPanel(2);
}

void TOptionsPage::Enter() {
  frame_.ShowPage(index_);
  Label37Click();
}

void TOptionsPage::Shown() {
  // Rows may have come from the results page since the page was last shown.
  ignorePanel_.Refresh();
  SyncOptionControls();
}

TPageText TOptionsPage::Text() {
  TPageText text;
  text.Columns = {"Infection", "Description"};
  for (const TIgnoreRow& row : context_.IgnoreList.Rows()) text.Rows.push_back({row.Path, row.Description});
  return text;
}

void TOptionsPage::Command(int id, int code, HWND control) {
  if (id == IDC_ScheduleWhen && code == CBN_SELCHANGE) {
    SyncScheduleControls();
    return;
  }
  if (code != BN_CLICKED || !control) return;
  switch (id) {
    case IDC_Button7: Button7Click(); return;
    case IDC_Button8: Button8Click(); return;
    case IDC_RemoveItem: ignorePanel_.Button9Click(); return;
    case IDC_ScheduleAdd: ScheduleAddClick(); return;
    case IDC_ScheduleRemove: ScheduleRemoveClick(); return;
    default: break;
  }
  if (optionControls_.count(id)) OptionControlClick(id);
}

LRESULT TOptionsPage::Notify(NMHDR& header) {
  if (header.idFrom == IDC_ScheduleList) {
    if (header.code == LVN_ITEMCHANGED) SyncScheduleControls();
    return 0;
  }
  ignorePanel_.Notify(header);
  return 0;
}

}  // namespace tw
