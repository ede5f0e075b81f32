#pragma once
// The scheduled tasks page: the list TaskList, the tool bar "Refresh",
// "Disable", "Enable", "Delete" and the same in its pop-up menu. It shows
// TScheduledTasks' rows and routes each event to the handler of that name.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "systools/ScheduledTasks.h"

namespace tw {

class TTaskListRows final : public TListRows {
 public:
  TTaskListRows(TScheduledTasks& model, TWinFrame& frame, const TSignerColumn& signers)
      : model_(model), frame_(frame), signers_(signers) {}
  size_t RowCount() const override { return model_.TaskList.size(); }
  std::string Cell(size_t row, int column) const override;
  // The icon of the program's file type; the verdict's marker beside the analysis.
  int Image(size_t row) const override;
  int SubItemImage(size_t row, int column) const override;
  std::string SignerFile(size_t row) const override { return model_.TaskList[row].File; }
  bool TakeVerdicts(const TSignerColumn& signers) override { return model_.HideSigned(signers); }

 private:
  TScheduledTasks& model_;
  TWinFrame& frame_;
  const TSignerColumn& signers_;
};

class TScheduledTasksPage final : public TListPage {
 public:
  TScheduledTasksPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override { Refresh1Click(); }
  void Refresh1Click();
  void DisableTask1Click();
  void EnableTask1Click();
  void DeleteTask1Click();

  TScheduledTasks& Model() { return model_; }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void SelectionChanged(int row) override;
  void ColumnClick(int column) override { model_.ColumnClick(column, signers_); }

  TScheduledTasks model_;
  TTaskListRows taskRows_;
};

}  // namespace tw
