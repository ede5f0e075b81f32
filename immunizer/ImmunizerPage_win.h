#pragma once
// The immunizer page (page 19): the four category links with the flag beside
// the selected one and its description on the left; on the right the
// selected category's heading, its two caption buttons and its block list
// (a virtual list with a check box per line); under them "Enable All
// Protection", "Select All", "Deselect All", "Apply Settings", and the
// progress bar with the loading label while a list loads or is applied.
// TImmunizer holds the lists; this view shows the selected one and routes
// each event to the handler of its name.
#include <windows.h>

#include <array>

#include "immunizer/Immunizer.h"
#include "pagekit/Controls_win.h"
#include "pagekit/ListPage_win.h"

namespace tw {

class TImmunizerRows final : public TListRows {
 public:
  explicit TImmunizerRows(TImmunizer& immunizer) : immunizer_(immunizer) {}
  size_t RowCount() const override { return immunizer_.SelectedList().Lines.size(); }
  std::string Cell(size_t row, int column) const override;
  bool Checked(size_t row) const override { return immunizer_.SelectedList().Lines[row].Checked; }
  void SetChecked(size_t row, bool checked) override { immunizer_.SetChecked(row, checked); }

 private:
  TImmunizer& immunizer_;
};

class TImmunizerPage final : public TListPage {
 public:
  TImmunizerPage(TAppContext& context, TWinFrame& frame, int index);

  // The home page's "Infection Defender" arrives here: shown, then the
  // Spyware Immunizer.
  void Enter() override;
  // Every list, quietly (the console's `list immunizer`).
  void Refresh() override;
  TPageText Text() override;
  bool RunAction(PageAction action) override;
  // A load or Apply in progress is abandoned first; the window waits for it.
  bool Stop() override;

  // The links and buttons.
  void Label55Click() { Select(ImmunizerCategory::Spyware); }
  void Label56Click() { Select(ImmunizerCategory::Website); }
  void Label64Click() { Select(ImmunizerCategory::Cookie); }
  void Label71Click() { Select(ImmunizerCategory::Firefox); }
  void Button15Click();
  void Button16Click();
  void Button18Click();
  void Button14Click();

  TImmunizer& Immunizer() { return immunizer_; }
  HWND CaptionButton(int side) const { return captions_[side]; }
  HWND ActionButton(int i) const { return buttons_[i]; }
  HWND LinkLabel(int i) const { return links_[i].Handle(); }
  HWND LoadingLabel() const { return loadingLabel_; }
  HWND ProgressBar() const { return progress_; }
  HWND Heading() const { return heading_; }
  HWND DescriptionLabel() const { return description_; }
  int FlagTop() const;

 private:
  class TWorking;
  void CreateControls() override;
  void Layout(int width, int height) override;
  void Command(int id, int code, HWND control) override;
  void ListCommand(int) override {}
  void Select(ImmunizerCategory category);
  // The selected category's heading, description, captions, flag and lines.
  void ShowCategory();
  void SetControlsEnabled(bool enabled);
  // Between two lines of a load or an Apply: the progress, the label every
  // few lines, and the window's messages. False once the window closes.
  bool Step(size_t done, size_t total);
  void LinkHover(int link);

  TImmunizer immunizer_;
  TImmunizerRows immunizerRows_;
  std::array<TViewControl, kImmunizerCategoryCount> links_;
  TViewControl flag_, picture_;
  HWND pick_ = nullptr, descriptionHeading_ = nullptr, description_ = nullptr, heading_ = nullptr;
  std::array<HWND, 2> captions_{};
  std::array<HWND, 4> buttons_{};
  HWND progress_ = nullptr, loadingLabel_ = nullptr;
  HICON pictureIcon_ = nullptr;
  // Load or Apply: which label the steps show; the window is closing.
  const char* stepLabel_ = "Items Loaded: ";
  int runs_ = 0;
  int labelRuns_ = 1;
  ULONGLONG lastPump_ = 0;
  bool closing_ = false;
};

}  // namespace tw
