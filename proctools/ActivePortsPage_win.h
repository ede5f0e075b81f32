#pragma once
// The Active Ports page (page 5): the list PortList of TActivePorts's rows
// with "Refresh" (ToolButton3) and "Quick Guide". Host names come in as the
// worker finds them: the worker posts a message to the page, which puts the
// names into the rows and redraws.
#include <windows.h>

#include <atomic>

#include "pagekit/ListPage_win.h"
#include "proctools/ActivePorts.h"

namespace tw {

class TPortListRows final : public TListRows {
 public:
  explicit TPortListRows(TActivePorts& ports) : ports_(ports) {}
  size_t RowCount() const override { return ports_.PortList.size(); }
  std::string Cell(size_t row, int column) const override;
  int Image(size_t row) const override;

 private:
  TActivePorts& ports_;
};

class TActivePortsPage final : public TListPage {
 public:
  TActivePortsPage(TAppContext& context, TWinFrame& frame, int index);

  // ToolButton3Click; refused while a listing runs.
  void Refresh() override;

  TActivePorts& Ports() { return ports_; }
  HWND PortList() const { return List(); }

 private:
  void CreateControls() override;
  void ListCommand(int command) override;
  // PortListColumnClick.
  void ColumnClick(int column) override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Where the name worker posts its news; null until the page has a window.
  // Declared before ports_: the worker reads it only while ports_ lives.
  std::atomic<HWND> notify_{nullptr};
  TActivePorts ports_;
  TPortListRows portRows_;
};

}  // namespace tw
