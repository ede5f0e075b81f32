#include "pagekit/Quarantine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/memory/MemoryPlatform.h"
#include "scanner/QuarantineManager.h"
#include "tests/support/ScriptedPrompter.h"

namespace tw {
namespace {

constexpr char kApp[] = "C:\\Tidewall\\";
constexpr char kIni[] = "C:\\Tidewall\\Common.ini";
constexpr char kFolder[] = "C:\\Tidewall\\Quarantine";

class QuarantineTest : public ::testing::Test {
 protected:
  QuarantineTest() { p.files.CreateFolder("C:\\Tidewall"); }
  std::vector<std::string> Register() { return ini.ReadSectionValues(kQuarantineSection); }
  std::optional<std::string> Quarantined(const std::string& name) {
    return p.files.FileBytes(std::string(kFolder) + "\\" + name);
  }

  MemoryPlatform p;
  IniFile ini{p.profiles, kIni};
  TQuarantine quarantine{p.files, ini, kApp};
  test::ScriptedPrompter prompter;
  SignatureTable processDb{"x.exe=#Bad Adware"};
  TQuarantineManager manager{quarantine, p.files, p.shell, processDb, prompter};
};

TEST_F(QuarantineTest, RoundTripMakesTheFolderAndRestoresIntoAFolderThatIsGone) {
  ASSERT_TRUE(p.files.PutFile("c:\\windows\\a\\x.exe", std::string(2047, 'x')));
  ASSERT_FALSE(p.files.Attributes(kFolder));

  EXPECT_EQ(quarantine.QuarantineFile("c:\\windows\\a\\x.exe"), QuarantineResult::Moved);
  EXPECT_TRUE(p.files.FolderExists(kFolder));
  EXPECT_EQ(Quarantined("x.exe"), std::string(2047, 'x'));
  EXPECT_FALSE(p.files.Attributes("c:\\windows\\a\\x.exe"));
  EXPECT_EQ(Register(), (std::vector<std::string>{"x.exe=c:\\windows\\a\\"}));

  manager.RzGroup6Items1Click();
  ASSERT_EQ(manager.QuaList.size(), 1u);
  const TQuaRow& row = manager.QuaList[0];
  EXPECT_EQ(row.FileName, "x.exe");
  EXPECT_EQ(row.Description, "(Spyware/Adware) Bad Adware");
  EXPECT_EQ(row.Size, "1KB");
  EXPECT_EQ(row.OriginalPath, "c:\\windows\\a\\");
  EXPECT_EQ(row.ImageIndex, 18);

  ASSERT_TRUE(p.files.RemoveFolder("c:\\windows\\a"));
  manager.QuaList[0].Checked = true;
  manager.RestoreFile1Click();
  EXPECT_TRUE(manager.QuaList.empty());
  EXPECT_EQ(p.files.FileBytes("c:\\windows\\a\\x.exe"), std::string(2047, 'x'));
  EXPECT_FALSE(Quarantined("x.exe"));
  EXPECT_TRUE(Register().empty());
  EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(QuarantineTest, ASecondFileOfTheSameNameIsKeptBesideTheFirst) {
  p.files.PutFile("c:\\one\\x.exe", "first");
  p.files.PutFile("c:\\two\\x.exe", "second");
  p.files.PutFile("c:\\three\\X.EXE", "third");
  // A file left in the folder without a line, and a line whose file is gone, both hold their names.
  p.files.PutFile(std::string(kFolder) + "\\x(2).exe", "orphan");
  ini.WriteString(kQuarantineSection, "x(3).exe", "c:\\gone\\");

  std::string stored;
  ASSERT_EQ(quarantine.QuarantineFile("c:\\one\\x.exe", &stored), QuarantineResult::Moved);
  EXPECT_EQ(stored, "x.exe");
  ASSERT_EQ(quarantine.QuarantineFile("c:\\two\\x.exe", &stored), QuarantineResult::Moved);
  EXPECT_EQ(stored, "x(4).exe");
  ASSERT_EQ(quarantine.QuarantineFile("c:\\three\\X.EXE", &stored), QuarantineResult::Moved);
  EXPECT_EQ(stored, "X(5).EXE");
  EXPECT_EQ(Quarantined("x(2).exe"), "orphan");
  EXPECT_EQ(Register(), (std::vector<std::string>{"x(3).exe=c:\\gone\\", "x.exe=c:\\one\\",
                                                  "x(4).exe=c:\\two\\x.exe", "X(5).EXE=c:\\three\\X.EXE"}));

  manager.RzGroup6Items1Click();
  ASSERT_EQ(manager.QuaList.size(), 4u);
  // A renamed file is classified by its own name.
  EXPECT_EQ(manager.QuaList[2].Description, "(Spyware/Adware) Bad Adware");
  manager.SeleceAll1Click();
  manager.QuaList[0].Checked = false;  // the line whose file is gone
  manager.RestoreFile1Click();
  EXPECT_EQ(p.files.FileBytes("c:\\one\\x.exe"), "first");
  EXPECT_EQ(p.files.FileBytes("c:\\two\\x.exe"), "second");
  EXPECT_EQ(p.files.FileBytes("c:\\three\\X.EXE"), "third");
  EXPECT_EQ(Register(), (std::vector<std::string>{"x(3).exe=c:\\gone\\"}));
  ASSERT_EQ(manager.QuaList.size(), 1u);
  EXPECT_EQ(manager.QuaList[0].FileName, "x(3).exe");
}

TEST_F(QuarantineTest, NamesTheRegisterCannotHoldAreStoredUnderASafeName) {
  const std::string names[] = {"a=b.exe", ";x.exe", "[x].exe", " x.exe"};
  for (const std::string& name : names) {
    const std::string path = "c:\\odd=dir\\" + name;
    p.files.PutFile(path, name);
    std::string stored;
    ASSERT_EQ(quarantine.QuarantineFile(path, &stored), QuarantineResult::Moved) << name;
    EXPECT_EQ(stored.find('='), std::string::npos) << name;
  }
  const auto entries = quarantine.ReadRegister();
  ASSERT_EQ(entries.size(), 4u);
  for (const TQuarantineEntry& entry : entries) EXPECT_EQ(quarantine.Restore(entry), RestoreResult::Restored);
  for (const std::string& name : names) EXPECT_EQ(p.files.FileBytes("c:\\odd=dir\\" + name), name) << name;
  EXPECT_TRUE(Register().empty());
}

TEST_F(QuarantineTest, AFailedMoveWritesNoLineAndLosesNothing) {
  p.files.PutFile("c:\\a\\held.exe", "held");
  p.files.HoldOpen("c:\\a\\held.exe");
  EXPECT_EQ(quarantine.QuarantineFile("c:\\a\\held.exe"), QuarantineResult::MoveFailed);
  EXPECT_EQ(p.files.FileBytes("c:\\a\\held.exe"), "held");

  EXPECT_EQ(quarantine.QuarantineFile("c:\\a\\missing.exe"), QuarantineResult::NotFound);

  p.files.PutFile(std::string(kFolder) + "\\x.exe", "already inside");
  EXPECT_EQ(quarantine.QuarantineFile(std::string(kFolder) + "\\x.exe"), QuarantineResult::InQuarantine);
  EXPECT_EQ(Quarantined("x.exe"), "already inside");
  EXPECT_TRUE(Register().empty());
}

TEST_F(QuarantineTest, NoFolderNoMove) {
  // A file where the folder should be: the file must not be renamed onto it.
  p.files.PutFile("C:\\Tidewall\\Quarantine", "not a folder");
  p.files.PutFile("c:\\a\\x.exe", "x");
  EXPECT_EQ(quarantine.QuarantineFile("c:\\a\\x.exe"), QuarantineResult::NoFolder);
  EXPECT_EQ(p.files.FileBytes("c:\\a\\x.exe"), "x");
  EXPECT_EQ(p.files.FileBytes("C:\\Tidewall\\Quarantine"), "not a folder");
  EXPECT_TRUE(Register().empty());
}

// The register with something happening at each access: `afterRead` runs
// once a section is read, `beforeWrite` before each write (an outside
// program opening a file, say), and once `acceptedWrites` are spent, writes
// are refused as on a full disk.
class HookedProfiles final : public ProfileFile {
 public:
  explicit HookedProfiles(ProfileFile& inner) : inner_(inner) {}
  int acceptedWrites = 1000;
  std::function<void()> afterRead;
  std::function<void()> beforeWrite;

  std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    return inner_.ReadString(file, section, key, fallback);
  }
  void WriteString(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) override {
    Write(file);
    inner_.WriteString(file, section, key, value);
  }
  void DeleteKey(const std::string& file, std::string_view section, std::string_view key) override {
    Write(file);
    inner_.DeleteKey(file, section, key);
  }
  std::vector<std::string> ReadSection(const std::string& file, std::string_view section) override {
    auto lines = inner_.ReadSection(file, section);
    if (afterRead) afterRead();
    return lines;
  }
  std::shared_ptr<void> Lock(const std::string& file, std::chrono::milliseconds wait) override {
    return inner_.Lock(file, wait);
  }

 private:
  void Write(const std::string& file) {
    if (beforeWrite) beforeWrite();
    if (acceptedWrites-- > 0) return;
    throw ProfileError("Unable to write to " + file);
  }
  ProfileFile& inner_;
};

TEST_F(QuarantineTest, NoFileIsEverLeftInTheFolderWithoutItsLine) {
  const struct {
    const char* what;
    int acceptedWrites;
    bool holdSource;  // the shell cannot move the file
    QuarantineResult result;
    std::vector<std::string> lines;
  } cases[] = {
      // Once a file sat in the folder, a refused register left it there
      // unlisted when putting it back failed too: it is no longer moved.
      {"register refused", 0, false, QuarantineResult::RegisterFailed, {}},
      {"move failed, line taken back", 1000, true, QuarantineResult::MoveFailed, {}},
      // A line without its file shows as missing; the file is untouched.
      {"move failed, line could not be taken back", 1, true, QuarantineResult::MoveFailed, {"x.exe=c:\\a\\"}},
      {"moved", 1, false, QuarantineResult::Moved, {"x.exe=c:\\a\\"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPlatform fresh;
    fresh.files.CreateFolder("C:\\Tidewall");
    HookedProfiles profiles(fresh.profiles);
    IniFile freshIni(profiles, kIni);
    TQuarantine freshQuarantine(fresh.files, freshIni, kApp);
    fresh.files.PutFile("c:\\a\\x.exe", "x");
    if (c.holdSource) fresh.files.HoldOpen("c:\\a\\x.exe");
    profiles.acceptedWrites = c.acceptedWrites;
    // Whatever arrived in the folder is opened by an outside program, so it
    // could not be moved back.
    profiles.beforeWrite = [&] {
      for (const FileEntry& entry : fresh.files.FindFiles(std::string(kFolder) + "\\*.*"))
        if (!(entry.attributes & FileAttr::Directory)) fresh.files.HoldOpen(std::string(kFolder) + "\\" + entry.name);
    };

    EXPECT_EQ(freshQuarantine.QuarantineFile("c:\\a\\x.exe"), c.result);
    EXPECT_EQ(freshIni.ReadSectionValues(kQuarantineSection), c.lines);
    // The file is in exactly one place: the one its result names.
    const std::optional<std::string> x("x"), none;
    const bool moved = c.result == QuarantineResult::Moved;
    EXPECT_EQ(fresh.files.FileBytes(std::string(kFolder) + "\\x.exe"), moved ? x : none);
    EXPECT_EQ(fresh.files.FileBytes("c:\\a\\x.exe"), moved ? none : x);
  }
}

TEST_F(QuarantineTest, TwoProgramsQuarantiningFilesOfOneNameKeepBoth) {
  using namespace std::chrono_literals;
  // The other program (the console one): its own reader of the same files,
  // sharing the machine's locks.
  MemoryProfileFile otherProfiles(p.files, p.profiles.Locks());
  IniFile otherIni(otherProfiles, kIni);
  otherIni.LockWait = 50ms;
  TQuarantine other(p.files, otherIni, kApp);
  p.files.PutFile("c:\\one\\x.exe", "one");
  p.files.PutFile("c:\\two\\x.exe", "two");

  // The other program starts its change while this one has read the
  // register to choose a name and not yet written its line.
  HookedProfiles hooked(p.profiles);
  IniFile hookedIni(hooked, kIni);
  TQuarantine mine(p.files, hookedIni, kApp);
  std::optional<QuarantineResult> otherResult;
  hooked.afterRead = [&] {
    if (!otherResult) std::thread([&] { otherResult = other.QuarantineFile("c:\\two\\x.exe"); }).join();
  };
  EXPECT_EQ(mine.QuarantineFile("c:\\one\\x.exe"), QuarantineResult::Moved);
  // It waited for the change and gave up, touching nothing.
  EXPECT_EQ(otherResult, QuarantineResult::RegisterFailed);
  EXPECT_EQ(p.files.FileBytes("c:\\two\\x.exe"), "two");

  std::string stored;
  EXPECT_EQ(other.QuarantineFile("c:\\two\\x.exe", &stored), QuarantineResult::Moved);
  EXPECT_EQ(stored, "x(2).exe");
  EXPECT_EQ(Register(), (std::vector<std::string>{"x.exe=c:\\one\\", "x(2).exe=c:\\two\\x.exe"}));
  EXPECT_EQ(Quarantined("x.exe"), "one");
  EXPECT_EQ(Quarantined("x(2).exe"), "two");
}

TEST_F(QuarantineTest, OnlyAPathToOneFileIsEverHandedToTheShell) {
  p.files.PutFile("c:\\windows\\a.exe", "a");
  p.files.PutFile("c:\\windows\\b\\c.exe", "c");
  p.files.PutFile("c:\\b.exe", "b");
  const char* notFiles[] = {"",
                            "c:\\windows\\",
                            "c:\\windows\\*.exe",
                            "c:\\windows\\?.exe",
                            "c:\\windows\\*",
                            "a.exe",
                            "windows\\a.exe",
                            "\\windows\\a.exe",
                            "c:",
                            "c:\\",
                            "c:windows\\a.exe",
                            "c:\\windows\\..\\b.exe",
                            "c:\\windows\\.\\a.exe",
                            "c:\\windows\\\\a.exe",
                            "c:/windows/a.exe",
                            "c:\\windows\\a.exe:stream",
                            "\\\\server",
                            "\\\\server\\share",
                            "c:\\windows\\a.exe\r\nc:\\b.exe",
                            "\\\\.\\pipe\\x",
                            "\\\\.\\PhysicalDrive0\\x",
                            "c:\\windows\\con",
                            "c:\\windows\\NUL.txt",
                            "c:\\windows\\com1.exe",
                            "c:\\windows\\lpt9",
                            "c:\\aux\\a.exe",
                            "c:\\windows\\a.exe.",
                            "c:\\windows\\a.exe ",
                            "c:\\windows \\a.exe"};
  for (const char* path : notFiles) {
    EXPECT_FALSE(IsPlainFilePath(path)) << path;
    EXPECT_EQ(quarantine.QuarantineFile(path), QuarantineResult::NotAFile) << path;
  }
  EXPECT_EQ(p.files.FileBytes("c:\\windows\\a.exe"), "a");
  EXPECT_EQ(p.files.FileBytes("c:\\windows\\b\\c.exe"), "c");
  EXPECT_EQ(p.files.FileBytes("c:\\b.exe"), "b");
  // Existing folders.
  EXPECT_EQ(quarantine.QuarantineFile("c:\\windows\\b"), QuarantineResult::NotAFile);
  EXPECT_EQ(quarantine.QuarantineFile("c:\\windows"), QuarantineResult::NotAFile);
  EXPECT_TRUE(p.files.FolderExists("c:\\windows\\b"));
  EXPECT_TRUE(Register().empty());

  for (const char* path : {"c:\\a\\x.exe", "C:\\x", "\\\\server\\share\\x.exe", "d:\\a b\\c d.e f", "c:\\console.exe", "c:\\com10", "c:\\a\\.x", "c:\\nul2.txt"})
    EXPECT_TRUE(IsPlainFilePath(path)) << path;
}

// A file taken from a folder only an administrator may change comes back
// there only for an administrator: a standard user is told, and the file
// and its line stay in the quarantine.
TEST(QuarantineRoles, ARestoreIntoAnAdministratorsFolderNeedsAnAdministrator) {
  MemoryPlatform p(MemoryRegistry::User::Standard);
  constexpr char kData[] = "C:\\Users\\me\\AppData\\Local\\Tidewall\\";
  constexpr char kSpy[] = "C:\\Program Files\\Spy\\spy.exe";
  ASSERT_TRUE(p.files.CreateFolder("C:\\Users\\me\\AppData\\Local\\Tidewall"));
  ASSERT_TRUE(p.files.Administrator().PutFile(kSpy, "MZ spy"));
  // An administrator's run quarantined it.
  {
    IniFile adminIni{p.profiles, std::string(kData) + "Common.ini"};
    TQuarantine admin{p.files.Administrator(), adminIni, kData};
    ASSERT_EQ(admin.QuarantineFile(kSpy), QuarantineResult::Moved);
  }
  ASSERT_FALSE(p.files.FileExists(kSpy));

  IniFile ini{p.profiles, std::string(kData) + "Common.ini"};
  TQuarantine quarantine{p.files, ini, kData};
  test::ScriptedPrompter prompter;
  const SignatureTable processDb;
  TQuarantineManager user{quarantine, p.files, p.shell, processDb, prompter};
  user.RzGroup6Items1Click();
  ASSERT_EQ(user.QuaList.size(), 1u);
  user.SeleceAll1Click();
  user.RestoreFile1Click();
  EXPECT_FALSE(p.files.FileExists(kSpy));
  EXPECT_EQ(user.QuaList.size(), 1u);
  EXPECT_EQ(ini.ReadSectionValues(kQuarantineSection).size(), 1u);
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_NE(prompter.boxes[0].text.find("Can not restore \"spy.exe\""), std::string::npos) << prompter.boxes[0].text;

  TQuarantine adminQuarantine{p.files.Administrator(), ini, kData};
  TQuarantineManager admin{adminQuarantine, p.files.Administrator(), p.shell, processDb, prompter};
  admin.RzGroup6Items1Click();
  admin.SeleceAll1Click();
  admin.RestoreFile1Click();
  EXPECT_EQ(p.files.FileBytes(kSpy), "MZ spy");
  EXPECT_TRUE(admin.QuaList.empty());
  EXPECT_TRUE(ini.ReadSectionValues(kQuarantineSection).empty());
}

// A file that appears at the other end after the quarantine looked, before
// it moves, is never replaced: the move is refused and both stay.
TEST_F(QuarantineTest, AFileThatAppearsAtTheOtherEndMeanwhileIsNeverReplaced) {
  const auto appearOnce = [this](const std::string& path) {
    p.files.OnCheckedStep([this, path](MemoryFileSystem::CheckedStep step, const std::string&) {
      if (step != MemoryFileSystem::CheckedStep::Open) return;
      p.files.OnCheckedStep(nullptr);
      ASSERT_TRUE(p.files.PutFile(path, "appeared"));
    });
  };
  ASSERT_TRUE(p.files.PutFile("c:\\a\\x.exe", "quarantined"));
  ASSERT_EQ(quarantine.QuarantineFile("c:\\a\\x.exe"), QuarantineResult::Moved);
  appearOnce("c:\\a\\x.exe");
  EXPECT_EQ(quarantine.Restore(quarantine.ReadRegister().at(0)), RestoreResult::TargetTaken);
  EXPECT_EQ(p.files.FileBytes("c:\\a\\x.exe"), "appeared");
  EXPECT_EQ(Quarantined("x.exe"), "quarantined");
  EXPECT_EQ(Register().size(), 1u);

  ASSERT_TRUE(p.files.PutFile("c:\\a\\y.exe", "found"));
  appearOnce(std::string(kFolder) + "\\y.exe");
  EXPECT_EQ(quarantine.QuarantineFile("c:\\a\\y.exe"), QuarantineResult::MoveFailed);
  EXPECT_EQ(p.files.FileBytes("c:\\a\\y.exe"), "found");
  EXPECT_EQ(Quarantined("y.exe"), "appeared");
  EXPECT_EQ(Register().size(), 1u) << "the line of the file that did not move is taken back";
}

TEST_F(QuarantineTest, AFailedRestoreKeepsTheLineAndTheRow) {
  p.files.PutFile("c:\\a\\taken.exe", "quarantined");
  p.files.PutFile("c:\\a\\held.exe", "held");
  ASSERT_EQ(quarantine.QuarantineFile("c:\\a\\taken.exe"), QuarantineResult::Moved);
  ASSERT_EQ(quarantine.QuarantineFile("c:\\a\\held.exe"), QuarantineResult::Moved);
  ini.WriteString(kQuarantineSection, "gone.exe", "c:\\a\\");
  p.files.PutFile("c:\\a\\taken.exe", "new file at the old place");
  p.files.HoldOpen(std::string(kFolder) + "\\held.exe");

  manager.RzGroup6Items1Click();
  ASSERT_EQ(manager.QuaList.size(), 3u);
  EXPECT_EQ(manager.QuaList[2].Size, "0KB");  // the line whose file is gone
  manager.SeleceAll1Click();
  manager.RestoreFile1Click();

  EXPECT_EQ(manager.QuaList.size(), 3u);
  EXPECT_EQ(Register().size(), 3u);
  EXPECT_EQ(p.files.FileBytes("c:\\a\\taken.exe"), "new file at the old place");
  EXPECT_EQ(Quarantined("taken.exe"), "quarantined");
  EXPECT_EQ(Quarantined("held.exe"), "held");
  ASSERT_EQ(prompter.boxes.size(), 1u);
  EXPECT_EQ(prompter.boxes[0].caption, "Quarantine Manager");
  EXPECT_EQ(prompter.boxes[0].text,
            "The quarantined file \"gone.exe\" is missing; it can not be restored.\r\n"
            "Can not restore \"held.exe\" to c:\\a\\held.exe.\r\n"
            "Can not restore \"taken.exe\": c:\\a\\taken.exe already exists.");
}

TEST_F(QuarantineTest, DeleteRemovesFileAndLineUnlessTheFileStays) {
  p.files.PutFile("c:\\a\\x.exe", "x");
  p.files.PutFile("c:\\a\\held.exe", "held");
  quarantine.QuarantineFile("c:\\a\\x.exe");
  quarantine.QuarantineFile("c:\\a\\held.exe");
  ini.WriteString(kQuarantineSection, "gone.exe", "c:\\a\\");
  p.files.HoldOpen(std::string(kFolder) + "\\held.exe");

  manager.RzGroup6Items1Click();
  manager.SeleceAll1Click();
  manager.QuaList[0].Checked = false;  // x.exe stays
  manager.DeleteFile3Click();

  EXPECT_EQ(Register(), (std::vector<std::string>{"x.exe=c:\\a\\", "held.exe=c:\\a\\"}));
  ASSERT_EQ(manager.QuaList.size(), 2u);
  EXPECT_EQ(Quarantined("held.exe"), "held");
  EXPECT_EQ(Quarantined("x.exe"), "x");
  EXPECT_EQ(prompter.Texts(), (std::vector<std::string>{"Can not delete \"held.exe\" from the quarantine."}));
}

TEST_F(QuarantineTest, AHandWrittenLineCannotLeadOutOfTheFolder) {
  p.files.PutFile("C:\\Tidewall\\Common.ini", "[Quarantine]\r\n..\\..\\windows\\win.ini=c:\\x\\\r\n*.*=c:\\\r\n");
  p.files.PutFile("c:\\windows\\win.ini", "keep");
  p.files.PutFile(std::string(kFolder) + "\\keep.exe", "keep");
  manager.RzGroup6Items1Click();
  ASSERT_EQ(manager.QuaList.size(), 2u);
  manager.SeleceAll1Click();
  manager.DeleteFile3Click();
  manager.RestoreFile1Click();
  EXPECT_EQ(p.files.FileBytes("c:\\windows\\win.ini"), "keep");
  EXPECT_EQ(Quarantined("keep.exe"), "keep");
  EXPECT_FALSE(p.files.Attributes("c:\\x"));
}

TEST_F(QuarantineTest, ListFillAndMenu) {
  manager.RzGroup6Items1Click();
  EXPECT_TRUE(manager.QuaList.empty());  // no file, no section

  p.files.PutFile("c:\\a\\small.exe", std::string(1023, 's'));
  p.files.PutFile("c:\\a\\one.exe", std::string(1024, 'o'));
  quarantine.QuarantineFile("c:\\a\\small.exe");
  quarantine.QuarantineFile("c:\\a\\one.exe");
  manager.RzGroup6Items1Click();
  ASSERT_EQ(manager.QuaList.size(), 2u);
  EXPECT_EQ(manager.QuaList[0].Size, "0KB");
  EXPECT_EQ(manager.QuaList[1].Size, "1KB");
  EXPECT_EQ(manager.QuaList[0].Description, "(Unknown)");

  // Disabled until the menu opens with a row highlighted, checked rows or not.
  EXPECT_FALSE(manager.Menu.FileProperty);
  manager.SeleceAll1Click();
  manager.PMQuaPopup();
  EXPECT_FALSE(manager.Menu.RestoreFile || manager.Menu.DeleteFile || manager.Menu.FileProperty);
  manager.Selected = 1;
  manager.PMQuaPopup();
  EXPECT_TRUE(manager.Menu.RestoreFile && manager.Menu.DeleteFile && manager.Menu.FileProperty);
  manager.ViewProperty1Click();
  EXPECT_EQ(p.shell.propertiesShown, (std::vector<std::string>{"C:\\Tidewall\\Quarantine\\one.exe"}));
  manager.DeselectAll1Click();
  manager.RestoreFile1Click();  // nothing checked: nothing happens
  EXPECT_EQ(manager.QuaList.size(), 2u);
}

}  // namespace
}  // namespace tw
