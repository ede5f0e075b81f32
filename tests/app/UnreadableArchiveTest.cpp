// Without a readable Ref.dbd the program goes on: the scan refuses to run
// (it could only report a clean system), while the quarantine and the tool
// pages' logic work on the same context as ever.
#include <gtest/gtest.h>

#include "scanner/QuarantineManager.h"
#include "scanner/ScanDriver.h"
#include "scanner/ScanInputs.h"
#include "signatures/ZLIBArchive.h"
#include "systools/StartupManager.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

class SilentScanView final : public ScanView {
 public:
  void Refresh() override {}
  void ProcessMessages() override {}
  void Wait(int) override {}
};

class NoScanFrame final : public ScanFrame {
 public:
  void SetNavigationEnabled(bool) override { ++navigation; }
  bool AlarmEnabled() override { return false; }
  void PlayAlarm() override {}
  void ShowResultsPage() override { ++resultsShown; }
  bool IsIgnored(const std::string&) override { return false; }
  int navigation = 0;
  int resultsShown = 0;
};

TEST(UnreadableArchive, TheScanIsRefusedAndTheQuarantineAndToolsWork) {
  // The test program folder holds no Ref.dbd.
  test::TTestApp app;
  TAppContext& context = app.context;
  EXPECT_THROW(context.LoadSignatures(), EZLBArchiveError);
  context.LoadIgnoreList();
  const std::string reason = "Ref.dbd: Archive file missed, please reinstall the program.";
  ASSERT_EQ(context.Signatures.Unreadable, reason);

  SilentScanView view;
  NoScanFrame frame;
  THandOver handOver;
  TScanDriver driver(ScanContextOf(context, view, frame, handOver));
  driver.Button5Click();
  EXPECT_EQ(app.prompter.Texts(), std::vector<std::string>{kNoSignaturesMessage + reason});
  EXPECT_EQ(frame.navigation + frame.resultsShown, 0);
  EXPECT_FALSE(driver.Scanning());

  // A quarantined file is put back.
  MemoryFileSystem& files = app.platform.files;
  ASSERT_TRUE(files.PutFile(context.Quarantine.PathOf("kept.exe"), "kept"));
  context.MyIni.WriteString(kQuarantineSection, "kept.exe", "C:\\Tools\\");
  TQuarantineManager quarantine(context.Quarantine, files, app.platform.shell, context.Signatures.ProcessDb,
                                app.prompter);
  quarantine.RzGroup6Items1Click();
  ASSERT_EQ(quarantine.QuaList.size(), 1u);
  quarantine.QuaList[0].Checked = true;
  quarantine.RestoreFile1Click();
  EXPECT_EQ(files.FileBytes("C:\\Tools\\kept.exe"), "kept");
  EXPECT_TRUE(quarantine.QuaList.empty());

  // A tool page lists what the system holds.
  app.platform.registry.CreateKey(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Run")
      ->WriteString("Tray", "C:\\Apps\\tray.exe");
  Platform platform = context.platform;
  TStartupManager startup(platform, context.Backups, context.Quarantine, context.MyIni, context.DataPath(),
                          context.Signatures.ProcessDb, app.prompter);
  startup.Refresh1Click();
  ASSERT_FALSE(startup.StartupList.empty());
  EXPECT_EQ(startup.StartupList[0].Value, "C:\\Apps\\tray.exe");
}

}  // namespace
}  // namespace tw
