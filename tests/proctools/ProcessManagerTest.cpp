#include "proctools/ProcessManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kSpy[] = "C:\\Program Files\\Spy\\spy.exe";
constexpr char kNtdll[] = "C:\\WINDOWS\\system32\\ntdll.dll";

class ProcessManagerTest : public ::testing::Test {
 protected:
  ProcessManagerTest()
      : platform(app.platform.Get()),
        manager(platform, app.processes, app.context.Quarantine, app.context.Signatures.ProcessDb,
                app.prompter, app.context.Links) {
    app.context.Signatures.ProcessDb = {"spy.exe=#Spy Thing", "vir.exe=$Bad Worm", "sys.exe=@Host",
                                        "tool.exe=%Tool"};
    app.platform.files.CreateFolder("C:\\Program Files\\Tidewall");
    Program(kNtdll, "Microsoft Corporation");
  }

  void Program(const std::string& path, const std::string& company) {
    ASSERT_TRUE(app.platform.files.PutFile(path, "MZ"));
    app.platform.shell.SetVersionResource(
        path, {{"\\VarFileInfo\\Translation", std::string("\x09\x04\xB0\x04", 4)},
               {"\\StringFileInfo\\040904B0\\CompanyName", company}});
  }
  // A process running `path`, with ntdll.dll loaded after it.
  void Run(uint32_t id, const std::string& path, uint32_t size = 0x3000) {
    const std::string name = path.substr(path.find_last_of('\\') + 1);
    app.processes.AddProcess(id, name, 0, path);
    app.processes.SetModules(id, {{name, path, size, 0x401000}, {"ntdll.dll", kNtdll, 0x1F0000, 0x7FFA10011000}});
  }
  // A manager over the same processes as that user sees them.
  std::unique_ptr<TProcessManager> ManagerAs(MemoryProcesses::User user) {
    MemoryProcesses& processes =
        user == MemoryProcesses::User::Standard ? app.processes.StandardUser() : app.processes.Administrator();
    return std::make_unique<TProcessManager>(platform, processes, app.context.Quarantine,
                                             app.context.Signatures.ProcessDb, app.prompter, app.context.Links);
  }
  // "name|id|size|analysis" per row.
  static std::vector<std::string> RowsOf(const TProcessManager& shown) {
    std::vector<std::string> rows;
    for (const TProcessRow& r : shown.ProList)
      rows.push_back(r.Name + "|" + r.ProcessIdText + "|" + r.Size + "|" + r.Analysis);
    return rows;
  }
  std::vector<std::string> Rows() const { return RowsOf(manager); }
  static std::vector<std::string> ModulesOf(const TProcessManager& shown) {
    std::vector<std::string> rows;
    for (const TModuleRow& r : shown.ModuleList)
      rows.push_back(r.Path + "|" + r.Size + "|" + r.Address + "|" + r.Analysis);
    return rows;
  }
  std::vector<std::string> Modules() const { return ModulesOf(manager); }
  static void SelectIn(TProcessManager& shown, uint32_t id) {
    shown.Selected = -1;
    for (size_t i = 0; i < shown.ProList.size(); ++i)
      if (shown.ProList[i].ProcessId == id) shown.Selected = static_cast<int>(i);
    ASSERT_GE(shown.Selected, 0) << id;
    shown.ProListClick();
  }
  void Select(uint32_t id) { SelectIn(manager, id); }

  test::TTestApp app;
  Platform platform;
  TProcessManager manager;
};

