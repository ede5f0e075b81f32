// Benchmark, not a test: filling a list page with 100,000 rows, as the
// list-page piece does it (a virtual list that asks for each cell as it
// draws), against filling an ordinary report list row by row, measured in
// the same run on the same window. Each round ends with the list painted.
//   bench_listpage [ROWS [ROUNDS]]
// Prints the median times and the speed ratio (goal: the page well under a
// second for 100,000 rows).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pagekit/ListPage_win.h"
#include "pagekit/Navigation.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/SilentPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class NumberedRows final : public tw::TListRows {
 public:
  explicit NumberedRows(size_t count) : count_(count), checked_(count) {}
  size_t RowCount() const override { return count_; }
  void SetCount(size_t count) { count_ = std::min(count, checked_.size()); }
  std::string Cell(size_t row, int column) const override {
    return (column == 0 ? "item" : "value ") + std::to_string(row);
  }
  bool Checked(size_t row) const override { return checked_[row]; }
  void SetChecked(size_t row, bool checked) override { checked_[row] = checked; }

 private:
  size_t count_;
  std::vector<bool> checked_;
};

class BenchPage final : public tw::TListPage {
 public:
  BenchPage(tw::TAppContext& context, tw::TWinFrame& frame, tw::TListRows& rows)
      : TListPage(context, frame, tw::kStartupPage, rows, BenchLayout()) {}
  void Fill() { ShowRows(); }

 private:
  static tw::TListPageLayout BenchLayout() {
    tw::TListPageLayout layout;
    layout.columns = {{"Name", 200}, {"Value", 200}};
    layout.checkBoxes = true;
    return layout;
  }
  void ListCommand(int) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const size_t rows = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  tw::test::TFakeSystem system;
  tw::test::SilentPrompter prompter;
  tw::TAppContext context(system.Get(), prompter, tw::DefaultLinkSettings(), "C:\\Tidewall\\");
  tw::test::TestWinFrame frame;
  NumberedRows model(rows);
  BenchPage page(context, frame, model);
  frame.Place(page);

  HWND plain = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 780, 500,
                               frame.Window(), nullptr, GetModuleHandleA(nullptr), nullptr);
  ListView_SetExtendedListViewStyle(plain, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < 2; ++column) {
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH;
    info.pszText = const_cast<char*>(column == 0 ? "Name" : "Value");
    info.cx = 200;
    SendMessageA(plain, LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&info));
  }

  std::vector<double> pageTimes, plainTimes;
  for (int round = 0; round < rounds; ++round) {
    model.SetCount(0);
    page.Fill();
    model.SetCount(rows);
    auto start = Clock::now();
    page.Fill();
    UpdateWindow(page.List());
    pageTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    ShowWindow(page.Handle(), SW_HIDE);
    start = Clock::now();
    SendMessageA(plain, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(plain);
    for (size_t row = 0; row < rows; ++row) {
      std::string name = model.Cell(row, 0), value = model.Cell(row, 1);
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(row);
      item.pszText = name.data();
      const int at = static_cast<int>(SendMessageA(plain, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
      LVITEMA sub{};
      sub.iSubItem = 1;
      sub.pszText = value.data();
      SendMessageA(plain, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&sub));
    }
    SendMessageA(plain, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(plain);
    plainTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ShowWindow(page.Handle(), SW_SHOW);
    tw::test::Pump(50);
  }
  const double pageMs = Median(pageTimes), plainMs = Median(plainTimes);
  std::printf("%zu rows, median of %d rounds\n", rows, rounds);
  std::printf("list page (virtual list):        %.1f ms\n", pageMs);
  std::printf("report list filled row by row:   %.1f ms\n", plainMs);
  std::printf("speed ratio list page / row by row: %.1f (goal: the page well under 1000 ms)\n", plainMs / pageMs);
  return 0;
}
