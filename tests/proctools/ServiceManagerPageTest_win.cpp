// The Service Manager page on a real window over the real service control
// manager (under Wine): our test service installed from a scratch copy,
// listed, started, stopped, disabled and removed through the page; a
// service of the shared host shown, judged and removed by its DLL.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "pagekit/Navigation.h"
#include "platform/win32/Win32Platform.h"
#include "proctools/ServiceManagerPage_win.h"
#include "tests/support/RealAppTest_win.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/WinTestKit_win.h"

namespace tw {
namespace {

using test::ListRows;
using test::MenuItems;

using test::ProgramFolder;

class ServiceManagerPageTest : public test::RealAppTest {
 protected:
  void SetUp() override {
    program = app + "svc\\tw_testservice.exe";
    CreateDirectoryA((app + "svc").c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "tw_testservice.exe").c_str(), program.c_str(), FALSE));
    key = "TwPageTest" + std::to_string(GetCurrentProcessId());
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service =
        CreateServiceA(manager, key.c_str(), "Tidewall Page Test", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                       SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, program.c_str(), nullptr, nullptr, nullptr,
                       nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    page = PlacePage<TServiceManagerPage>(kServicePage);
  }
  void TearDown() override {
    page.reset();
    try {
      context.services.Stop(key);
    } catch (const ServiceError&) {
    }
    for (int i = 0; i < 100 && context.services.QueryStatus(key).state == ServiceState::StopPending; ++i) Sleep(50);
    try {
      context.services.Delete(key);
    } catch (const ServiceError&) {
    }
  }
  // The list's row of the test service, as the list view shows it; empty when absent.
  std::vector<std::string> OurRow() {
    for (const auto& row : ListRows(page->ServiceList()))
      if (!row.empty() && row[0] == key) return row;
    return {};
  }
  void SelectOurRow() {
    const auto rows = ListRows(page->ServiceList());
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i][0] == key) ListView_SetItemState(page->ServiceList(), static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
    // What opening the menu does.
    page->Manager().PMServicePopup();
    page->Shown();
  }
  bool Checked(int position) {
    return (GetMenuState(page->PMService(), static_cast<UINT>(position), MF_BYPOSITION) & MF_CHECKED) != 0;
  }

  std::unique_ptr<TServiceManagerPage> page;
  std::string key, program;
};

TEST_F(ServiceManagerPageTest, ListsOurServiceAndStartsStopsAndDisablesIt) {
  EXPECT_EQ(MenuItems(page->PMService()),
            (std::vector<std::string>{"&Start Service", "Sto&p Service", "Remove Service", "-", "Refresh", "-",
                                      "Auto_Start", "Manual_Start", "Disabled"}));
  page->Refresh();
  EXPECT_FALSE(test::MenuItemEnabled(page->PMService(), 0));
  std::vector<std::string> upper = {program};
  for (char& c : upper[0]) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  // The test service is built unsigned; the page's text waits for every
  // verdict, so the list shows them all after it.
  page->Text();
  EXPECT_EQ(OurRow(),
            (std::vector<std::string>{key, "", "Stopped", "Manual_Start", upper[0], "Distrustful File", "Not signed"}));
  // Wine's own services carry the system maker's name in their version
  // information, and no signature: the name alone still makes them the
  // system's, and the analysis notes the claim the signature does not back.
  bool systemFile = false;
  for (const auto& row : ListRows(page->ServiceList()))
    systemFile = systemFile || row[5].starts_with("Windows System File");
  EXPECT_TRUE(systemFile);
  // Beside each verdict its marker: the warning sign or the shield.
  const auto rows = ListRows(page->ServiceList());
  for (size_t i = 0; i < rows.size(); ++i) {
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = static_cast<int>(i);
    item.iSubItem = 5;
    ASSERT_TRUE(ListView_GetItem(page->ServiceList(), &item));
    EXPECT_EQ(item.iImage, rows[i][5].starts_with("Distrustful File") ? 6 : 12) << rows[i][0];
  }
  // The distrustful service is in the hijack list.
  bool hijack = false;
  for (const THijackRow& row : context.HijackList.Rows()) hijack = hijack || row.ItemName == key;
  EXPECT_TRUE(hijack);

  SelectOurRow();
  EXPECT_TRUE(test::MenuItemEnabled(page->PMService(), 0));
  EXPECT_TRUE(Checked(7));
  page->StartService1Click();
  EXPECT_EQ(OurRow().at(2), "Running");
  page->StopService1Click();
  EXPECT_EQ(OurRow().at(2), "Stopped");
  page->DISABLED1Click();
  EXPECT_EQ(OurRow().at(3), "Disabled");
  EXPECT_EQ(context.services.StartType(key), ServiceStartType::Disabled);
  EXPECT_TRUE(Checked(8));
  EXPECT_FALSE(Checked(7));
  EXPECT_TRUE(prompter.boxes.empty());
  EXPECT_EQ(frame.hints.back(), "Done");
  EXPECT_EQ(context.Backups.List().size(), 1u);
}