TEST_F(ProcessManagerTest, ListsEveryProcessButTheKernelsAndSaysWhichCannotBeRead) {
  // The system process comes last here: it is known by its identifier, not
  // by where the system lists it.
  Run(8, "C:\\WINDOWS\\system32\\sys.exe", 0x2A3FF);
  app.processes.AddProcess(0, "[System Process]");
  Run(12, kSpy);
  app.processes.AddProcess(16, "starting.exe");  // opened, modules not listable yet
  Run(20, "C:\\Secret\\other.exe");
  app.processes.RefuseReading(20);  // protected
  Run(24, "C:\\Users\\B\\vir.exe");
  app.processes.AdministratorOnly(24);  // an elevated program, or another user's
  app.processes.AddProcess(4, "System");
  app.processes.SetModules(4, {{"ntoskrnl.exe", "C:\\WINDOWS\\system32\\ntoskrnl.exe", 0x1000, 0}});

  const struct {
    MemoryProcesses::User user;
    std::string elevated;  // the row of process 24
  } cases[] = {
      {MemoryProcesses::User::Standard, "vir.exe|24|Access denied|(Virus/Trojan/Worm) Bad Worm"},
      {MemoryProcesses::User::Administrator, "vir.exe|24|12 KB|(Virus/Trojan/Worm) Bad Worm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user == MemoryProcesses::User::Standard ? "standard user" : "administrator");
    const auto shown = ManagerAs(c.user);
    shown->Refresh3Click();
    EXPECT_EQ(RowsOf(*shown), (std::vector<std::string>{"sys.exe|8|168 KB|(System Process) Host",
                                                        "spy.exe|12|12 KB|(Spyware/Adware) Spy Thing",
                                                        "starting.exe|16|0 KB|(Unknown)",
                                                        "other.exe|20|Access denied|(Unknown)", c.elevated}));
    ASSERT_EQ(shown->ProList.size(), 5u);
    EXPECT_TRUE(shown->ProList[2].Readable);
    EXPECT_FALSE(shown->ProList[3].Readable);
    EXPECT_EQ(shown->ProList[4].Readable, c.user == MemoryProcesses::User::Administrator);
    EXPECT_EQ(shown->ProList[4].Verdict, TProcessVerdict::Threat);
  }
  EXPECT_TRUE(app.processes.Administrator().DebugPrivilegeEnabled());
  EXPECT_FALSE(app.processes.StandardUser().DebugPrivilegeEnabled());
  EXPECT_TRUE(app.prompter.boxes.empty());
}

// Nothing of a process that refused to be opened is known but its snapshot
// name and identifier: every operation on its row says why it cannot be done,
// does nothing and asks nothing.
TEST_F(ProcessManagerTest, OperationsOnARowThatCannotBeReadSayWhyAndDoNothing) {
  Program(kSpy, "Spy Soft");
  Run(12, kSpy);
  app.processes.AdministratorOnly(12);
  Run(16, kSpy);
  app.processes.RefuseReading(16);
  const struct {
    MemoryProcesses::User user;
    uint32_t id;
    std::string told;  // the text before what was not done
    std::string moduleAnalysis;
  } cases[] = {
      {MemoryProcesses::User::Standard, 12,
       "The process spy.exe (ID 12) cannot be read without administrator rights; ", "Needs administrator rights"},
      {MemoryProcesses::User::Standard, 16,
       "The process spy.exe (ID 16) cannot be read without administrator rights; ", "Needs administrator rights"},
      // Run as administrator, only a protected process refuses.
      {MemoryProcesses::User::Administrator, 16,
       "The process spy.exe (ID 16) refuses to be read, even by an administrator; ", "Protected process"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    app.prompter.boxes.clear();
    const auto shown = ManagerAs(c.user);
    shown->Refresh3Click();
    SelectIn(*shown, c.id);
    EXPECT_TRUE(shown->MenuEnabled);
    EXPECT_EQ(ModulesOf(*shown), (std::vector<std::string>{"Access denied|||" + c.moduleAnalysis}));

    shown->FilePoperty1Click();
    shown->OpenFolder2Click();
    EXPECT_FALSE(shown->DeleteFile2Click());
    EXPECT_FALSE(shown->erminate1Click());
    EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{c.told + "its program file is not known.",
                                                              c.told + "its program file is not known.",
                                                              c.told + "nothing was removed.",
                                                              c.told + "nothing was ended."}));
    ASSERT_EQ(app.prompter.boxes.size(), 4u);
    EXPECT_EQ(app.prompter.boxes[2].caption, "Remove File");
    EXPECT_EQ(app.prompter.boxes[3].caption, "Process Manager");
  }
  EXPECT_EQ(app.processes.TerminateCalls(), 0);
  EXPECT_TRUE(app.platform.shell.propertiesShown.empty());
  EXPECT_TRUE(app.platform.shell.opened.empty());
  EXPECT_TRUE(app.platform.shell.explored.empty());
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));
  EXPECT_TRUE(app.context.Quarantine.ReadRegister().empty());
}

