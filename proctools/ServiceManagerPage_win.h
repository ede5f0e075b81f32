#pragma once
// The Service Manager page (page 2): the list ServiceList, the tool bar
// "Refresh", "Start Service", "Stop Service", "Remove Service", and the
// pop-up menu PMService with the start types. It shows TServiceManager's
// rows, paints distrustful services on pale green, and routes every event to
// the handler of that name. Starts and stops wait while the page keeps
// serving the window's messages.
#include <windows.h>

#include "pagekit/ListPage_win.h"
#include "proctools/ServiceManager.h"

namespace tw {

class TServiceListRows final : public TListRows {
 public:
  TServiceListRows(TServiceManager& manager, const TSignerColumn& signers) : manager_(manager), signers_(signers) {}
  size_t RowCount() const override { return manager_.ServiceList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override;
  // The verdict's marker beside the analysis.
  int SubItemImage(size_t row, int column) const override;
  std::string SignerFile(size_t row) const override { return manager_.ServiceList[row].File; }
  bool TakeVerdicts(const TSignerColumn& signers) override { return manager_.TakeVerdicts(signers); }

 private:
  TServiceManager& manager_;
  const TSignerColumn& signers_;
};

class TServiceManagerPage final : public TListPage {
 public:
  TServiceManagerPage(TAppContext& context, TWinFrame& frame, int index);

  void Refresh() override;
  // PageAction::Refresh: the hijack scan's refill, which no window watches,
  // judges each service by its verified signature.
  bool RunAction(PageAction action) override;

  void StartService1Click();
  void StopService1Click();
  void RemoveService1Click();
  void ServiceListDeleteKey();
  void AUTOSTART1Click();
  void DEMANDSTART1Click();
  void DISABLED1Click();
  void ServiceListDblClick();

  TServiceManager& Manager() { return manager_; }
  HWND ServiceList() const { return List(); }
  HMENU PMService() const { return Menu(); }

 private:
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void MenuPopup() override;
  void ColumnClick(int column) override;
  LRESULT Notify(NMHDR& header) override;
  // After a change: the rows again, the menu's state and "Done".
  void Changed();
  void Fill(bool verify);

  TServiceManager manager_;
  TServiceListRows serviceRows_;
};

}  // namespace tw