// Filled for another page (the hijack scan), the page verifies each file
// before it judges: the verdict is there with no message handled, as the
// scan reads the hijack list at once.
TEST_F(ServiceManagerPageTest, AFillForAnotherPageHasEveryVerdictAtOnce) {
  ASSERT_FALSE(context.Signers.Known(program));
  EXPECT_TRUE(page->RunAction(PageAction::Refresh));
  const std::vector<std::string> row = OurRow();
  ASSERT_EQ(row.size(), 7u);
  EXPECT_EQ(row[5], "Distrustful File");
  EXPECT_EQ(row[6], "Not signed");
  EXPECT_FALSE(page->RunAction(PageAction::ScanNow));
}

TEST_F(ServiceManagerPageTest, RemoveDeletesTheServiceAfterABackupAndQuarantinesItsProgram) {
  page->Refresh();
  SelectOurRow();
  page->StartService1Click();
  ASSERT_EQ(OurRow().at(2), "Running");
  // The Delete key in the list asks first: a slip of the hand removes nothing.
  prompter.Answer(PromptAnswer::No);
  SendMessageA(page->ServiceList(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(prompter.Texts(), std::vector<std::string>{"Are you sure to remove this service?"});
  EXPECT_EQ(OurRow().at(2), "Running");
  prompter.boxes.clear();
  SelectOurRow();
  page->RemoveService1Click();
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.boxes[0].text;
  EXPECT_TRUE(OurRow().empty());
  EXPECT_EQ(context.services.QueryStatus(key).state, ServiceState::Unknown);
  EXPECT_EQ(GetFileAttributesA(program.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(context.Quarantine.ReadRegister().size(), 1u);
  EXPECT_NE(GetFileAttributesA((context.Quarantine.Folder() + "\\tw_testservice.exe").c_str()),
            INVALID_FILE_ATTRIBUTES);
  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Path, "SYSTEM\\CurrentControlSet\\Services\\" + key);
}

// Registered but never started: what is shown and removed is the key's
// ServiceDll, a file of ours, while the host stays.
TEST_F(ServiceManagerPageTest, ASharedHostsServiceIsShownJudgedAndRemovedByItsDll) {
  const std::string hosted = key + "Dll";
  const std::string dll = app + "svc\\twhosted.dll";
  ASSERT_TRUE(CopyFileA((ProgramFolder() + "tw_testservice.exe").c_str(), dll.c_str(), FALSE));
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE service = CreateServiceA(manager, hosted.c_str(), "Tidewall Hosted Test", SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_SHARE_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                     "%SystemRoot%\\system32\\svchost.exe -k twtest", nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  test::SetRegString(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\" + hosted + "\\Parameters",
                     "ServiceDll", dll);
  std::string upper = dll;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

  page->Refresh();
  std::vector<std::string> row;
  int index = -1;
  const auto rows = ListRows(page->ServiceList());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i][0] == hosted) row = rows[i], index = static_cast<int>(i);
  ASSERT_EQ(row.size(), 7u);
  EXPECT_TRUE(row[4].ends_with("\\SYSTEM32\\SVCHOST.EXE -K TWTEST -> " + upper)) << row[4];
  EXPECT_EQ(row[5], "Distrustful File");
  // Wine's own services of the shared host keep their DLLs in the system
  // folder, naming no maker or Microsoft: they stay Windows' own.
  bool windowsDll = false;
  for (const auto& each : rows)
    windowsDll = windowsDll || (each[4].find("SVCHOST.EXE") != std::string::npos &&
                                each[4].find(" -> ") != std::string::npos && each[5] == "Windows System File");
  EXPECT_TRUE(windowsDll);

  ListView_SetItemState(page->ServiceList(), index, LVIS_SELECTED, LVIS_SELECTED);
  page->Manager().PMServicePopup();
  page->RemoveService1Click();
  EXPECT_TRUE(prompter.boxes.empty()) << prompter.boxes[0].text;
  EXPECT_EQ(context.services.QueryStatus(hosted).state, ServiceState::Unknown);
  EXPECT_EQ(GetFileAttributesA(dll.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA((context.Quarantine.Folder() + "\\twhosted.dll").c_str()), INVALID_FILE_ATTRIBUTES);
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_NE(GetFileAttributesA((std::string(system) + "\\svchost.exe").c_str()), INVALID_FILE_ATTRIBUTES);
  const auto backups = context.Backups.List();
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].Path, "SYSTEM\\CurrentControlSet\\Services\\" + hosted);
}

}  // namespace
}  // namespace tw