// A 32-bit program on 64-bit Windows opens the 64-bit processes but lists
// none of their modules: they are listed by the snapshot's name, their
// program file is the image path the system gives, and a process is still
// checked by its start and image path before it is ended.
TEST_F(ProcessManagerTest, AProcessWithoutModulesIsCheckedByItsStartAndImagePathBeforeItEnds) {
  const std::string wide = "C:\\Program Files\\Wide\\wide.exe";
  Program(wide, "Wide Soft");
  app.processes.AddProcess(8, "wide.exe", 0, wide);
  app.processes.AddProcess(12, "spy.exe");  // nor does it give its image path
  manager.Refresh3Click();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"wide.exe|8|0 KB|(Unknown)",
                                              "spy.exe|12|0 KB|(Spyware/Adware) Spy Thing"}));
  Select(8);
  EXPECT_TRUE(manager.ModuleList.empty());
  manager.OpenFolder2Click();
  EXPECT_EQ(app.platform.shell.explored,
            (std::vector<std::pair<std::string, std::string>>{{"C:\\Program Files\\Wide", wide}}));
  Select(12);
  manager.FilePoperty1Click();
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{"The program file of the selected process is not known."}));

  // Both identifiers pass to other programs: neither is ended.
  Select(8);
  app.processes.End(8);
  app.processes.AddProcess(8, "wide.exe", 0, "C:\\Other\\wide.exe");
  EXPECT_FALSE(manager.erminate1Click());
  Select(12);
  app.processes.End(12);
  app.processes.AddProcess(12, "other.exe");
  EXPECT_FALSE(manager.erminate1Click());
  EXPECT_TRUE(app.processes.Running(8));
  EXPECT_TRUE(app.processes.Running(12));
  ASSERT_EQ(app.prompter.Texts().size(), 3u);
  EXPECT_EQ(app.prompter.Texts()[1], "The process wide.exe (ID 8) has already ended; nothing was ended.");
  EXPECT_EQ(app.prompter.Texts()[2], "The process spy.exe (ID 12) has already ended; nothing was ended.");

  // The programs listed now are ended, and a file the system named is removed.
  Select(12);
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.erminate1Click());
  app.processes.End(8);
  app.processes.AddProcess(8, "wide.exe", 0, wide);
  Run(20, "C:\\Tools\\tool.exe");
  manager.Refresh3Click();
  Select(8);
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.DeleteFile2Click());
  EXPECT_FALSE(app.processes.Running(8));
  EXPECT_FALSE(app.processes.Running(12));
  EXPECT_FALSE(app.platform.files.FileExists(wide));
  EXPECT_EQ(app.prompter.Texts().size(), 5u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"tool.exe|20|12 KB|(General Software) Tool"});
}

TEST_F(ProcessManagerTest, AnEmptyProcessListIsTold) {
  manager.Refresh3Click();
  EXPECT_TRUE(manager.ProList.empty());
  EXPECT_EQ(app.prompter.Texts(), (std::vector<std::string>{"The running processes could not be listed."}));
}

TEST_F(ProcessManagerTest, VerdictsComeFromTheWholeCategory) {
  for (const auto& [analysis, verdict] : std::vector<std::pair<std::string, TProcessVerdict>>{
           {"(Unknown)", TProcessVerdict::Unknown},
           {"(Spyware/Adware) Spy", TProcessVerdict::Threat},
           {"(Virus/Trojan/Worm) Worm", TProcessVerdict::Threat},
           {"(System Process) Host", TProcessVerdict::Trusted},
           {"(General Software) Tool", TProcessVerdict::Trusted},
           {"(Something) Else", TProcessVerdict::None},
       })
    EXPECT_EQ(VerdictOf(analysis), verdict) << analysis;
  EXPECT_EQ(AddressText(0x401000), "00401000");
  EXPECT_EQ(AddressText(0x7FFA10011000), "7FFA10011000");
  EXPECT_EQ(KilobyteText(2047), "1 KB");
}

