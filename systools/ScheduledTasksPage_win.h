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
  TTaskListRows(TScheduledTasks& model, TWinFrame& frame) : model_(model), frame_(frame) {}
  size_t RowCount() const override { return model_.TaskList.size(); }
  std::string Cell(size_t row, int column) const override;
  // The icon of the program's file type; the verdict's marker beside the analysis.
  int Image(size_t row) const override;
  int SubItemImage(size_t row, int column) const override;

 private:
  TScheduledTasks& model_;
  TWinFrame& frame_;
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

  TScheduledTasks model_;
  TTaskListRows taskRows_;
};

}  // namespace tw
