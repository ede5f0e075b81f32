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
      ignorePanel_(context.IgnoreList, context.MyIni, context.Signatures.ProcessDb, context.prompter) {}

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

  const int headingLeft = Scale(40) / 3;
  MoveWindow(ignoreHeading_.Handle(), headingLeft, 0, std::max(0, width - 2 * headingLeft), Scale(40), TRUE);
  MoveWindow(IgList_, inner, Scale(52), controlWidth, std::max(0, height - Scale(52) - inner), TRUE);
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
    default: return nullptr;
  }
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

void TOptionsPage::Label36Click() { ShowOptionsPanel(1); }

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
  if (code != BN_CLICKED || !control) return;
  switch (id) {
    case IDC_Button7: Button7Click(); return;
    case IDC_Button8: Button8Click(); return;
    case IDC_RemoveItem: ignorePanel_.Button9Click(); return;
    default: break;
  }
  if (optionControls_.count(id)) OptionControlClick(id);
}

LRESULT TOptionsPage::Notify(NMHDR& header) {
  ignorePanel_.Notify(header);
  return 0;
}

}  // namespace tw