TEST_F(ProcessManagerTest, ModulesAreTheSelectedRowsOwnAfterSortingWithTheExactMakerTest) {
  Run(12, kSpy);
  Run(8, "C:\\Tools\\tool.exe");
  // Only the exact maker's name makes a system file.
  for (const auto& [file, company] : std::vector<std::pair<std::string, std::string>>{
           {"C:\\Spy\\a.dll", "Microsoft Corporation "}, {"C:\\Spy\\b.dll", "microsoft corporation"}}) {
    Program(file, company);
  }
  app.processes.SetModules(12, {{"spy.exe", kSpy, 0x3000, 0x401000},
                                {"a.dll", "C:\\Spy\\a.dll", 0x800, 0x10001000},
                                {"b.dll", "C:\\Spy\\b.dll", 0x400, 0x10002000},
                                {"ntdll.dll", kNtdll, 0x1F0000, 0x7FFA10011000}});
  manager.Refresh3Click();
  // By name: tool.exe first, then spy.exe; the selection follows the row.
  manager.ProListColumnClick(app.context.SortState, 0, PortableCollation());
  ASSERT_EQ(manager.ProList[0].Name, "spy.exe");
  manager.ProListColumnClick(app.context.SortState, 0, PortableCollation());
  ASSERT_EQ(manager.ProList[0].Name, "tool.exe");
  Select(12);
  EXPECT_TRUE(manager.MenuEnabled);
  EXPECT_EQ(Modules(), (std::vector<std::string>{
                           std::string(kSpy) + "|12 KB|00401000|(Spyware/Adware) Spy Thing",
                           "C:\\Spy\\a.dll|2 KB|10001000|(Spyware/Adware) Spy Thing",
                           "C:\\Spy\\b.dll|1 KB|10002000|(Spyware/Adware) Spy Thing",
                           std::string(kNtdll) + "|1984 KB|7FFA10011000|Windows System File",
                       }));
  EXPECT_EQ(manager.ModuleList[0].Verdict, TProcessVerdict::Threat);
  EXPECT_TRUE(manager.ModuleList[3].SystemFile);
}

TEST_F(ProcessManagerTest, RefreshKeepsTheSelectionOnItsProcessOrEmptiesTheModules) {
  Run(8, "C:\\Tools\\tool.exe");
  Run(12, kSpy);
  manager.Refresh3Click();
  Select(12);
  app.processes.End(8);  // the selected row moves up
  manager.Refresh3Click();
  ASSERT_EQ(manager.Selected, 0);
  EXPECT_EQ(manager.ModuleList.size(), 2u);
  app.processes.End(12);
  manager.Refresh3Click();
  EXPECT_EQ(manager.Selected, -1);
  EXPECT_TRUE(manager.ModuleList.empty());
  EXPECT_FALSE(manager.MenuEnabled);
}

TEST_F(ProcessManagerTest, KillAsksThenEndsOnlyTheSelectedProcessAndTellsWhenItCannot) {
  Run(8, kSpy);
  Run(12, kSpy);
  manager.Refresh3Click();
  Select(12);
  app.prompter.Answer(PromptAnswer::No);
  EXPECT_FALSE(manager.erminate1Click());
  EXPECT_TRUE(app.processes.Running(12));
  Select(12);
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(manager.erminate1Click());
  EXPECT_EQ(app.processes.Terminated(), (std::vector<uint32_t>{12}));
  EXPECT_TRUE(app.processes.Running(8));
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  for (const auto& box : app.prompter.boxes) {
    EXPECT_EQ(box.text, "Are you sure to kill this process?");
    EXPECT_EQ(box.caption, "Kill Process");
    EXPECT_EQ(box.icon, PromptIcon::Question);
    EXPECT_EQ(box.buttons, PromptButtons::YesNo);
  }
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_TRUE(manager.ModuleList.empty());

  app.processes.Protect(8);
  Select(8);
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_FALSE(manager.erminate1Click());
  EXPECT_EQ(app.prompter.Texts().back(), "The process spy.exe (ID 8) could not be ended.");
}

