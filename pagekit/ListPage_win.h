#pragma once
// The list-page piece: a page whose work area is one report list over its
// logic's rows, with the flat tool bar above it (ending in "Quick Guide"
// where the page has one), an optional check box per row, a pop-up menu
// whose items the page enables before it opens and on every click into the
// list, the keyboard (menu key, Delete, Enter, Ctrl+A where the page names a
// command for them) and the shared column sort. The list is virtual: it asks
// the rows for each cell it draws, so 100,000 rows fill at once.
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <memory>
#include <vector>

#include "pagekit/ListRows.h"
#include "pagekit/SignerColumn.h"
#include "pagekit/PageView_win.h"
#include "pagekit/Page_win.h"

namespace tw {

struct TMenuItemInfo {
  int command;          // 0 for a separator
  const char* caption;
};

struct TListPageLayout {
  std::vector<TListColumn> columns;
  bool checkBoxes = false;
  bool gridLines = false;
  // Columns after the first may show an image (TListRows::SubItemImage).
  bool subItemImages = false;
  std::vector<TToolButtonInfo> toolButtons;
  std::vector<TMenuItemInfo> menu;
  // Commands the keyboard runs; 0 for none.
  int deleteCommand = 0;     // Delete
  int enterCommand = 0;      // Enter and a double click
  int selectAllCommand = 0;  // Ctrl+A
};

class TListPage : public TPage {
 public:
  TListPage(TAppContext& context, TWinFrame& frame, int index, TListRows& rows, TListPageLayout layout);
  ~TListPage() override;

  // With a "Signer" column, every file not yet verified is verified first,
  // and the rows the option hides are taken out.
  TPageText Text() override;
  // With a "Signer" column the page fills again when the option changed
  // since its fill, else asks again for the verdicts still missing (another
  // page's fill drops the requests it had made).
  void Shown() override;

  HWND List() const { return list_; }
  HWND ToolBar() const { return toolBar_; }
  HMENU Menu() const { return menu_; }
  // Runs a tool button's or menu item's command, as a click would.
  void RunCommand(int command);

 protected:
  // The list shows the rows again: their number, texts, checks and the selection.
  void ShowRows();
  int SelectedRow() const;
  void SelectRow(int row);
  void EnableMenuItem(int command, bool enabled);
  void EnableToolButton(int command, bool enabled);

  // The menu items and tool buttons show the logic's enabled state.
  virtual void ApplyMenuState() {}
  // The menu opens: the logic decides the enabled state, which is then shown.
  virtual void MenuPopup() { ApplyMenuState(); }
  // A click into the list (by default what opening the menu does).
  virtual void ListClick() { MenuPopup(); }
  // A tool button or menu item.
  virtual void ListCommand(int command) = 0;
  // A click on a column header (0 = the first column).
  virtual void ColumnClick(int) {}
  // The logic's highlighted row (-1: none), kept in step with the list's:
  // set as the highlight moves, before SelectionChanged, and shown again
  // after ShowRows. A page without one shows no highlight of its own.
  void KeepSelectionIn(int& selected) { selection_ = &selected; }
  // The highlighted row changed (-1: none).
  virtual void SelectionChanged(int) {}
  // The row the logic holds as highlighted, shown after ShowRows; -1 for none.
  virtual int ModelSelection() const { return selection_ ? *selection_ : -1; }
  // The list's top within the page (below the tool bar); pages with more
  // controls place them in Layout after calling this.
  int ListTop() const { return listTop_; }
  // A page with a "Signer" column (its layout names the column) calls this
  // after each fill: once the rows are on screen, the rows the option hides
  // by the verdicts known so far go, and the worker is asked for the rows'
  // files; the list draws again as their verdicts come in.
  void SignersFilled();
  // Asks the worker, after dropping what it was asked before, for the files
  // of the rows and MoreSignerFiles not verified yet.
  void RequestSigners();
  // Files of the page's other list (the modules of a process), asked for too.
  virtual std::vector<std::string> MoreSignerFiles() const { return {}; }
  // Rows' texts for the "Signer" column and the claims of the analysis.
  TSignerColumn signers_;

  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  LRESULT Notify(NMHDR& header) override;
  void ContextMenu(HWND control, POINT screen) override;
  // The worker's verdicts; a page overriding this passes on what it does not handle.
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  TListRows& rows_;

 private:
  void AnswerDisplayInfo(NMLVDISPINFOA& info);
  void ToggleCheck(int row);
  void CreateStateImages();
  bool HasSignerColumn() const;
  void ScheduleSigners();
  // The verdicts known now: taken by the logic, and the list drawn again.
  void ShowVerdicts();

  TListPageLayout layout_;
  HWND toolBar_ = nullptr;
  HWND list_ = nullptr;
  HMENU menu_ = nullptr;
  HIMAGELIST toolImages_ = nullptr;
  HIMAGELIST stateImages_ = nullptr;
  int listTop_ = 0;
  int* selection_ = nullptr;
  int quickGuide_ = 0;
  std::vector<int> shieldedButtons_;  // tool buttons drawn with the shield
  std::string cellText_;
  // Set by the worker when it has posted the page its verdicts, cleared a
  // little after the page took them: one message however many files were
  // verified meanwhile. Shared with the worker's callbacks, which may
  // outlive the page.
  std::shared_ptr<std::atomic<bool>> signersPosted_ = std::make_shared<std::atomic<bool>>(false);
  bool hidingAtFill_ = false;  // the option's state at the last fill
};

}  // namespace tw
