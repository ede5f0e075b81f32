#include "pagekit/ListPage_win.h"

#include <algorithm>

#include "pagekit/Controls_win.h"
#include "pagekit/Navigation.h"
#include "pagekit/Shield_win.h"
#include "pagekit/WinBoundary_win.h"

namespace tw {

namespace {
constexpr int kToolBarId = 100;
constexpr int kListId = 101;
// State images: 1 clear box, 2 checked box (as the system's check boxes number them).
constexpr int kUnchecked = 1;
constexpr int kChecked = 2;
// The quick guide's information picture.
constexpr int kInfoStockIcon = 79;  // SIID_INFO
// Posted by the signature worker: verdicts for the page's files came in.
constexpr UINT kSignersVerified = WM_APP + 0x61;
// The rows are on screen: their files are found and asked for. A timer
// comes after the paint, so a fill shows its rows before any file is looked at.
constexpr UINT_PTR kSignersTimer = 0x5167;
// After verdicts were shown the worker posts no more for a while: verdicts
// that come quickly one after another are shown together, and the list is
// painted between them.
constexpr UINT_PTR kSignersQuietTimer = 0x5168;
constexpr UINT kSignersQuietMs = 150;
}  // namespace

TListPage::TListPage(TAppContext& context, TWinFrame& frame, int index, TListRows& rows, TListPageLayout layout)
    : TPage(context, frame, index),
      signers_(context.Signers, context.platform.shell, context.Options),
      rows_(rows),
      layout_(std::move(layout)) {
  if (const QuickGuide* guide = QuickGuideOfPage(index)) {
    quickGuide_ = guide->command;
    layout_.toolButtons.push_back({guide->command, guide->caption, "Show quick guide", kInfoStockIcon, 221});
  }
}

TListPage::~TListPage() {
  // What the worker has not begun is for this page alone when it goes.
  if (HasSignerColumn()) context_.Signers.CancelRequests();
  if (menu_) DestroyMenu(menu_);
  // Freed here alone: the tool bar and the list (LVS_SHAREIMAGELISTS) only
  // borrow them.
  if (toolImages_) ImageList_Destroy(toolImages_);
  if (stateImages_) ImageList_Destroy(stateImages_);
}

TPageText TListPage::Text() {
  std::vector<std::string> columns;
  for (const TListColumn& column : layout_.columns) {
    std::string caption = column.caption;
    // Leading blanks make room for a box over the header; they are no part of the name.
    caption.erase(0, caption.find_first_not_of(' '));
    columns.push_back(caption);
  }
  if (HasSignerColumn()) {
    std::vector<std::string> files;
    for (size_t row = 0; row < rows_.RowCount(); ++row) files.push_back(rows_.SignerFile(row));
    signers_.VerifyAll(files);
    if (rows_.TakeVerdicts(signers_)) ShowRows();
  }
  return RowsText(rows_, columns);
}

void TListPage::Shown() {
  if (HasSignerColumn() && filled_ && hidingAtFill_ != signers_.Hiding()) {
    Refresh();
    return;
  }
  ShowRows();
  if (HasSignerColumn()) ScheduleSigners();
}

bool TListPage::HasSignerColumn() const {
  return std::any_of(layout_.columns.begin(), layout_.columns.end(),
                     [](const TListColumn& column) { return std::string_view(column.caption) == kSignerCaption; });
}

void TListPage::SignersFilled() {
  hidingAtFill_ = signers_.Hiding();
  signers_.Forget();
  ScheduleSigners();
}

void TListPage::ScheduleSigners() {
  if (hwnd_) SetTimer(hwnd_, kSignersTimer, 0, nullptr);
}

void TListPage::RequestSigners() {
  // Before the page has a window there is none to tell; Shown asks then.
  if (!hwnd_) return;
  TSignerCache& cache = context_.Signers;
  cache.CancelRequests();
  std::vector<std::string> files;
  for (size_t row = 0; row < rows_.RowCount(); ++row) files.push_back(rows_.SignerFile(row));
  for (std::string& file : MoreSignerFiles()) files.push_back(std::move(file));
  // Every file, once: the worker answers a file it knows from its cache,
  // which spares this thread a look at each file's stamp.
  std::vector<std::string> unknown = signers_.Distinct(files);
  if (unknown.empty()) return;
  // The callback runs on the worker: it only posts, and holds nothing of
  // the page but its window's handle.
  const HWND window = hwnd_;
  const std::shared_ptr<std::atomic<bool>> posted = signersPosted_;
  cache.Request(std::move(unknown), [window, posted](const std::string&) {
    if (!posted->exchange(true)) PostMessageA(window, kSignersVerified, 0, 0);
  });
}

bool TListPage::Message(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
  if (message == WM_TIMER && wParam == kSignersTimer) {
    KillTimer(hwnd_, kSignersTimer);
    if (HandlersRunning() <= 1 && rows_.TakeVerdicts(signers_)) ShowRows();
    RequestSigners();
    result = 0;
    return true;
  }
  if (message == WM_TIMER && wParam == kSignersQuietTimer) {
    KillTimer(hwnd_, kSignersQuietTimer);
    // What came meanwhile posted nothing: it is shown now.
    signersPosted_->store(false);
    ShowVerdicts();
    result = 0;
    return true;
  }
  if (message != kSignersVerified) return false;
  ShowVerdicts();
  SetTimer(hwnd_, kSignersQuietTimer, kSignersQuietMs, nullptr);
  result = 0;
  return true;
}

void TListPage::ShowVerdicts() {
  signers_.Forget();
  // Under a dialog or a message box of this page the rows keep their
  // places, since the open handler holds a row's index; they go with the
  // next verdicts or the next fill.
  if (HandlersRunning() <= 1) rows_.TakeVerdicts(signers_);
  ShowRows();
}

void TListPage::CreateControls() {
  toolBar_ = CreatePageToolBar(hwnd_, kToolBarId, layout_.toolButtons, dpi_, Fonts().ui, toolImages_);
  for (const TToolButtonInfo& button : layout_.toolButtons)
    if (ShowsShield(button.caption)) shieldedButtons_.push_back(button.command);
  // The list only borrows its image lists: the shared images belong to the
  // data module, which outlives every frame, and the check boxes to this page.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS | LVS_REPORT | LVS_SHOWSELALWAYS |
                LVS_SINGLESEL | LVS_OWNERDATA | LVS_SHAREIMAGELISTS;
  list_ = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", style, 0, 0, 0, 0, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), frame_.Instance(), nullptr);
  SetControlFont(list_, Fonts().ui);
  ListView_SetExtendedListViewStyle(
      list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | (layout_.gridLines ? LVS_EX_GRIDLINES : 0) |
                 (layout_.subItemImages ? LVS_EX_SUBITEMIMAGES : 0));
  if (frame_.Images()) ListView_SetImageList(list_, frame_.Images(), LVSIL_SMALL);
  if (layout_.checkBoxes) {
    CreateStateImages();
    SendMessageA(list_, LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
  }
  for (size_t i = 0; i < layout_.columns.size(); ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(layout_.columns[i].caption);
    column.cx = Scale(layout_.columns[i].width);
    SendMessageA(list_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  menu_ = CreatePopupMenu();
  for (const TMenuItemInfo& item : layout_.menu) {
    if (item.command == 0)
      AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenuA(menu_, MF_STRING, item.command, item.caption);
    if (item.command != 0 && ShowsShield(item.caption)) ShowShieldOnMenuItem(menu_, item.command);
  }
  ShowRows();
}

void TListPage::CreateStateImages() {
  // Drawn here rather than taken from the system's check boxes, so the list
  // never toggles a box by itself: every change goes through the rows.
  const int size = GetSystemMetrics(SM_CXSMICON);
  // State N shows image N - 1 (state 0 shows none): image 0 is the clear
  // box, image 1 the checked one.
  stateImages_ = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 2, 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  for (int image = 0; image < 2; ++image) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
    RECT box{1, 1, size - 1, size - 1};
    const UINT checked = image + 1 == kChecked ? DFCS_CHECKED : 0;
    DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | checked);
    SelectObject(dc, old);
    ImageList_AddMasked(stateImages_, bitmap, GetSysColor(COLOR_WINDOW) ^ 0x010101);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ListView_SetImageList(list_, stateImages_, LVSIL_STATE);
}

void TListPage::Layout(int width, int height) {
  const int margin = Scale(8);
  const int barHeight = ToolBarHeight(toolBar_);
  MoveWindow(toolBar_, margin, 0, std::max(0, width - 2 * margin), barHeight, TRUE);
  listTop_ = barHeight + Scale(4);
  MoveWindow(list_, margin, listTop_, std::max(0, width - 2 * margin), std::max(0, height - listTop_ - margin), TRUE);
}

void TListPage::ShowRows() {
  if (!list_) return;
  const int count = static_cast<int>(rows_.RowCount());
  if (ListView_GetItemCount(list_) != count) ListView_SetItemCountEx(list_, count, LVSICF_NOSCROLL);
  const int selected = ModelSelection();
  if (SelectedRow() != selected) {
    if (ListView_GetSelectedCount(list_) > 0) ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (selected >= 0 && selected < count)
      ListView_SetItemState(list_, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  InvalidateRect(list_, nullptr, TRUE);
  ApplyMenuState();
}

int TListPage::SelectedRow() const { return list_ ? ListView_GetNextItem(list_, -1, LVNI_SELECTED) : -1; }

void TListPage::SelectRow(int row) {
  if (!list_) return;
  ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0) ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void TListPage::EnableMenuItem(int command, bool enabled) {
  if (menu_) ::EnableMenuItem(menu_, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TListPage::EnableToolButton(int command, bool enabled) {
  if (toolBar_) SendMessageA(toolBar_, TB_ENABLEBUTTON, command, enabled ? TRUE : FALSE);
}

void TListPage::RunCommand(int command) {
  if (command == quickGuide_) {
    if (const QuickGuide* guide = FindQuickGuide(command)) Inform(guide->text, kQuickGuideTitle);
    return;
  }
  ListCommand(command);
}

void TListPage::Command(int id, int, HWND) {
  for (const TToolButtonInfo& button : layout_.toolButtons)
    if (button.command == id) return RunCommand(id);
  for (const TMenuItemInfo& item : layout_.menu)
    if (item.command != 0 && item.command == id) return RunCommand(id);
}

void TListPage::AnswerDisplayInfo(NMLVDISPINFOA& info) {
  LVITEMA& item = info.item;
  if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= rows_.RowCount()) return;
  const auto row = static_cast<size_t>(item.iItem);
  if (item.mask & LVIF_TEXT) {
    cellText_ = rows_.Cell(row, item.iSubItem);
    lstrcpynA(item.pszText, cellText_.c_str(), item.cchTextMax);
  }
  if (item.mask & LVIF_IMAGE)
    item.iImage = frame_.UseImage(item.iSubItem == 0 ? rows_.Image(row) : rows_.SubItemImage(row, item.iSubItem));
  if ((item.mask & LVIF_STATE) && layout_.checkBoxes) {
    item.state = INDEXTOSTATEIMAGEMASK(rows_.Checked(row) ? kChecked : kUnchecked);
    item.stateMask = LVIS_STATEIMAGEMASK;
  }
}

void TListPage::ToggleCheck(int row) {
  if (!layout_.checkBoxes || row < 0 || static_cast<size_t>(row) >= rows_.RowCount()) return;
  rows_.SetChecked(static_cast<size_t>(row), !rows_.Checked(static_cast<size_t>(row)));
  ListView_RedrawItems(list_, row, row);
}

LRESULT TListPage::Notify(NMHDR& header) {
  if (AnswerToolTip(header, layout_.toolButtons)) return 0;
  if (header.hwndFrom == toolBar_ && header.code == NM_CUSTOMDRAW && !shieldedButtons_.empty())
    return DrawToolBarShields(reinterpret_cast<NMTBCUSTOMDRAW&>(header), shieldedButtons_, Scale(32), dpi_);
  if (header.hwndFrom != list_) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOA:
      AnswerDisplayInfo(reinterpret_cast<NMLVDISPINFOA&>(header));
      return 0;
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      if (!(change.uChanged & LVIF_STATE)) return 0;
      // A check set from outside (the list's own item-state message).
      if (layout_.checkBoxes && change.iItem >= 0 && static_cast<size_t>(change.iItem) < rows_.RowCount() &&
          ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK)) {
        rows_.SetChecked(static_cast<size_t>(change.iItem),
                         ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == kChecked);
      }
      if ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) {
        const int row = SelectedRow();
        if (selection_) *selection_ = row;
        SelectionChanged(row);
      }
      return 0;
    }
    case NM_CLICK: {
      const auto& click = reinterpret_cast<NMITEMACTIVATE&>(header);
      LVHITTESTINFO hit{};
      hit.pt = click.ptAction;
      if (ListView_SubItemHitTest(list_, &hit) >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) ToggleCheck(hit.iItem);
      ListClick();
      return 0;
    }
    case NM_DBLCLK:
      if (layout_.enterCommand && SelectedRow() >= 0) RunCommand(layout_.enterCommand);
      return 0;
    case LVN_KEYDOWN: {
      const auto& key = reinterpret_cast<NMLVKEYDOWN&>(header);
      const bool control = GetKeyState(VK_CONTROL) < 0;
      if (key.wVKey == VK_SPACE) {
        ToggleCheck(SelectedRow());
      } else if (key.wVKey == VK_DELETE && layout_.deleteCommand) {
        RunCommand(layout_.deleteCommand);
      } else if (key.wVKey == 'A' && control && layout_.selectAllCommand) {
        RunCommand(layout_.selectAllCommand);
      }
      return 0;
    }
    case NM_RETURN:
      if (layout_.enterCommand && SelectedRow() >= 0) RunCommand(layout_.enterCommand);
      return 0;
    case LVN_COLUMNCLICK:
      ColumnClick(reinterpret_cast<NMLISTVIEW&>(header).iSubItem);
      ShowRows();
      return 0;
    default:
      return 0;
  }
}

void TListPage::ContextMenu(HWND control, POINT screen) {
  if (control != list_ || !menu_ || layout_.menu.empty()) return;
  if (screen.x == -1 && screen.y == -1) {
    // The menu key: at the highlighted row, or the list's corner.
    RECT r{};
    const int row = SelectedRow();
    if (row >= 0 && ListView_GetItemRect(list_, row, &r, LVIR_LABEL)) {
      MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else {
      GetWindowRect(list_, &r);
      r.top += Scale(24);
    }
    screen = {r.left + Scale(16), r.top + Scale(8)};
  }
  MenuPopup();
  const int command = TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd_, nullptr);
  if (command) RunCommand(command);
}

}  // namespace tw
