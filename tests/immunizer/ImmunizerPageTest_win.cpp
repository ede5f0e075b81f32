// The immunizer page on real windows over the real registry and file system
// under Wine, with the shipped block lists: a list of thousands of lines
// loads while the window keeps answering, a few lines are applied and land
// in the registry or the permission file, and the backups put back what was
// overwritten.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "immunizer/FirefoxPermissions.h"
#include "immunizer/ImmunizerPage_win.h"
#include "pagekit/Navigation.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

using test::ProgramFolder;
using test::WindowText;

// The default value of a key as REG_DWORD; -1 when missing or of another type.
long long DWordOf(HKEY root, const std::string& path, const char* name) {
  DWORD value = 0, size = sizeof value;
  if (RegGetValueA(root, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return -1;
  return value;
}

double Seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// What the page showed and did while a timer fired during its work.
struct TDuringWork {
  TImmunizerPage* page = nullptr;
  int ticks = 0;
  bool busy = false, labelShown = false, controlsDisabled = false, stopRefused = false;
  size_t rowsDuringWork = 0;
};
TDuringWork* during = nullptr;

void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  if (!during || during->ticks++ > 0) return;
  KillTimer(nullptr, id);
  TImmunizerPage& page = *during->page;
  during->busy = page.Immunizer().Busy();
  during->labelShown = IsWindowVisible(page.LoadingLabel()) != FALSE;
  during->controlsDisabled = !IsWindowEnabled(page.ActionButton(3)) && !IsWindowEnabled(page.LinkLabel(0));
  // Nothing else starts meanwhile, and the window may not close under it.
  page.Button18Click();
  page.Label55Click();
  during->rowsDuringWork = page.Immunizer().List(ImmunizerCategory::Spyware).Lines.size();
  during->stopRefused = !page.Stop();
}

class ImmunizerPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    SignatureTable mainDb;
    LoadSignatureSet(ProgramFolder() + "Ref.dbd", context.Signatures, mainDb);
    ASSERT_GT(context.Signatures.CookieDb.size(), 1000u);
  }
  size_t Rows() { return static_cast<size_t>(ListView_GetItemCount(page.List())); }
  void Check(size_t row, bool checked) { test::CheckListRow(page.List(), static_cast<int>(row), checked); }

  TImmunizerPage page{context, frame, kImmunizerPage};
};

TEST_F(ImmunizerPageTest, TheCookieListLoadsThousandsOfLinesWhileTheWindowAnswersAndAppliesAFew) {
  frame.Place(page);
  page.Enter();
  EXPECT_EQ(page.Immunizer().Selected(), ImmunizerCategory::Spyware);
  EXPECT_EQ(WindowText(page.Heading()), "Infections Block List");

  TDuringWork seen;
  seen.page = &page;
  during = &seen;
  SetTimer(nullptr, 0, 1, OnTimer);
  page.Label64Click();
  during = nullptr;
  EXPECT_EQ(seen.ticks, 1);
  EXPECT_TRUE(seen.busy && seen.labelShown && seen.controlsDisabled && seen.stopRefused);
  // The Spyware list as it was: no second load started.
  EXPECT_EQ(seen.rowsDuringWork, ImmunizerEntries(ImmunizerCategory::Spyware, context.Signatures).size());
  // The close abandoned the load, gave the controls back, and may go now.
  EXPECT_EQ(Rows(), 0u);
  EXPECT_FALSE(IsWindowVisible(page.LoadingLabel()));
  EXPECT_TRUE(IsWindowEnabled(page.ActionButton(3)));
  EXPECT_TRUE(page.Stop());

  // Had it stayed, the next selection loads the list whole.
  const auto loadStart2 = std::chrono::steady_clock::now();
  page.Label64Click();
  const auto loadTime = std::chrono::steady_clock::now() - loadStart2;
  const size_t hosts = ImmunizerEntries(ImmunizerCategory::Cookie, context.Signatures).size();
  ASSERT_EQ(Rows(), hosts);
  EXPECT_EQ(WindowText(page.Heading()), "Tracking Cookies Block List");
  EXPECT_EQ(WindowText(page.CaptionButton(1)), "Tracking Cookie Item(Total " + std::to_string(hosts) + ")");
  EXPECT_EQ(test::ListText(page.List(), 0, 0),
            "Pending                          " + page.Immunizer().SelectedList().Lines[0].Entry.Name);
  // Loading wrote nothing.
  const std::string history = kP3PHistoryKey;
  const std::string first = history + page.Immunizer().SelectedList().Lines[0].Entry.Name;
  const std::string second = history + page.Immunizer().SelectedList().Lines[1].Entry.Name;
  EXPECT_EQ(DWordOf(HKEY_CURRENT_USER, first, nullptr), -1);

  // A host the user allowed is overwritten only with its line checked, and
  // Deselect All puts it back.
  test::SetRegNumber(HKEY_CURRENT_USER, second, nullptr, kCookieAllow);
  ASSERT_TRUE(page.Immunizer().Load(ImmunizerCategory::Cookie));
  Check(0, true);
  Check(1, true);
  page.Button18Click();
  EXPECT_EQ(DWordOf(HKEY_CURRENT_USER, first, nullptr), kCookieBlock);
  EXPECT_EQ(DWordOf(HKEY_CURRENT_USER, second, nullptr), kCookieBlock);
  EXPECT_EQ(prompter.boxes.back().caption, "Cookie Immunizer");
  EXPECT_EQ(WindowText(page.CaptionButton(0)), "Status(2 Blocked)");
  EXPECT_EQ(test::ListText(page.List(), 1, 0).substr(0, 7), "Blocked");

  page.Button16Click();
  page.Button18Click();
  EXPECT_EQ(DWordOf(HKEY_CURRENT_USER, first, nullptr), -1);
  EXPECT_EQ(DWordOf(HKEY_CURRENT_USER, second, nullptr), kCookieAllow);
  // Each Apply saved what it overwrote or deleted as one backup; the first
  // holds the user's "allow".
  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 2u);
  EXPECT_EQ(backups[0].Count, 1u);
  EXPECT_EQ(backups[1].Count, 2u);
  test::SetRegNumber(HKEY_CURRENT_USER, second, nullptr, kCookieBlock);
  context.Backups.Restore(backups[0].Id);
  EXPECT_EQ(DWordOf(HKEY_CURRENT_USER, second, nullptr), kCookieAllow);

  // The figures: the whole list loaded, "Enable All Protection" on it, and a
  // bare loop of the same registry reads.
  const auto enableStart = std::chrono::steady_clock::now();
  page.Button14Click();
  const auto enableTime = std::chrono::steady_clock::now() - enableStart;
  EXPECT_EQ(WindowText(page.CaptionButton(0)), "Status(" + std::to_string(hosts) + " Blocked)");
  const auto reloadStart = std::chrono::steady_clock::now();
  ASSERT_TRUE(page.Immunizer().Load(ImmunizerCategory::Cookie));
  const auto reloadTime = std::chrono::steady_clock::now() - reloadStart;
  const auto bareStart = std::chrono::steady_clock::now();
  for (const TImmunizerLine& line : page.Immunizer().SelectedList().Lines) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (history + line.Entry.Key).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      DWORD value = 0, size = sizeof value, type = 0;
      RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
      RegCloseKey(key);
    }
  }
  const auto bareTime = std::chrono::steady_clock::now() - bareStart;
  const double thousands = static_cast<double>(hosts) / 1000.0;
  std::printf("[ figures  ] %zu hosts: page load (no decisions stored) %.3f s, Enable All Protection %.3f s; with "
              "every host stored: reload %.1f ms per 1,000, bare reads %.1f ms per 1,000\n",
              hosts, Seconds(loadTime), Seconds(enableTime), Seconds(reloadTime) * 1000 / thousands,
              Seconds(bareTime) * 1000 / thousands);
}

