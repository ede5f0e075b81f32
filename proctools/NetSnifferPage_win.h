#pragma once
// The Net Sniffer page (page 9): the packet grid StringGrid1 (a virtual list
// of TNetSniffer's rows and the empty row under them), the tool bar "Start
// Capture", "Stop Capture", "Save Capture...", the pop-up menu PMFilter, the
// filter rule's controls (field, mode, value, "Apply Filter"), and the hex
// view Memo1 / Memo2 of the clicked row. Packets arrive as the capture's
// notifications; the grid is redrawn at most every kRedrawMs, so a flood of
// packets leaves the window free to answer the user.
#include <windows.h>

#include <memory>

#include "pagekit/ListPage_win.h"
#include "platform/memory/MemoryPacketCapture.h"
#include "proctools/NetSniffer.h"

namespace tw {

class TSnifferGridRows final : public TListRows {
 public:
  // `emptyRow`: the grid's empty row under the packets is a row too.
  TSnifferGridRows(const TNetSniffer& sniffer, bool emptyRow) : sniffer_(sniffer), emptyRow_(emptyRow) {}
  size_t RowCount() const override { return sniffer_.PacketCount() + (emptyRow_ ? 1 : 0); }
  std::string Cell(size_t row, int column) const override { return sniffer_.Cell(row, column); }

 private:
  const TNetSniffer& sniffer_;
  bool emptyRow_;
};

class TNetSnifferPage final : public TListPage {
 public:
  static constexpr UINT kRedrawMs = 50;

  TNetSnifferPage(TAppContext& context, TWinFrame& frame, int index);
  ~TNetSnifferPage() override;

  TPageText Text() override;
  bool Stop() override;

  void StartCapture1Click();
  void StopCapture1Click();
  void PauseResume1Click();
  void Clear1Click();
  void SaveCapture1Click();
  void StringGrid1Click();
  // The packet of the selected row; 0 for none (or the empty row).
  uint64_t SelectedSerial() const;
  // "Apply Filter": the rule of the field, mode and value controls.
  void ApplyFilterClick();

  TNetSniffer& Sniffer() { return sniffer_; }
  HWND StringGrid1() const { return List(); }
  HMENU PMFilter() const { return Menu(); }
  HWND Memo1() const { return memo1_; }
  HWND Memo2() const { return memo2_; }
  HWND FieldBox() const { return fieldBox_; }
  HWND ModeBox() const { return modeBox_; }
  HWND ValueBox() const { return valueBox_; }

 private:
  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ListCommand(int command) override;
  void ApplyMenuState() override;
  void SelectionChanged(int row) override;
  // A packet row was written: the grid shows it at the next redraw.
  void RowsChanged();
  void Redraw();

  // The console program has no capture: its page lists an empty grid.
  std::unique_ptr<MemoryPacketCapture> noCapture_;
  TNetSniffer sniffer_;
  TSnifferGridRows gridRows_, packetRows_;
  int selected_ = -1;
  uint64_t dumpSerial_ = 0;  // the packet the hex view shows; 0 for none
  bool redrawPending_ = false;
  ULONGLONG redrawAsked_ = 0;  // when the pending redraw's timer was set
  HWND memo1_ = nullptr, memo2_ = nullptr;
  HWND fieldBox_ = nullptr, modeBox_ = nullptr, valueBox_ = nullptr, applyButton_ = nullptr;
  HWND filterLabel_ = nullptr;
  HFONT fixedFont_ = nullptr;
};

}  // namespace tw