// Between the listing and the end the listed process may have gone and its
// identifier passed to another: another copy of the same program (started
// later), or another program started within the same tick; and some
// processes must never be ended. None of them is asked about or ended.
TEST_F(ProcessManagerTest, KillEndsNothingButTheListedProcessAndNeverOneWindowsNeeds) {
  const std::string csrss = "C:\\WINDOWS\\system32\\csrss.exe";
  const struct {
    const char* what;
    std::string program;
    bool modules;  // a process of the other width lists none
    std::function<void(MemoryProcesses&)> after;
    std::string told;
  } cases[] = {
      {"another copy", kSpy, true, [](MemoryProcesses& table) { table.Replace(8, "spy.exe", kSpy); },
       "The process spy.exe (ID 8) has already ended; nothing was ended."},
      {"another copy, without modules", kSpy, false,
       [](MemoryProcesses& table) { table.Replace(8, "spy.exe", kSpy); },
       "The process spy.exe (ID 8) has already ended; nothing was ended."},
      {"another program in the same tick", kSpy, true,
       [](MemoryProcesses& table) { table.Replace(8, "spy.exe", "C:\\Other\\spy.exe", true); },
       "The process spy.exe (ID 8) has already ended; nothing was ended."},
      {"marked critical", kSpy, true, [](MemoryProcesses& table) { table.MarkCritical(8); },
       "Windows cannot run without the process spy.exe (ID 8); nothing was ended."},
      {"a process of Windows", csrss, true, [](MemoryProcesses&) {},
       "Windows cannot run without the process csrss.exe (ID 8); nothing was ended."},
      {"a process of Windows, without modules", csrss, false, [](MemoryProcesses&) {},
       "Windows cannot run without the process csrss.exe (ID 8); nothing was ended."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.processes.End(8);
    app.prompter.boxes.clear();
    if (c.modules) {
      Run(8, c.program);
    } else {
      app.processes.AddProcess(8, c.program.substr(c.program.find_last_of('\\') + 1), 0, c.program);
    }
    manager.Refresh3Click();
    Select(8);
    c.after(app.processes);
    EXPECT_FALSE(manager.erminate1Click());
    EXPECT_EQ(app.prompter.Texts(), std::vector<std::string>{c.told});
    EXPECT_TRUE(app.processes.Running(8));
  }
  EXPECT_TRUE(app.processes.Terminated().empty());
}

TEST_F(ProcessManagerTest, AnIdentifierTakenByAnotherProgramIsNotEnded) {
  Run(8, kSpy);
  manager.Refresh3Click();
  Select(8);
  app.processes.End(8);
  Run(8, "C:\\WINDOWS\\system32\\sys.exe");
  manager.erminate1Click();
  EXPECT_TRUE(app.processes.Running(8));
  EXPECT_EQ(app.prompter.Texts(),
            (std::vector<std::string>{"The process spy.exe (ID 8) has already ended; nothing was ended."}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"sys.exe|8|12 KB|(System Process) Host"}));

  // Nor by a program that cannot be read now.
  Select(8);
  app.processes.End(8);
  Run(8, kSpy);
  app.processes.RefuseReading(8);
  manager.erminate1Click();
  EXPECT_TRUE(app.processes.Running(8));
  EXPECT_EQ(app.prompter.Texts().back(), "The process sys.exe (ID 8) could not be opened to be ended; nothing was ended.");
}

TEST_F(ProcessManagerTest, DeleteFileAsksThenQuarantinesTheSelectedRowsOwnFile) {
  const std::string other = "C:\\Tools\\tool.exe";
  Program(kSpy, "Spy Soft");
  Program(other, "Tools");
  Run(8, other);
  Run(12, kSpy);
  manager.Refresh3Click();
  // The row clicked last is not the one selected now (keyboard selection).
  Select(8);
  manager.Selected = 1;

  app.prompter.Answer(PromptAnswer::No);
  manager.DeleteFile2Click();
  EXPECT_TRUE(app.processes.Running(12));
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));
  EXPECT_EQ(manager.ProList.size(), 2u);

  manager.Selected = 1;
  app.prompter.Answer(PromptAnswer::Yes);
  manager.DeleteFile2Click();
  ASSERT_EQ(app.prompter.boxes.size(), 2u);
  EXPECT_EQ(app.prompter.boxes[1].text, "Are you sure to remove this file?");
  EXPECT_EQ(app.prompter.boxes[1].caption, "Remove File");
  EXPECT_EQ(app.processes.Terminated(), (std::vector<uint32_t>{12}));
  EXPECT_FALSE(app.platform.files.FileExists(kSpy));
  EXPECT_TRUE(app.platform.files.FileExists(other));
  ASSERT_EQ(app.context.Quarantine.ReadRegister().size(), 1u);
  EXPECT_EQ(OriginalFullPath(app.context.Quarantine.ReadRegister()[0]), kSpy);
  EXPECT_TRUE(manager.ModuleList.empty());
}