TEST_F(ImmunizerPageTest, TheKillBitJoinsAndLeavesOtherFlagsInTheMachinesKey) {
  const TImmunizerEntry entry = ImmunizerEntries(ImmunizerCategory::Spyware, context.Signatures).at(0);
  const std::string key = kCompatibilityKey + entry.Key;
  test::SetRegNumber(HKEY_LOCAL_MACHINE, key, kCompatibilityValue, 0x1);
  frame.Place(page);
  page.Enter();
  EXPECT_EQ(test::ListText(page.List(), 0, 0), "Unimmunized                  " + entry.Name);
  page.Button14Click();
  EXPECT_EQ(DWordOf(HKEY_LOCAL_MACHINE, key, kCompatibilityValue), 0x401);
  EXPECT_EQ(prompter.boxes.back().caption, "Infection Immunizer");
  page.Button16Click();
  page.Button18Click();
  EXPECT_EQ(DWordOf(HKEY_LOCAL_MACHINE, key, kCompatibilityValue), 0x1);
  EXPECT_EQ(page.Text().Rows.front(), (std::vector<std::string>{"Spyware Immunizer", "Unimmunized", entry.Name}));
}

TEST_F(ImmunizerPageTest, TheFirefoxPermissionFileKeepsForeignLinesAndItsOldSelf) {
  char appData[MAX_PATH] = {};
  DWORD size = sizeof appData;
  ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                         "AppData", RRF_RT_REG_SZ, nullptr, appData, &size),
            ERROR_SUCCESS);
  const std::string firefox = std::string(appData) + "\\Mozilla\\Firefox\\";
  const std::string profile = firefox + "Profiles\\tw.default\\";
  ASSERT_EQ(SHCreateDirectoryExA(nullptr, profile.c_str(), nullptr), ERROR_SUCCESS);
  std::ofstream(firefox + "profiles.ini") << "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/tw.default\r\n";
  const std::string file = profile + kPermissionFileName;
  const std::string foreign = "host\tpopup\t1\twww.example.org\r\n";
  std::ofstream(file, std::ios::binary) << foreign;

  frame.Place(page);
  page.Enter();
  page.Label71Click();
  ASSERT_EQ(page.Immunizer().Selected(), ImmunizerCategory::Firefox);
  const auto& lines = page.Immunizer().SelectedList().Lines;
  ASSERT_GT(lines.size(), 1000u);
  Check(0, true);
  Check(2, true);
  page.Button18Click();

  std::ifstream in(file, std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(written, foreign + "host\tcookie\t2\t" + lines[0].Entry.Name + "\r\nhost\tcookie\t2\t" +
                         lines[2].Entry.Name + "\r\n");
  // The file as it was is a backup in Bak\ with the registry's.
  ASSERT_EQ(context.Backups.List().size(), 1u);
  EXPECT_EQ(context.Backups.List()[0].Kind, BackupKind::File);
  std::ifstream old(context.Backups.FileOf(context.Backups.List()[0].Id), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), foreign);
  EXPECT_EQ(WindowText(page.CaptionButton(0)), "Status(2 Blocked)");
  EXPECT_EQ(prompter.boxes.back().caption, "FireFox Protecter");
}

}  // namespace
}  // namespace tw
