// The Net Sniffer page on a real window (under Wine): with the real raw
// sockets, which Wine refuses to switch to receive-all, the start fails
// cleanly and says why; with the fake capture the packets reach the grid and
// the hex view, the filter controls act, and a flood of 20,000 packets a
// second (a feeder posts one message a millisecond with the packets due
// then) leaves the window answering a message posted every 20 ms.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "pagekit/Navigation.h"
#include "platform/memory/MemoryPacketCapture.h"
#include "proctools/NetSnifferPage_win.h"
#include "tests/proctools/PacketBuilder.h"
#include "tests/support/RealAppTest_win.h"

namespace tw {
namespace {

using test::ListRows;
using test::MakePacket;
using test::MenuItemEnabled;
using test::PacketFields;
using test::SelectListRow;
using test::ToolButtonEnabled;
using test::WindowText;

const PacketFields kHttp{6, {192, 168, 1, 20}, {93, 184, 216, 34}, 1025, 80, "GET / HTTP/1.0"};
const PacketFields kDns{17, {10, 0, 0, 7}, {8, 8, 4, 4}, 5353, 53, "query"};

using RealNetSnifferPageTest = test::RealAppTest;

TEST_F(RealNetSnifferPageTest, StartOnTheRealSocketsEitherCapturesOrSaysWhyAndShowsNoRows) {
  TNetSnifferPage page(context, frame, kSnifferPage);
  frame.Place(page);
  page.StartCapture1Click();
  if (page.Sniffer().Capturing()) {
    // A system that grants receive-all (Windows, as administrator).
    EXPECT_FALSE(ToolButtonEnabled(page.ToolBar(), 0));
    page.StopCapture1Click();
    return;
  }
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].caption, "Net Sniffer");
  std::printf("[ note ] the start under this system: %s\n", prompter.boxes[0].text.c_str());
  EXPECT_EQ(ListRows(page.StringGrid1()), std::vector<std::vector<std::string>>{std::vector<std::string>(7)});
  EXPECT_TRUE(ToolButtonEnabled(page.ToolBar(), 0));
  EXPECT_FALSE(ToolButtonEnabled(page.ToolBar(), 1));
  EXPECT_TRUE(MenuItemEnabled(page.PMFilter(), 0));
  EXPECT_FALSE(MenuItemEnabled(page.PMFilter(), 2));
  EXPECT_TRUE(page.Text().Rows.empty());
}

class NetSnifferPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    fake.SetAddresses({"192.168.1.20"});
    page = PlacePage<TNetSnifferPage>(fakeContext, kSnifferPage);
  }
  // The grid once its redraw timer has run.
  std::vector<std::vector<std::string>> GridRows() {
    test::Pump(2 * TNetSnifferPage::kRedrawMs + 20);
    return ListRows(page->StringGrid1());
  }

  MemoryPacketCapture fake;
  TAppContext fakeContext{win32.Get().With(&fake), prompter, DefaultLinkSettings(), app};
  std::unique_ptr<TNetSnifferPage> page;
};

TEST_F(NetSnifferPageTest, PacketsFillTheGridAndAClickedRowShowsItsDump) {
  page->StartCapture1Click();
  ASSERT_TRUE(page->Sniffer().Capturing());
  EXPECT_FALSE(ToolButtonEnabled(page->ToolBar(), 0));
  EXPECT_TRUE(ToolButtonEnabled(page->ToolBar(), 1));
  EXPECT_FALSE(MenuItemEnabled(page->PMFilter(), 0));
  EXPECT_TRUE(MenuItemEnabled(page->PMFilter(), 2));

  fake.Deliver(0, MakePacket(kHttp));
  fake.Deliver(0, MakePacket(kDns));
  const auto rows = GridRows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"TCP", "192.168.1.20", "1025", "93.184.216.34", "80", "14",
                                               "GET / HTTP/1.0"}));
  EXPECT_EQ(rows[1][0], "UDP");
  EXPECT_EQ(rows[2], std::vector<std::string>(7));

  SelectListRow(page->StringGrid1(), 1);
  EXPECT_EQ(WindowText(page->Memo1()), std::string("71 75 65 72 79 ").append(9, ' ') + "  |  query\r\n");
  EXPECT_EQ(WindowText(page->Memo2()), "query");

  page->Clear1Click();
  EXPECT_EQ(GridRows(), std::vector<std::vector<std::string>>{std::vector<std::string>(7)});
  EXPECT_EQ(WindowText(page->Memo1()), "");
  page->StopCapture1Click();
  EXPECT_TRUE(ToolButtonEnabled(page->ToolBar(), 0));
  EXPECT_EQ(fake.LiveSockets(), 0);
}

// The grid starts a new round after its last row: the selected row then
// holds another packet, and the hex view shows that one.
TEST_F(NetSnifferPageTest, TheHexViewFollowsTheSelectedRowIntoTheNextRound) {
  page->StartCapture1Click();
  fake.Deliver(0, MakePacket(kDns));
  ASSERT_EQ(GridRows().size(), 2u);
  SelectListRow(page->StringGrid1(), 0);
  ASSERT_EQ(WindowText(page->Memo2()), "query");

  // The rest of the round, then the first packet of the next.
  for (size_t i = 1; i < TNetSniffer::kMaxRows; ++i) fake.Deliver(0, MakePacket(kDns));
  GridRows();
  EXPECT_EQ(WindowText(page->Memo2()), "");  // its row is gone with the round
  fake.Deliver(0, MakePacket(kHttp));
  GridRows();
  EXPECT_EQ(WindowText(page->Memo2()), "GET / HTTP/1.0");
  page->StopCapture1Click();
}

