#pragma once
// The pages as the console program reaches them: through the page table,
// each made on a frame with no window at all, filled (Refresh) and read as
// text. A page builds windows only when it is shown, which never happens here.
#include <memory>

#include "console/ConsoleCommands.h"
#include "pagekit/Page_win.h"

namespace tw {

// The frame as the pages see it, without a window: nothing is shown, no
// status bar, no images. A page may have another filled again (the hijack
// scan's sources): that page is made for it from the page table; any other
// work a page asks of another is told there is none.
class TConsoleFrame final : public TWinFrame {
 public:
  TConsoleFrame(THandOver& handOver, TAppContext& context) : handOver_(handOver), context_(context) {}

  void ShowPage(int) override {}
  void EnterPage(int) override {}
  bool RunPageAction(int index, PageAction action) override;
  void SetHint(const std::string&) override {}
  void SetNavigationEnabled(bool) override {}
  void PlayAlarm() override {}
  THandOver& HandOver() override { return handOver_; }

  HINSTANCE Instance() const override { return GetModuleHandleA(nullptr); }
  int Dpi() const override { return 96; }
  const TFonts& Fonts() const override { return fonts_; }
  HIMAGELIST Images() const override { return nullptr; }
  int UseImage(int index) override { return index; }
  int FileTypeImage(std::string_view) override { return -1; }
  void SetControlHint(HWND, const std::string&) override {}

 private:
  THandOver& handOver_;
  TAppContext& context_;
  TFonts fonts_;
};

// `list PAGE` through the page table.
class TTablePageLister final : public TPageLister {
 public:
  TTablePageLister(TAppContext& context, TWinFrame& frame) : context_(context), frame_(frame) {}
  std::vector<std::string> ListNames() const override;
  std::optional<TPageText> ListPage(const std::string& name) override;

 private:
  TAppContext& context_;
  TWinFrame& frame_;
};

}  // namespace tw