// The program's folder is swapped for a junction into the system folder
// between the listing and the removal: the same-named system file stays.
TEST_F(ProcessManagerTest, DeleteFileMovesNothingThroughAFolderSwappedForAJunction) {
  constexpr char kUserSpy[] = "C:\\Users\\me\\Spy\\spy.exe";
  Program(kUserSpy, "Spy Soft");
  Program("C:\\WINDOWS\\system32\\spy.exe", "Microsoft Corporation");
  Run(12, kUserSpy);
  Run(8, "C:\\WINDOWS\\system32\\spy.exe");
  manager.Refresh3Click();
  Select(12);
  ASSERT_EQ(app.platform.files.ShellOperation(ShellOp::Rename, "C:\\Users\\me\\Spy", "C:\\Users\\me\\Aside", 0), 0);
  ASSERT_TRUE(app.platform.files.MakeJunction("C:\\Users\\me\\Spy", "C:\\WINDOWS\\system32"));
  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_FALSE(manager.DeleteFile2Click());
  EXPECT_TRUE(app.platform.files.FileExists("C:\\WINDOWS\\system32\\spy.exe"));
  EXPECT_TRUE(app.platform.files.FileExists("C:\\Users\\me\\Aside\\spy.exe"));
  EXPECT_TRUE(app.context.Quarantine.ReadRegister().empty());
  EXPECT_EQ(app.prompter.Texts().back(),
            "The process was ended, but its file \"C:\\Users\\me\\Spy\\spy.exe\" was not removed: its path now "
            "leads through a junction or link to another place.");
}

TEST_F(ProcessManagerTest, DeleteFileKeepsTheFileOfAProcessThatStaysAndSaysWhy) {
  Program(kSpy, "Spy Soft");
  Run(12, kSpy);
  app.processes.Protect(12);
  manager.Refresh3Click();
  Select(12);
  app.prompter.Answer(PromptAnswer::Yes);
  manager.DeleteFile2Click();
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));
  EXPECT_TRUE(app.context.Quarantine.ReadRegister().empty());
  EXPECT_EQ(app.prompter.Texts().back(), "The process spy.exe (ID 12) could not be ended.");

  // A process whose file is gone: ended, and the missing file is told.
  app.processes.AddProcess(16, "gone.exe");
  app.processes.SetModules(16, {{"gone.exe", "C:\\Gone\\gone.exe", 0x1000, 0x401000}});
  manager.Refresh3Click();
  Select(16);
  app.prompter.Answer(PromptAnswer::Yes);
  manager.DeleteFile2Click();
  EXPECT_FALSE(app.processes.Running(16));
  EXPECT_EQ(app.prompter.Texts().back(),
            "The process was ended, but its file \"C:\\Gone\\gone.exe\" was not found.");
}

