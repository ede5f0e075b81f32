// The memory file system's rights, which only the fake can show under Wine
// (Wine runs as root): a standard user changes nothing under Program Files,
// the Windows folder or a folder made for administrators, and everything in
// its own folders; DenyAccess shuts every user out of one file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/memory/MemoryPlatform.h"

namespace tw {
namespace {

// One change of the file `file` (which exists) in its folder `folder`:
// whether it was made.
struct Change {
  const char* name;
  std::function<bool(MemoryFileSystem&, const std::string& folder, const std::string& file)> make;
};

const Change kChanges[] = {
    {"create a file",
     [](MemoryFileSystem& fs, const std::string& folder, const std::string&) {
       return fs.CreateNewFile(folder + "\\new.txt", "x") == FileSystem::CreateResult::Created;
     }},
    {"create a folder", [](MemoryFileSystem& fs, const std::string& folder,
                           const std::string&) { return fs.CreateFolder(folder + "\\sub\\deeper"); }},
    {"write lines",
     [](MemoryFileSystem& fs, const std::string&, const std::string& file) {
       try {
         fs.WriteLines(file, {"changed"});
         return true;
       } catch (const FileError&) {
         return false;
       }
     }},
    {"append", [](MemoryFileSystem& fs, const std::string&, const std::string& file) {
       return fs.AppendToFile(file, "more");
     }},
    {"set attributes", [](MemoryFileSystem& fs, const std::string&, const std::string& file) {
       return fs.SetAttributes(file, FileAttr::Hidden);
     }},
    {"delete", [](MemoryFileSystem& fs, const std::string&, const std::string& file) { return fs.RemoveFile(file); }},
    {"move out",
     [](MemoryFileSystem& fs, const std::string&, const std::string& file) {
       return fs.ShellOperation(ShellOp::Move, file, "C:\\Users\\User\\moved.txt", ShellFlag::NoConfirmation) == 0;
     }},
    {"move in",
     [](MemoryFileSystem& fs, const std::string& folder, const std::string&) {
       fs.Administrator().PutFile("C:\\Users\\User\\in.txt", "in");
       return fs.ShellOperation(ShellOp::Move, "C:\\Users\\User\\in.txt", folder + "\\in.txt",
                                ShellFlag::NoConfirmation) == 0;
     }},
    {"copy in",
     [](MemoryFileSystem& fs, const std::string& folder, const std::string&) {
       fs.Administrator().PutFile("C:\\Users\\User\\in.txt", "in");
       return fs.ShellOperation(ShellOp::Copy, "C:\\Users\\User\\in.txt", folder + "\\in.txt",
                                ShellFlag::NoConfirmation) == 0;
     }},
    {"replace",
     [](MemoryFileSystem& fs, const std::string& folder, const std::string& file) {
       return fs.CreateNewFile(folder + "\\..new", "y") == FileSystem::CreateResult::Created &&
              fs.MoveReplacing(folder + "\\..new", file);
     }},
};

TEST(MemoryFileRights, AStandardUserChangesOnlyWhatLiesInFoldersStandardUsersMayWrite) {
  struct Place {
    const char* folder;
    bool standardMay;
  };
  const Place places[] = {
      {"C:\\Program Files\\Vendor", false},
      {"C:\\Program Files (x86)\\Vendor", false},
      {"C:\\WINDOWS\\system32", false},
      {"C:\\Users\\User\\Documents", true},
      {"C:\\ProgramData\\Vendor", true},
      {"C:\\ProgramData\\Locked", false},         // made for administrators alone
      {"C:\\ProgramData\\Locked\\Opened", true},  // a folder with its own, wider rights
      {"C:\\Tools\\Closed\\Below", false},        // closed above, by the test
  };
  for (const Place& place : places) {
    for (const Change& change : kChanges) {
      for (const auto user : {MemoryRegistry::User::Standard, MemoryRegistry::User::Administrator}) {
        const bool standard = user == MemoryRegistry::User::Standard;
        SCOPED_TRACE(std::string(place.folder) + ": " + change.name + (standard ? " (standard user)" : " (admin)"));
        MemoryPlatform p(user);
        MemoryFileSystem& admin = p.files.Administrator();
        ASSERT_TRUE(admin.CreateFolder("C:\\Users\\User"));
        ASSERT_TRUE(admin.CreateFolder("C:\\ProgramData"));
        ASSERT_TRUE(admin.CreateAdminOnlyFolder("C:\\ProgramData\\Locked"));
        p.files.SetWritableByStandardUsers("C:\\ProgramData\\Locked\\Opened", true);
        p.files.SetWritableByStandardUsers("C:\\Tools\\Closed\\", false);
        const std::string file = std::string(place.folder) + "\\file.txt";
        ASSERT_TRUE(p.files.PutFile(file, "original"));  // set-up writes anywhere

        const bool expected = !standard || place.standardMay;
        EXPECT_EQ(change.make(p.files, place.folder, file), expected);
        EXPECT_EQ(p.files.WritableByStandardUsers(place.folder), place.standardMay);
        EXPECT_EQ(p.files.IsLocked(file) && p.files.FileExists(file), !expected && p.files.FileExists(file));
        if (!expected) {
          EXPECT_EQ(p.files.FileBytes(file), "original");
          EXPECT_FALSE(p.files.Attributes(std::string(place.folder) + "\\new.txt"));
          EXPECT_FALSE(p.files.Attributes(std::string(place.folder) + "\\in.txt"));
        }
      }
    }
  }
}

TEST(MemoryFileRights, AFolderForAdministratorsIsMadeOnlyByOneAndOnlyWhereNothingIs) {
  MemoryPlatform p(MemoryRegistry::User::Standard);
  ASSERT_TRUE(p.files.CreateFolder("C:\\ProgramData"));
  EXPECT_FALSE(p.files.CreateAdminOnlyFolder("C:\\ProgramData\\Tidewall"));
  EXPECT_FALSE(p.files.FolderExists("C:\\ProgramData\\Tidewall"));
  MemoryFileSystem& admin = p.files.Administrator();
  EXPECT_FALSE(admin.CreateAdminOnlyFolder("C:\\ProgramData\\Missing\\Tidewall"));  // the parent must exist
  ASSERT_TRUE(admin.CreateAdminOnlyFolder("C:\\ProgramData\\Tidewall"));
  EXPECT_FALSE(admin.CreateAdminOnlyFolder("C:\\ProgramData\\Tidewall"));
  EXPECT_FALSE(p.files.WritableByStandardUsers("C:\\ProgramData\\Tidewall"));
  EXPECT_EQ(admin.CreateNewFile("C:\\ProgramData\\Tidewall\\Common.ini", "x"), FileSystem::CreateResult::Created);
  // A folder not made yet takes the rights of the one above; a file those of its folder or its own.
  EXPECT_TRUE(p.files.WritableByStandardUsers("C:\\ProgramData\\Nothing"));
  EXPECT_FALSE(p.files.WritableByStandardUsers("C:\\ProgramData\\Tidewall\\Bak\\Deeper"));
  EXPECT_FALSE(p.files.WritableByStandardUsers("C:\\ProgramData\\Tidewall\\Common.ini"));
  p.files.SetWritableByStandardUsers("C:\\ProgramData\\Tidewall\\Common.ini", true);
  EXPECT_TRUE(p.files.WritableByStandardUsers("C:\\ProgramData\\Tidewall\\Common.ini"));
}

TEST(MemoryFileRights, AFileThatDeniesAccessRefusesEveryUser) {
  MemoryPlatform p(MemoryRegistry::User::Administrator);
  ASSERT_TRUE(p.files.PutFile("C:\\Data\\secret.txt", "secret"));
  ASSERT_TRUE(p.files.PutFile("C:\\Data\\Shut\\inside.txt", "inside"));
  p.files.DenyAccess("C:\\Data\\secret.txt");
  p.files.DenyAccess("C:\\Data\\Shut");
  EXPECT_THROW(p.files.ReadBytes("C:\\Data\\secret.txt", 100), FileError);
  EXPECT_THROW(p.files.ReadLines("C:\\Data\\secret.txt"), FileError);
  EXPECT_FALSE(p.files.AppendToFile("C:\\Data\\secret.txt", "x"));
  EXPECT_FALSE(p.files.RemoveFile("C:\\Data\\secret.txt"));
  EXPECT_FALSE(p.files.MoveReplacing("C:\\Data\\secret.txt", "C:\\Data\\other.txt"));
  EXPECT_NE(p.files.ShellOperation(ShellOp::Copy, "C:\\Data\\secret.txt", "C:\\Data\\copy.txt", 0), 0);
  EXPECT_NE(p.files.ShellOperation(ShellOp::Delete, "C:\\Data\\secret.txt", "", 0), 0);
  EXPECT_TRUE(p.files.IsLocked("C:\\Data\\secret.txt"));
  EXPECT_TRUE(p.files.FileExists("C:\\Data\\secret.txt"));  // its attributes still read, as on Windows
  EXPECT_TRUE(p.files.FindFiles("C:\\Data\\Shut\\*.*").empty());
  EXPECT_EQ(p.files.CreateNewFile("C:\\Data\\Shut\\new.txt", "x"), FileSystem::CreateResult::Failed);
  EXPECT_FALSE(p.files.RemoveFolder("C:\\Data\\Shut"));
  EXPECT_EQ(p.files.FileBytes("C:\\Data\\secret.txt"), "secret");
}

// The platform made without a user keeps the files open to every change,
// as the tests written before the rights expect; its restart requests keep
// the registry's rights.
TEST(MemoryFileRights, APlatformMadeWithoutAUserGrantsEveryFileChange) {
  MemoryPlatform p;
  ASSERT_TRUE(p.files.CreateFolder("C:\\WINDOWS"));
  EXPECT_EQ(p.files.CreateNewFile("C:\\WINDOWS\\new.txt", "x"), FileSystem::CreateResult::Created);
  EXPECT_FALSE(p.system.Elevated());
  EXPECT_FALSE(p.files.MoveAtRestart("C:\\WINDOWS\\new.txt", "", RestartFlag::DelayUntilReboot));
  MemoryPlatform admin(MemoryRegistry::User::Administrator);
  EXPECT_TRUE(admin.system.Elevated());
  ASSERT_TRUE(admin.files.PutFile("C:\\WINDOWS\\new.txt", "x"));
  EXPECT_TRUE(admin.files.MoveAtRestart("C:\\WINDOWS\\new.txt", "", RestartFlag::DelayUntilReboot));
  MemoryPlatform standard(MemoryRegistry::User::Standard);
  ASSERT_TRUE(standard.files.PutFile("C:\\WINDOWS\\new.txt", "x"));
  EXPECT_FALSE(standard.files.MoveAtRestart("C:\\WINDOWS\\new.txt", "", RestartFlag::DelayUntilReboot));
}

// A junction leads elsewhere: through it a program reaches the target's files
// with the target's rights, and can be sent somewhere else between two calls.
TEST(MemoryJunctions, APathThroughAJunctionReachesItsTargetWithTheTargetsRights) {
  MemoryPlatform p(MemoryRegistry::User::Standard);
  MemoryFileSystem& files = p.files;
  ASSERT_TRUE(files.CreateFolder("C:\\Users\\me\\Work"));
  ASSERT_TRUE(files.PutFile("C:\\Users\\me\\Data\\a.txt", "mine"));
  ASSERT_TRUE(files.Administrator().PutFile("C:\\WINDOWS\\System32\\a.txt", "system"));

  ASSERT_TRUE(files.MakeJunction("C:\\Users\\me\\Work\\Link", "C:\\Users\\me\\Data"));
  EXPECT_FALSE(files.MakeJunction("C:\\Users\\me\\Work\\Link", "C:\\Elsewhere")) << "taken";
  EXPECT_EQ(files.Attributes("C:\\Users\\me\\Work\\Link"), FileAttr::Directory | FileAttr::ReparsePoint);
  EXPECT_EQ(files.ReadBytes("C:\\Users\\me\\Work\\Link\\a.txt", 100), "mine");
  const std::vector<FileEntry> listed = files.FindFiles("C:\\Users\\me\\Work\\Link\\*");
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const FileEntry& e) { return e.name == "a.txt"; }));
  EXPECT_EQ(files.CreateNewFile("C:\\Users\\me\\Work\\Link\\b.txt", "new"), FileSystem::CreateResult::Created);
  EXPECT_TRUE(files.FileExists("C:\\Users\\me\\Data\\b.txt"));

  // Between two calls the folder is made to lead into the system folder:
  // the same path now reaches the system's file, with its rights.
  ASSERT_TRUE(files.RemoveFolder("C:\\Users\\me\\Work\\Link"));
  EXPECT_TRUE(files.FileExists("C:\\Users\\me\\Data\\a.txt")) << "removing the link removes the link alone";
  ASSERT_TRUE(files.MakeJunction("C:\\Users\\me\\Work\\Link", "C:\\WINDOWS\\System32"));
  EXPECT_EQ(files.ReadBytes("C:\\Users\\me\\Work\\Link\\a.txt", 100), "system");
  EXPECT_FALSE(files.RemoveFile("C:\\Users\\me\\Work\\Link\\a.txt"));
  EXPECT_TRUE(files.Administrator().RemoveFile("C:\\Users\\me\\Work\\Link\\a.txt"));

  // A loop leads nowhere.
  ASSERT_TRUE(files.MakeJunction("C:\\Users\\me\\Work\\Loop", "C:\\Users\\me\\Work\\Loop"));
  EXPECT_FALSE(files.FileExists("C:\\Users\\me\\Work\\Loop\\x"));
  EXPECT_TRUE(files.FindFiles("C:\\Users\\me\\Work\\Loop\\*").empty());
}

