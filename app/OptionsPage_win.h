#pragma once
// The options page (page 16): the left column of links and descriptions, the
// three panels of the work area ("General Settings", "Startup Settings",
// "Ignore Manager"), and the eleven controls that hold the live settings.
// OptionControls (in the context) is the state; the controls mirror it.
#include <windows.h>

#include <array>
#include <map>
#include <string>

#include "pagekit/Controls_win.h"
#include "pagekit/Page_win.h"
#include "pagekit/Panel_win.h"
#include "pagekit/ScheduleList.h"
#include "scanner/IgnoreListPanel_win.h"

namespace tw {

class TOptionsPage final : public TPage {
 public:
  TOptionsPage(TAppContext& context, TWinFrame& frame, int index);
  ~TOptionsPage() override;

  bool OwnHeading() const override { return true; }
  // Navigation item "Options": the page with its general settings in front.
  void Enter() override;
  void Shown() override;
  // The Ignore Manager's rows.
  TPageText Text() override;

  void Button7Click();  // Apply Settings
  void Button8Click();  // Restore Settings
  void CH_AutorunClick();
  void Label37Click();  // General Settings
  void Label36Click();  // Startup Settings
  void Label41Click();  // Ignore Manager
  // A user's click on one of the eleven controls.
  void OptionControlClick(int id);
  // The controls show the live settings again (after start-up loaded them).
  void SyncOptionControls();

  // The panel in front: 0 General, 1 Startup, 2 Ignore Manager.
  int OptionsPanel() const { return panel_; }
  std::string DescriptionText() const;
  // The General panel's line that says where the data is.
  const TViewControl& DataFolderLine() const { return dataFolder_; }
  // One of the eleven controls, "Apply Settings", "Restore Settings", "Remove
  // Item" or one of the "Scheduled scans" group (IDC_Schedule...).
  HWND OptionsControl(int id) const;
  // "Scheduled scans": "Add" registers the schedule the controls beside it
  // say; "Remove" deletes the highlighted row's.
  void ScheduleAddClick();
  void ScheduleRemoveClick();
  const TScheduleList& Schedules() const { return schedules_; }
  HWND IgList() const { return IgList_; }
  TIgnorePanel& IgnorePanel() { return ignorePanel_; }

 private:
  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  LRESULT Notify(NMHDR& header) override;
  void ShowOptionsPanel(int panel);
  void CreateScheduleControls(HWND panel);
  void LayoutScheduleControls(int top, int width, int height);
  // The list shows the model's rows again, `select` highlighted (-1: none).
  void ShowSchedules(int select);
  // Day and time only where the chosen trigger takes them; "Remove" only
  // with a row highlighted.
  void SyncScheduleControls();

  TIgnorePanel ignorePanel_;
  TPanel left_;
  std::array<TPanel, 3> panels_;
  TViewControl picture_, flagImage_, programSettings_, descriptionHeading_, description_;
  std::array<TViewControl, 3> links_;  // Label37, Label36, Label41
  TViewControl ignoreHeading_, dataFolder_;
  HWND Button7_ = nullptr, Button8_ = nullptr, Button9_ = nullptr, GroupBox1_ = nullptr, IgList_ = nullptr;
  std::map<int, HWND> optionControls_;
  TScheduleList schedules_;
  std::map<int, HWND> scheduleControls_;
  HICON flagIcon_ = nullptr, optionsIcon_ = nullptr;
  int panel_ = 0;
};

}  // namespace tw