TEST_F(NetSnifferPageTest, TheFilterControlsMakeTheRule) {
  // The rule controls hold the words of the rule, as UTF-8 text.
  char item[64] = {};
  SendMessageA(page->FieldBox(), CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, "源端口");
  SendMessageA(page->ModeBox(), CB_SETCURSEL, 1, 0);   // 包含
  SendMessageA(page->FieldBox(), CB_SETCURSEL, 0, 0);  // 协议
  SetWindowTextA(page->ValueBox(), "UDP");
  page->ApplyFilterClick();
  EXPECT_EQ(page->Sniffer().FilterRule(), "包含协议UDP");

  page->StartCapture1Click();
  fake.Deliver(0, MakePacket(kHttp));
  fake.Deliver(0, MakePacket(kDns));
  const auto rows = GridRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "UDP");

  SetWindowTextA(page->ValueBox(), "");
  page->ApplyFilterClick();
  EXPECT_EQ(page->Sniffer().FilterRule(), "");
}

// Delivers packets to the fake capture at a steady rate (another thread
// posts, every millisecond, how many are due; this thread delivers them), and
// probes how long a posted message, as the user's input is, waits before the
// window answers it.
class Flood {
 public:
  static constexpr UINT kPackets = WM_APP + 1, kProbe = WM_APP + 2;

  explicit Flood(MemoryPacketCapture& capture) : capture_(capture) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TwSnifferFlood";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "TwSnifferFlood", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, this);
    packets_ = {MakePacket(kHttp), MakePacket(kDns)};
  }
  ~Flood() { DestroyWindow(window_); }

  // Runs the flood for `milliseconds` at `perSecond` packets while this thread serves the windows.
  void Run(int perSecond, ULONGLONG milliseconds) {
    std::atomic<bool> done{false};
    const ULONGLONG start = GetTickCount64();
    std::thread feeder([&] {
      long posted = 0;
      while (!done) {
        const long due = static_cast<long>((GetTickCount64() - start) * static_cast<ULONGLONG>(perSecond) / 1000);
        if (due > posted && PostMessageA(window_, kPackets, static_cast<WPARAM>(due - posted), 0)) posted = due;
        Sleep(1);
      }
    });
    std::thread prober([&] {
      while (!done) {
        PostMessageA(window_, kProbe, 0, static_cast<LPARAM>(GetTickCount64()));
        Sleep(20);
      }
    });
    // Served here with a deadline checked at every message: a queue that
    // never empties must not hold the test.
    while (GetTickCount64() - start < milliseconds) {
      MSG msg;
      if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      }
    }
    done = true;
    feeder.join();
    prober.join();
    elapsed_ = GetTickCount64() - start;
  }

  long Delivered() const { return delivered_; }
  ULONGLONG Elapsed() const { return elapsed_; }
  std::vector<ULONGLONG> Waits() const { return waits_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<Flood*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && message == kPackets) {
      for (WPARAM i = 0; i < wParam; ++i)
        self->capture_.Deliver(0, self->packets_[static_cast<size_t>(self->delivered_++) % 2]);
      return 0;
    }
    if (self && message == kProbe) {
      self->waits_.push_back(GetTickCount64() - static_cast<ULONGLONG>(lParam));
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  MemoryPacketCapture& capture_;
  HWND window_ = nullptr;
  std::vector<std::vector<uint8_t>> packets_;
  long delivered_ = 0;
  ULONGLONG elapsed_ = 0;
  std::vector<ULONGLONG> waits_;
};

TEST_F(NetSnifferPageTest, AFloodOf20000PacketsASecondLeavesTheWindowAnswering) {
  page->StartCapture1Click();
  ASSERT_TRUE(page->Sniffer().Capturing());
  Flood flood(fake);
  flood.Run(20000, 2000);
  auto waits = flood.Waits();
  ASSERT_FALSE(waits.empty());
  std::sort(waits.begin(), waits.end());
  const ULONGLONG median = waits[waits.size() / 2], worst = waits.back();
  const double rate = static_cast<double>(flood.Delivered()) * 1000.0 / static_cast<double>(flood.Elapsed());
  std::printf("[ figure ] %ld packets delivered in %llu ms (%.0f a second, through the page's grid); a posted "
              "message waited %llu ms at the median and %llu ms at worst over %zu probes (goal: under 100 ms)\n",
              flood.Delivered(), flood.Elapsed(), rate, median, worst, waits.size());
  // Generous bounds only: the figures are the measure, not these checks.
  EXPECT_GT(rate, 10000.0);
  EXPECT_LT(worst, 2000u);
  EXPECT_EQ(page->Sniffer().PacketsRead(), static_cast<uint64_t>(flood.Delivered()));
  // The redraw was not starved: the grid shows packets, unless the flood's
  // last packet filled row 200 (a delivery count a multiple of 200), which
  // rightly leaves the empty row alone. The last packets' redraw is on the
  // page's timer, which may still be due when the flood ends.
  if (page->Sniffer().PacketCount() > 0) {
    test::PumpUntil([&] { return ListView_GetItemCount(page->StringGrid1()) > 1; }, 20 * TNetSnifferPage::kRedrawMs);
    EXPECT_GT(ListView_GetItemCount(page->StringGrid1()), 1) << "rows " << page->Sniffer().PacketCount();
  }
}

}  // namespace
}  // namespace tw
