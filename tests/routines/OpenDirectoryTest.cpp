// "Open Directory" over the fakes: whatever a row's text holds, the shell is
// only ever asked to show an existing folder, selecting an existing file in it.
#include "routines/OpenDirectory.h"

#include <gtest/gtest.h>

#include "platform/memory/MemoryPlatform.h"

namespace tw {
namespace {

using Explored = std::pair<std::string, std::string>;

TEST(OpenDirectoryOf, ShowsOnlyAnExistingFolderAndSelectsTheFileTheTextNames) {
  MemoryPlatform memory;
  MemoryFileSystem& files = memory.files;
  for (const char* folder : {"C:\\App", "C:\\Program Files\\My App", "C:\\WINDOWS\\system32", "C:\\Only Folder"})
    ASSERT_TRUE(files.CreateFolder(folder));
  for (const char* file : {"C:\\App\\uninst.exe", "C:\\x.log", "C:\\Program Files\\My App\\app.exe",
                           "C:\\WINDOWS\\system32\\rundll32.exe", "C:\\WINDOWS\\system32\\drv.sys",
                           "C:\\WINDOWS\\notepad.exe"})
    ASSERT_TRUE(files.PutFile(file, "MZ"));
  const Explored kMyApp{"C:\\Program Files\\My App", "C:\\Program Files\\My App\\app.exe"};
  const struct {
    const char* text;
    Explored expected;  // {"", ""}: nothing shown
  } cases[] = {
      // Handed to the shell whole, these ran the uninstaller.
      {"C:\\App\\uninst.exe /LOG=C:\\x.log", {"C:\\App", "C:\\App\\uninst.exe"}},
      {"C:\\App\\uninst.exe \\", {"C:\\App", "C:\\App\\uninst.exe"}},
      {"\"C:\\Program Files\\My App\\app.exe\" -min", kMyApp},
      {"C:\\Program Files\\My App\\app.exe -min C:\\x.log", kMyApp},
      {"%ProgramFiles%\\My App\\app.exe", kMyApp},
      {"  C:\\App\\uninst.exe  ", {"C:\\App", "C:\\App\\uninst.exe"}},
      // A bare program is the system's, never one in the current folder.
      {"rundll32.exe shell32.dll,Control_RunDLL", {"C:\\WINDOWS\\system32", "C:\\WINDOWS\\system32\\rundll32.exe"}},
      {"notepad.exe %1", {"C:\\WINDOWS", "C:\\WINDOWS\\notepad.exe"}},
      {"app.exe", {"", ""}},
      {"App\\uninst.exe", {"", ""}},
      // Paths in the forms the system writes them.
      {"\\SystemRoot\\system32\\drv.sys", {"C:\\WINDOWS\\SYSTEM32", "C:\\WINDOWS\\SYSTEM32\\DRV.SYS"}},
      {"C:\\x.log", {"C:\\", "C:\\x.log"}},
      // A folder is shown as itself.
      {"C:\\Only Folder", {"C:\\Only Folder", ""}},
      {"C:\\Only Folder\\", {"C:\\Only Folder", ""}},
      {"\"C:\\Only Folder\"", {"C:\\Only Folder", ""}},
      // A missing file: its folder, when that is there; else nothing.
      {"\"C:\\App\\gone.exe\" /S", {"C:\\App", ""}},
      {"C:\\Program Files\\My App\\gone.exe -min", {"C:\\Program Files\\My App", ""}},
      {"\"C:\\Gone\\gone.exe\" C:\\x.log", {"", ""}},
      {"C:\\Gone\\gone.exe", {"", ""}},
      {"", {"", ""}},
      {"\"\"", {"", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    memory.shell.explored.clear();
    Platform platform = memory.Get();
    const bool shown = OpenDirectoryOf(platform, c.text);
    if (c.expected.first.empty()) {
      EXPECT_FALSE(shown);
      EXPECT_TRUE(memory.shell.explored.empty());
    } else {
      EXPECT_TRUE(shown);
      EXPECT_EQ(memory.shell.explored, std::vector<Explored>{c.expected});
    }
  }
  EXPECT_TRUE(memory.shell.opened.empty());
  EXPECT_TRUE(memory.shell.runs.empty());
}

// The file a row's command names, for its signature: the one Open Directory
// would select, or for a file that is gone the path it would have.
TEST(ProgramFileOf, NamesTheFileOpenDirectorySelectsOrTheOneThatIsGone) {
  MemoryPlatform memory;
  ASSERT_TRUE(memory.files.CreateFolder("C:\\Program Files\\My App"));
  ASSERT_TRUE(memory.files.PutFile("C:\\Program Files\\My App\\app.exe", "MZ"));
  ASSERT_TRUE(memory.files.PutFile("C:\\WINDOWS\\system32\\rundll32.exe", "MZ"));
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"C:\\Program Files\\My App\\app.exe -min C:\\x.log", "C:\\Program Files\\My App\\app.exe"},
      {"\"C:\\Program Files\\My App\\app.exe\" /S", "C:\\Program Files\\My App\\app.exe"},
      {"rundll32.exe shell32.dll,Control_RunDLL", "C:\\WINDOWS\\system32\\rundll32.exe"},
      // Gone: the path within the folder that is there, not the whole text.
      {"C:\\Program Files\\My App\\gone.exe -min", "C:\\Program Files\\My App\\gone.exe"},
      {"\"C:\\Gone\\gone.exe\" -min", "C:\\Gone\\gone.exe"},
      {"gone.exe", ""},
      {"", ""},
  };
  Platform platform = memory.Get();
  for (const auto& c : cases) EXPECT_EQ(ProgramFileOf(platform, c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace tw
