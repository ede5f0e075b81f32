#include "scanner/IgnoreListPanel_win.h"

#include "pagekit/PageView_win.h"

namespace tw {

void TIgnorePanel::Attach(HWND igList, HWND removeButton) {
  igList_ = igList;
  button9_ = removeButton;
  Refresh();
}

void TIgnorePanel::Reload() {
  list_.Clear();
  list_.LoadIgnoreList(ini_, processDb_);
  Refresh();
}

void TIgnorePanel::Refresh() {
  if (!igList_) return;
  SendMessageA(igList_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(igList_);
  for (const TIgnoreRow& row : list_.Rows()) AddListRow(igList_, {row.Path, row.Description}, row.ImageIndex);
  const int selected = list_.Selected;
  if (selected >= 0 && selected < static_cast<int>(list_.Rows().size()))
    ListView_SetItemState(igList_, selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SendMessageA(igList_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(igList_, nullptr, TRUE);
  if (button9_) EnableWindow(button9_, list_.RemoveItemEnabled);
}

void TIgnorePanel::Button9Click() {
  if (igList_) list_.Selected = SelectedListRow(igList_);
  list_.Button9Click(ini_, prompter_);
  Refresh();
}

void TIgnorePanel::IgListClick() {
  if (igList_) list_.Selected = SelectedListRow(igList_);
  list_.IgListClick();
  if (button9_) EnableWindow(button9_, list_.RemoveItemEnabled);
}

bool TIgnorePanel::Notify(const NMHDR& header) {
  if (!igList_ || header.hwndFrom != igList_) return false;
  if (header.code == NM_CLICK) {
    IgListClick();
    return true;
  }
  return false;
}

}  // namespace tw