// As the service page keeps a program of Windows, Delete File removes none:
// a file whose maker is Microsoft, or any file in the Windows folder. It
// asks nothing and ends nothing; nor does it end a process Windows needs.
TEST_F(ProcessManagerTest, DeleteFileRefusesTheFilesOfWindowsAndTheProcessesItNeeds) {
  const std::string systemTool = "C:\\Program Files\\Windows Tool\\tool.exe";
  const std::string inWindows = "C:\\windows\\Temp\\..\\helper.exe";
  Program(systemTool, "Microsoft Corporation");
  Program("C:\\WINDOWS\\helper.exe", "Some Maker");
  Program(kSpy, "Spy Soft");
  const struct {
    std::string program;
    bool critical;
    std::string told;
  } cases[] = {
      {systemTool, false, "The file \"" + systemTool + "\" is part of Windows; nothing was removed."},
      {inWindows, false, "The file \"" + inWindows + "\" is part of Windows; nothing was removed."},
      {kSpy, true, "Windows cannot run without the process spy.exe (ID 8); nothing was removed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    app.processes.End(8);
    app.prompter.boxes.clear();
    Run(8, c.program);
    if (c.critical) app.processes.MarkCritical(8);
    manager.Refresh3Click();
    Select(8);
    EXPECT_FALSE(manager.DeleteFile2Click());
    EXPECT_EQ(app.prompter.Texts(), std::vector<std::string>{c.told});
    EXPECT_EQ(app.prompter.boxes[0].caption, "Remove File");
    EXPECT_TRUE(app.processes.Running(8));
  }
  EXPECT_TRUE(app.processes.Terminated().empty());
  EXPECT_TRUE(app.platform.files.FileExists(systemTool));
  EXPECT_TRUE(app.platform.files.FileExists(kSpy));
  EXPECT_TRUE(app.context.Quarantine.ReadRegister().empty());
}

// With signatures: a module that claims Microsoft but is signed by another
// or fails to verify is no system file, and "Delete File" takes a program
// whose signature by Microsoft fails; a module Microsoft signed is one
// whatever it names, and the option leaves it out of the list.
TEST_F(ProcessManagerTest, ASignatureDecidesWhichModulesAndProgramsBelongToWindows) {
  const std::string fake = "C:\\Program Files\\Fake\\update.exe";
  const std::string other = "C:\\Spy\\other.dll", blank = "C:\\Spy\\blank.dll";
  Program(fake, "Microsoft Corporation");
  Program(other, "Microsoft Corporation");
  Program(blank, "");
  app.signatures.Set(fake, {SignatureState::Invalid, "Microsoft Corporation", "changed after signing"});
  app.signatures.SetSigned(other, "Spy Soft Ltd");
  app.signatures.SetSigned(blank, "Microsoft Windows");
  app.processes.AddProcess(8, "update.exe", 0, fake);
  app.processes.SetModules(8, {{"update.exe", fake, 0x3000, 0x401000},
                               {"other.dll", other, 0x800, 0x10001000},
                               {"blank.dll", blank, 0x400, 0x10002000}});
  TSignerColumn column(app.context.Signers, app.platform.shell, app.context.Options);
  TProcessManager judged(platform, app.processes, app.context.Quarantine, app.context.Signatures.ProcessDb,
                         app.prompter, app.context.Links, &column);
  judged.Refresh3Click();
  std::vector<std::string> files = judged.SignerFiles();
  SelectIn(judged, 8);
  for (const TModuleRow& module : judged.ModuleList) files.push_back(module.File);
  column.VerifyAll(files);
  judged.TakeVerdicts();
  std::vector<std::string> system;
  for (const TModuleRow& module : judged.ModuleList) system.push_back(module.Path + (module.SystemFile ? "|system" : ""));
  EXPECT_EQ(system, (std::vector<std::string>{fake, other, blank + "|system"}));

  app.context.Options.SetChecked(Preference::HideMicrosoft, true);
  judged.TakeVerdicts();
  EXPECT_EQ(judged.ModuleList.size(), 2u);

  app.prompter.Answer(PromptAnswer::Yes);
  EXPECT_TRUE(judged.DeleteFile2Click());
  EXPECT_FALSE(app.platform.files.FileExists(fake));
  EXPECT_EQ(app.context.Quarantine.ReadRegister().size(), 1u);
}

TEST_F(ProcessManagerTest, PropertiesFolderAndTheDictionaryUseTheSelectedFileAndEscapedText) {
  Program(kSpy, "Spy Soft");
  Run(12, kSpy);
  manager.Refresh3Click();
  Select(12);
  manager.FilePoperty1Click();
  manager.OpenFolder2Click();
  EXPECT_EQ(app.platform.shell.propertiesShown, (std::vector<std::string>{kSpy}));
  EXPECT_EQ(app.platform.shell.explored,
            (std::vector<std::pair<std::string, std::string>>{{"C:\\Program Files\\Spy", kSpy}}));

  app.prompter.Input(std::nullopt);
  manager.Dictionary1Click();
  app.prompter.Input("");
  manager.Dictionary1Click();
  app.prompter.Input("a&b c#.exe");
  manager.Dictionary1Click();
  ASSERT_EQ(app.platform.shell.opened.size(), 1u);
  EXPECT_EQ(app.platform.shell.opened[0], app.context.Links.LookupSiteAddress + "startuplist.php?filter=a%26b%20c%23.exe");
}

}  // namespace
}  // namespace tw