// The checked calls open without following and then act on what they
// opened: a swap before the open is refused, one after it changes nothing.
TEST(MemoryJunctions, CheckedCallsActOnTheFileTheyOpenedWhateverIsSwappedAfter) {
  using Step = MemoryFileSystem::CheckedStep;
  MemoryPlatform p(MemoryRegistry::User::Administrator);
  MemoryFileSystem& files = p.files;
  ASSERT_TRUE(files.PutFile("C:\\Users\\me\\Work\\a.dll", "mine"));
  ASSERT_TRUE(files.PutFile("C:\\WINDOWS\\System32\\a.dll", "system"));
  ASSERT_TRUE(files.CreateFolder("C:\\Users\\me\\Safe"));
  // The user's folder goes aside and a junction into the system folder takes its name.
  const auto swap = [&files] {
    ASSERT_EQ(files.ShellOperation(ShellOp::Rename, "C:\\Users\\me\\Work", "C:\\Users\\me\\Aside", 0), 0);
    ASSERT_TRUE(files.MakeJunction("C:\\Users\\me\\Work", "C:\\WINDOWS\\System32"));
  };
  const auto undo = [&files] {
    ASSERT_TRUE(files.RemoveFolder("C:\\Users\\me\\Work"));
    ASSERT_EQ(files.ShellOperation(ShellOp::Rename, "C:\\Users\\me\\Aside", "C:\\Users\\me\\Work", 0), 0);
  };
  const std::string path = "C:\\Users\\me\\Work\\a.dll";
  for (Step at : {Step::Open, Step::Act}) {
    const bool before = at == Step::Open;
    const CheckedOutcome refusedOrDone = before ? CheckedOutcome::Redirected : CheckedOutcome::Done;
    files.OnCheckedStep([&](Step step, const std::string&) {
      if (step == at) swap();
    });
    EXPECT_EQ(files.CheckedMove(path, "C:\\Users\\me\\Safe\\a.dll"), refusedOrDone) << before;
    files.OnCheckedStep(nullptr);
    EXPECT_EQ(files.FileBytes("C:\\WINDOWS\\System32\\a.dll"), "system") << before;
    EXPECT_EQ(files.FileBytes("C:\\Users\\me\\Aside\\a.dll").has_value(), before) << before;
    undo();
    if (!before) {
      ASSERT_EQ(files.CheckedMove("C:\\Users\\me\\Safe\\a.dll", path), CheckedOutcome::Done);
    }

    files.OnCheckedStep([&](Step step, const std::string&) {
      if (step == at) swap();
    });
    EXPECT_EQ(files.CheckedRemove(path), refusedOrDone) << before;
    files.OnCheckedStep(nullptr);
    EXPECT_EQ(files.FileBytes("C:\\WINDOWS\\System32\\a.dll"), "system") << before;
    EXPECT_EQ(files.FileBytes("C:\\Users\\me\\Aside\\a.dll").has_value(), before) << before;
    undo();
  }
  EXPECT_FALSE(files.FileExists(path)) << "removed by the second round";

  // Onto another drive the file is a new one there.
  ASSERT_TRUE(files.PutFile("D:\\Store\\keep.txt", "k"));
  ASSERT_TRUE(files.PutFile(path, "again"));
  const auto id = files.CheckedIdentity(path);
  ASSERT_EQ(files.CheckedMove(path, "D:\\Store\\a.dll", id), CheckedOutcome::Done);
  EXPECT_EQ(files.FileBytes("D:\\Store\\a.dll"), "again");
  EXPECT_NE(files.CheckedIdentity("D:\\Store\\a.dll"), id);
}

}  // namespace
}  // namespace tw
