// The file-system contract: listings, text files, the shell's operations,
// locks, restart requests and 8.3 names.
#include <algorithm>

#include "tests/platform/PlatformTarget.h"

namespace tw::testing {
namespace {

class FileSystemContract : public ContractTest {
 protected:
  void SetUp() override {
    ContractTest::SetUp();
    dir_ = Target().ScratchFolder();
  }
  FileSystem& Fs() { return P().files; }
  std::string Put(const std::string& name, const std::vector<std::string>& lines = {"line"}) {
    Fs().WriteLines(dir_ + name, lines);
    return dir_ + name;
  }
  const FileEntry* Entry(const std::vector<FileEntry>& entries, const std::string& name) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const FileEntry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
  }
  std::string dir_;
};

TEST_P(FileSystemContract, TextFilesRoundTripAsLines) {
  const std::string file = Put("list.txt", {"first", "", "  third  "});
  EXPECT_EQ(Fs().ReadLines(file), (std::vector<std::string>{"first", "", "  third  "}));
  EXPECT_EQ(Fs().FileSize(file), 5u + 2 + 0 + 2 + 9 + 2);  // CR LF after each line
  EXPECT_TRUE(Fs().FileExists(file));
  EXPECT_FALSE(Fs().FolderExists(file));
  EXPECT_TRUE(Fs().FolderExists(dir_));
  EXPECT_FALSE(Fs().FileSize(dir_).has_value());
  EXPECT_THROW(Fs().ReadLines(dir_ + "missing.txt"), FileError);
  EXPECT_THROW(Fs().WriteLines(dir_ + "no\\such\\folder.txt", {"x"}), FileError);
  EXPECT_THROW(Fs().ReadLines(std::string("C:\\a\0b", 6)), FileError);
  Fs().WriteLines(file, {"replaced"});
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"replaced"});
}

// What tells a cache that a file changed: a write that adds bytes changes
// the stamp, a move into place keeps the file's own.
TEST_P(FileSystemContract, AStampChangesWithAWriteAndMovesWithItsFile) {
  const std::string file = dir_ + "stamped.bin";
  ASSERT_EQ(Fs().CreateNewFile(file, "abc"), FileSystem::CreateResult::Created);
  const auto first = Fs().Stamp(file);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size, 3u);
  EXPECT_EQ(Fs().Stamp(file), first) << "unchanged, asked again";
  ASSERT_TRUE(Fs().AppendToFile(file, "de"));
  const auto grown = Fs().Stamp(file);
  ASSERT_TRUE(grown);
  EXPECT_EQ(grown->size, 5u);
  EXPECT_GE(grown->lastWrite, first->lastWrite);
  ASSERT_TRUE(Fs().MoveReplacing(file, dir_ + "moved.bin"));
  EXPECT_EQ(Fs().Stamp(dir_ + "moved.bin"), grown);
  EXPECT_FALSE(Fs().Stamp(file));
  EXPECT_FALSE(Fs().Stamp(dir_));
  EXPECT_THROW(Fs().Stamp(std::string("C:\\a\0b", 6)), FileError);
}

// What a write builds on: the new file beside the target never opens an
// existing one, and only the target is replaced.
TEST_P(FileSystemContract, NewFilesNeverOpenAnExistingOneAndReplaceOnlyTheirTarget) {
  using Create = FileSystem::CreateResult;
  const std::string file = Put("taken.txt", {"original"});
  ASSERT_TRUE(Fs().CreateFolder(dir_ + "folder"));
  EXPECT_EQ(Fs().CreateNewFile(file, "new"), Create::NameTaken);
  EXPECT_EQ(Fs().CreateNewFile(dir_ + "folder", "new"), Create::NameTaken);
  EXPECT_EQ(Fs().CreateNewFile(dir_ + "missing\\new.txt", "new"), Create::Failed);
  EXPECT_FALSE(Fs().Attributes(dir_ + "missing"));
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"original"});
  EXPECT_TRUE(Fs().FolderExists(dir_ + "folder"));

  const std::string made = dir_ + "made.tmp";
  ASSERT_EQ(Fs().CreateNewFile(made, "a\r\nb"), Create::Created);
  EXPECT_EQ(Fs().FileSize(made), 4u);
  EXPECT_FALSE(Fs().MoveReplacing(made, dir_ + "folder"));
  EXPECT_FALSE(Fs().MoveReplacing(dir_ + "missing.tmp", file));
  {
    auto held = Target().HoldOpen(file);
    EXPECT_FALSE(Fs().MoveReplacing(made, file));
  }
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"original"});
  ASSERT_TRUE(Fs().MoveReplacing(made, file));
  EXPECT_EQ(Fs().ReadLines(file), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(Fs().Attributes(made));

  // A write leaves nothing beside its target.
  const auto before = Fs().FindFiles(dir_ + "*.*");
  Fs().WriteLines(file, {"written"});
  EXPECT_EQ(Fs().FindFiles(dir_ + "*.*").size(), before.size());
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"written"});
}

TEST_P(FileSystemContract, AppendingAddsToTheEndOfAnExistingFileOnly) {
  const std::string file = Put("log.txt", {"one"});
  ASSERT_TRUE(Fs().AppendToFile(file, "two\r\n"));
  ASSERT_TRUE(Fs().AppendToFile(file, ""));
  EXPECT_EQ(Fs().ReadLines(file), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(Fs().AppendToFile(dir_ + "missing.txt", "x"));
  EXPECT_FALSE(Fs().Attributes(dir_ + "missing.txt"));
  {
    auto held = Target().HoldOpen(file);
    EXPECT_FALSE(Fs().AppendToFile(file, "three\r\n"));
  }
  ASSERT_TRUE(Fs().SetAttributes(file, FileAttr::ReadOnly));
  EXPECT_FALSE(Fs().AppendToFile(file, "three\r\n"));
  ASSERT_TRUE(Fs().SetAttributes(file, FileAttr::Normal));
  EXPECT_EQ(Fs().ReadLines(file), (std::vector<std::string>{"one", "two"}));
}

TEST_P(FileSystemContract, FilesAreReadAsTheBytesTheyHold) {
  const std::string bytes("\xFF\xFE\0a\r\n\r\x1a", 8);
  const std::string file = dir_ + "new.bin";
  ASSERT_EQ(Fs().CreateNewFile(file, bytes), FileSystem::CreateResult::Created);
  EXPECT_EQ(Fs().ReadBytes(file, 8), bytes);
  EXPECT_THROW(Fs().ReadBytes(file, 7), FileError);  // larger than its reader allows
  ASSERT_EQ(Fs().CreateNewFile(dir_ + "empty", ""), FileSystem::CreateResult::Created);
  EXPECT_EQ(Fs().ReadBytes(dir_ + "empty", 0), "");
  EXPECT_THROW(Fs().ReadBytes(dir_ + "missing.bin", 100), FileError);
  EXPECT_THROW(Fs().ReadBytes(dir_, 100), FileError);
}

TEST_P(FileSystemContract, FindsEntriesWithAttributesAndSizes) {
  Put("a.txt", {"12345678"});
  Put("b.log");
  Put("noext");
  ASSERT_TRUE(Fs().CreateFolder(dir_ + "Sub"));
  Put("Sub\\inner.txt");
  const auto all = Fs().FindFiles(dir_ + "*.*");
  EXPECT_NE(Entry(all, "."), nullptr);
  EXPECT_NE(Entry(all, ".."), nullptr);
  ASSERT_NE(Entry(all, "a.txt"), nullptr);
  EXPECT_EQ(Entry(all, "a.txt")->size, 10u);
  EXPECT_FALSE(Entry(all, "a.txt")->attributes & FileAttr::Directory);
  ASSERT_NE(Entry(all, "Sub"), nullptr);
  EXPECT_EQ(Entry(all, "Sub")->attributes, FileAttr::Directory);  // exactly "directory"
  EXPECT_NE(Entry(all, "noext"), nullptr);  // "*.*" also matches names without a dot
  EXPECT_EQ(all.size(), 6u);

  const auto text = Fs().FindFiles(dir_ + "*.TXT");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].name, "a.txt");
  EXPECT_TRUE(Fs().FindFiles(dir_ + "missing\\*.*").empty());
  EXPECT_TRUE(Fs().FindFiles(dir_ + "*.none").empty());
}

TEST_P(FileSystemContract, ReadOnlyFilesAreLockedAndKeptWhole) {
  const std::string file = Put("ro.txt", {"original"});
  ASSERT_TRUE(Fs().SetAttributes(file, FileAttr::ReadOnly));
  EXPECT_TRUE(*Fs().Attributes(file) & FileAttr::ReadOnly);
  EXPECT_THROW(Fs().WriteLines(file, {"changed"}), FileError);
  EXPECT_FALSE(Fs().RemoveFile(file));
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"original"});
  const FileLock lockWhileReadOnly = Fs().LockState(file);
  ASSERT_TRUE(Fs().SetAttributes(file, FileAttr::Normal));
  EXPECT_FALSE(Fs().IsLocked(file));
  EXPECT_TRUE(Fs().RemoveFile(file));
  EXPECT_FALSE(Fs().IsLocked(file));  // missing
  EXPECT_FALSE(Fs().IsLocked(dir_));  // a folder is no locked file
  if (!Target().ReadOnlyIsEnforced())
    GTEST_SKIP() << "Windows refuses to open a read-only file for writing, so it counts as locked; Wine run as "
                    "root opens it (root ignores the missing write permission that holds the attribute)";
  // The attribute holds an administrator back as well: in use, not refused.
  EXPECT_EQ(lockWhileReadOnly, FileLock::InUse);
}

TEST_P(FileSystemContract, AFileHeldByAnotherProcessIsLockedAndKeptWhole) {
  const std::string file = Put("held.txt", {"original"});
  {
    auto held = Target().HoldOpen(file);
    EXPECT_TRUE(Fs().IsLocked(file));
    // Held open by another program: in use, which no rights would change.
    EXPECT_EQ(Fs().LockState(file), FileLock::InUse);
    EXPECT_THROW(Fs().WriteLines(file, {"changed"}), FileError);
    EXPECT_THROW(Fs().ReadLines(file), FileError);
    EXPECT_FALSE(Fs().RemoveFile(file));
    EXPECT_NE(Fs().ShellOperation(ShellOp::Delete, file, "", ShellFlag::NoConfirmation | ShellFlag::FilesOnly), 0);
    EXPECT_TRUE(Fs().FileExists(file));
  }
  EXPECT_FALSE(Fs().IsLocked(file));
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"original"});
}

TEST_P(FileSystemContract, ShellOperationsMoveCopyRenameAndDelete) {
  const uint32_t quiet = ShellFlag::NoConfirmation | ShellFlag::FilesOnly;
  ASSERT_TRUE(Fs().CreateFolder(dir_ + "Quarantine"));
  const std::string file = Put("x.exe", {"payload"});
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Move, file, dir_ + "Quarantine", quiet), 0);  // into the folder
  EXPECT_FALSE(Fs().FileExists(file));
  EXPECT_EQ(Fs().ReadLines(dir_ + "Quarantine\\x.exe"), std::vector<std::string>{"payload"});

  EXPECT_EQ(Fs().ShellOperation(ShellOp::Copy, dir_ + "Quarantine\\x.exe", dir_ + "copy.exe", quiet), 0);
  EXPECT_TRUE(Fs().FileExists(dir_ + "Quarantine\\x.exe"));
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Rename, dir_ + "copy.exe", dir_ + "renamed.exe", quiet), 0);
  EXPECT_EQ(Fs().ReadLines(dir_ + "renamed.exe"), std::vector<std::string>{"payload"});
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Delete, dir_ + "renamed.exe", "", quiet), 0);
  EXPECT_FALSE(Fs().FileExists(dir_ + "renamed.exe"));
  EXPECT_NE(Fs().ShellOperation(ShellOp::Delete, dir_ + "renamed.exe", "", quiet), 0);  // missing

  // Paths far longer than 128 characters are passed whole.
  std::string deep = dir_;
  for (int i = 0; i < 4; ++i) {
    deep += std::string(40, static_cast<char>('a' + i)) + "\\";
    ASSERT_TRUE(Fs().CreateFolder(deep));
  }
  const std::string longFile = deep + "long name.txt";
  Fs().WriteLines(longFile, {"deep"});
  ASSERT_GT(longFile.size(), 160u);
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Copy, longFile, dir_ + "short.txt", quiet), 0);
  EXPECT_EQ(Fs().ReadLines(dir_ + "short.txt"), std::vector<std::string>{"deep"});
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Delete, longFile, "", quiet), 0);
  EXPECT_FALSE(Fs().FileExists(longFile));

  // A NUL would make the source a list of two files.
  const std::string victim = Put("victim.txt");
  EXPECT_THROW(Fs().ShellOperation(ShellOp::Delete, dir_ + "short.txt" + std::string(1, '\0') + victim, "", quiet),
               FileError);
  EXPECT_TRUE(Fs().FileExists(victim));
}

// Deeper than the old limit of 260 characters: made, listed, written, moved
// out and back as the quarantine moves files, and removed; a long path also
// takes "/" and ".." as a short one does.
TEST_P(FileSystemContract, FilesDeeperThanTheOldPathLimitAreReachedWhole) {
  const uint32_t quiet = ShellFlag::NoConfirmation | ShellFlag::FilesOnly;
  std::string deep = dir_;
  for (int i = 0; i < 8; ++i) {
    deep += std::string(40, static_cast<char>('a' + i)) + "\\";
    ASSERT_TRUE(Fs().CreateFolder(deep)) << deep.size();
  }
  const std::string file = deep + "spy.exe";
  ASSERT_GT(file.size(), 300u);
  Fs().WriteLines(file, {"deep"});
  const auto listed = Fs().FindFiles(deep + "*.*");
  ASSERT_NE(Entry(listed, "spy.exe"), nullptr);
  EXPECT_EQ(Entry(listed, "spy.exe")->size, 6u);
  EXPECT_EQ(Fs().FileSize(file), 6u);
  std::string spelled = file;
  std::replace(spelled.begin(), spelled.end(), '\\', '/');
  EXPECT_TRUE(Fs().FileExists(spelled));
  EXPECT_TRUE(Fs().FileExists(deep + "..\\" + std::string(40, 'h') + "\\.\\spy.exe"));

  ASSERT_TRUE(Fs().CreateFolder(dir_ + "Quarantine"));
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Move, file, dir_ + "Quarantine\\spy.exe", quiet), 0);
  EXPECT_FALSE(Fs().Attributes(file));
  EXPECT_EQ(Fs().ReadLines(dir_ + "Quarantine\\spy.exe"), std::vector<std::string>{"deep"});
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Move, dir_ + "Quarantine\\spy.exe", file, quiet), 0);
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"deep"});
  // Without questions a move replaces a file of the target's name, short
  // path or long.
  for (const std::string& onto : {dir_ + "taken.txt", deep + "taken.txt"}) {
    Fs().WriteLines(onto, {"old"});
    Fs().WriteLines(dir_ + "new.txt", {"new"});
    EXPECT_EQ(Fs().ShellOperation(ShellOp::Move, dir_ + "new.txt", onto, quiet), 0) << onto.size();
    EXPECT_EQ(Fs().ReadLines(onto), std::vector<std::string>{"new"}) << onto.size();
    EXPECT_TRUE(Fs().RemoveFile(onto));
  }
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Delete, file, "", quiet), 0);
  EXPECT_FALSE(Fs().Attributes(file));
  Fs().WriteLines(file, {"again"});
  EXPECT_TRUE(Fs().RemoveFile(file));
  EXPECT_TRUE(Fs().RemoveFolder(deep));
  EXPECT_FALSE(Fs().Attributes(deep));
}

TEST_P(FileSystemContract, DeleteWithUndoGoesToTheRecycleBinAfterTheQuestion) {
  const std::string file = Put("bin.txt");
  auto answer = Target().AnswerShellQuestion();
  EXPECT_EQ(Fs().ShellOperation(ShellOp::Delete, file, "", ShellFlag::AllowUndo), 0);
  EXPECT_FALSE(Fs().FileExists(file));
}

TEST_P(FileSystemContract, RestartRequestsAreRecordedWhereWindowsCarriesThemOut) {
  const std::string file = Put("locked.dll");
  auto key =
      P().registry.OpenKey(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", RegAccess::Change);
  ASSERT_TRUE(key);
  const auto before = key->ReadValue("PendingFileRenameOperations");
  key->DeleteValue("PendingFileRenameOperations");

  const uint32_t flags = RestartFlag::DelayUntilReboot | RestartFlag::ReplaceExisting;
  EXPECT_TRUE(Fs().MoveAtRestart(file, "", flags));
  EXPECT_TRUE(Fs().MoveAtRestart(file, dir_ + "new.dll", flags));
  const auto pending = key->ReadValue("PendingFileRenameOperations");
  ASSERT_TRUE(pending.has_value());
  EXPECT_EQ(pending->type, RegType::MultiString);
  // Pairs of names: the file, then nothing (delete) or "!" and the new name;
  // one more NUL ends the list.
  const std::string expected = "\\??\\" + file + '\0' + '\0' + "\\??\\" + file + '\0' + "!\\??\\" + dir_ + "new.dll" + '\0' + '\0';
  EXPECT_EQ(pending->data, expected);
  EXPECT_TRUE(Fs().FileExists(file));  // nothing happens before the restart

  key->DeleteValue("PendingFileRenameOperations");
  if (before) key->WriteValue("PendingFileRenameOperations", *before);
}

// A checked move or removal acts on the file the path names, or on nothing:
// the file is never put over another, a file taken for another (its
// identity) is left alone, a held or missing one is told apart.
TEST_P(FileSystemContract, CheckedMovesAndRemovalsActOnTheFileThePathNames) {
  ASSERT_TRUE(Fs().CreateFolder(dir_ + "Quarantine"));
  const std::string file = Put("x.exe", {"payload"});
  const std::string other = Put("other.exe", {"other"});
  const std::string moved = dir_ + "Quarantine\\x.exe";
  const auto id = Fs().CheckedIdentity(file);
  ASSERT_TRUE(id);
  EXPECT_NE(Fs().CheckedIdentity(other), id);
  EXPECT_FALSE(Fs().CheckedIdentity(dir_ + "missing.exe"));

  EXPECT_EQ(Fs().CheckedMove(other, moved, id), CheckedOutcome::Redirected) << "another file than the one checked";
  EXPECT_EQ(Fs().CheckedMove(dir_ + "missing.exe", moved), CheckedOutcome::Missing);
  EXPECT_EQ(Fs().CheckedMove(file, dir_ + "none\\x.exe"), CheckedOutcome::Failed) << "no such folder";
  EXPECT_EQ(Fs().CheckedMove(dir_ + "Quarantine", dir_ + "Q2"), CheckedOutcome::Failed) << "a folder";
  EXPECT_EQ(Fs().CheckedMove(file, other), CheckedOutcome::TargetTaken);
  EXPECT_EQ(Fs().ReadLines(other), std::vector<std::string>{"other"});
  {
    auto held = Target().HoldOpen(file);
    EXPECT_EQ(Fs().CheckedMove(file, moved), CheckedOutcome::Failed);
    EXPECT_EQ(Fs().CheckedRemove(file), CheckedOutcome::Failed);
  }
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"payload"});

  ASSERT_EQ(Fs().CheckedMove(file, moved, id), CheckedOutcome::Done);
  EXPECT_FALSE(Fs().Attributes(file));
  EXPECT_EQ(Fs().ReadLines(moved), std::vector<std::string>{"payload"});
  EXPECT_EQ(Fs().CheckedIdentity(moved), id) << "a rename keeps the file";

  EXPECT_EQ(Fs().CheckedRemove(other, id), CheckedOutcome::Redirected);
  EXPECT_EQ(Fs().CheckedRemove(dir_ + "Quarantine"), CheckedOutcome::Failed) << "a folder";
  EXPECT_EQ(Fs().CheckedRemove(dir_ + "missing.exe"), CheckedOutcome::Missing);
  ASSERT_TRUE(Fs().SetAttributes(moved, FileAttr::ReadOnly | FileAttr::Hidden));
  EXPECT_EQ(Fs().CheckedRemove(moved, id), CheckedOutcome::Done) << "read-only too";
  EXPECT_FALSE(Fs().Attributes(moved));
  EXPECT_TRUE(Fs().FileExists(other));

  // Deeper than 260 characters, and by an 8.3 name, the same way.
  std::string deep = dir_ + "Program Files\\";
  ASSERT_TRUE(Fs().CreateFolder(deep));
  for (int i = 0; i < 7; ++i) {
    deep += std::string(40, static_cast<char>('a' + i)) + "\\";
    ASSERT_TRUE(Fs().CreateFolder(deep));
  }
  const std::string deepFile = deep + "long name.txt";
  Fs().WriteLines(deepFile, {"deep"});
  ASSERT_GT(deepFile.size(), 300u);
  const auto otherId = Fs().CheckedIdentity(other);
  const std::string shortPath = Fs().ShortPath(other);
  EXPECT_EQ(Fs().CheckedIdentity(shortPath), otherId);
  ASSERT_EQ(Fs().CheckedMove(shortPath, deep + "other.exe", otherId), CheckedOutcome::Done);
  EXPECT_EQ(Fs().ReadLines(deep + "other.exe"), std::vector<std::string>{"other"});
  EXPECT_EQ(Fs().CheckedIdentity(deep + "other.exe"), otherId);
  EXPECT_EQ(Fs().CheckedRemove(deepFile), CheckedOutcome::Done);
  EXPECT_FALSE(Fs().Attributes(deepFile));
}

// To another volume the file is copied into a new file there and then
// deleted; a file of that name there is never replaced.
TEST_P(FileSystemContract, ACheckedMoveToAnotherVolumeCopiesIntoANewFileOnly) {
  const std::string other = Target().OtherVolumeFolder();
  if (other.empty()) GTEST_SKIP() << "no second volume known to this target";
  const std::string file = Put("x.exe", {"payload"});
  const std::string taken = Put("taken.exe", {"taken"});
  ASSERT_TRUE(Fs().SetAttributes(file, FileAttr::ReadOnly | FileAttr::Hidden));
  const auto id = Fs().CheckedIdentity(file);
  ASSERT_TRUE(id);
  ASSERT_EQ(Fs().CheckedMove(file, other + "x.exe", id), CheckedOutcome::Done);
  EXPECT_FALSE(Fs().Attributes(file));
  EXPECT_EQ(Fs().ReadLines(other + "x.exe"), std::vector<std::string>{"payload"});
  EXPECT_EQ(Fs().Attributes(other + "x.exe").value_or(0) & (FileAttr::ReadOnly | FileAttr::Hidden),
            FileAttr::ReadOnly | FileAttr::Hidden);
  EXPECT_NE(Fs().CheckedIdentity(other + "x.exe"), id);

  EXPECT_EQ(Fs().CheckedMove(taken, other + "x.exe"), CheckedOutcome::TargetTaken);
  EXPECT_EQ(Fs().ReadLines(other + "x.exe"), std::vector<std::string>{"payload"});
  EXPECT_EQ(Fs().ReadLines(taken), std::vector<std::string>{"taken"});
  ASSERT_EQ(Fs().CheckedMove(other + "x.exe", file), CheckedOutcome::Done);
  EXPECT_EQ(Fs().ReadLines(file), std::vector<std::string>{"payload"});
  EXPECT_FALSE(Fs().Attributes(other + "x.exe"));
}

// A path through a junction, or a junction itself, is refused: nothing at
// the place it leads to is moved, removed or put there.
TEST_P(FileSystemContract, CheckedCallsRefuseAPathThatLeadsThroughAJunction) {
  ASSERT_TRUE(Fs().CreateFolder(dir_ + "Protected"));
  const std::string guarded = Put("Protected\\x.dll", {"system"});
  const std::string mine = Put("mine.dll", {"mine"});
  // Under Wine a Unix link stands in for the junction (docs/platform.md).
  ASSERT_TRUE(Target().MakeJunction(dir_ + "Link", dir_ + "Protected"));
  ASSERT_TRUE(Fs().FileExists(dir_ + "Link\\x.dll")) << "the junction leads there";
  EXPECT_FALSE(Fs().CheckedIdentity(dir_ + "Link\\x.dll"));
  EXPECT_EQ(Fs().CheckedMove(dir_ + "Link\\x.dll", dir_ + "taken.dll"), CheckedOutcome::Redirected);
  EXPECT_EQ(Fs().CheckedRemove(dir_ + "Link\\x.dll"), CheckedOutcome::Redirected);
  EXPECT_EQ(Fs().CheckedMove(mine, dir_ + "Link\\y.dll"), CheckedOutcome::TargetRedirected);
  EXPECT_EQ(Fs().CheckedRemove(dir_ + "Link"), CheckedOutcome::Redirected) << "the junction itself";
  EXPECT_EQ(Fs().ReadLines(guarded), std::vector<std::string>{"system"});
  EXPECT_FALSE(Fs().Attributes(dir_ + "Protected\\y.dll"));
  EXPECT_FALSE(Fs().Attributes(dir_ + "taken.dll"));
  EXPECT_EQ(Fs().ReadLines(mine), std::vector<std::string>{"mine"});
}

TEST_P(FileSystemContract, ShortNamesNameTheSameFile) {
  ASSERT_TRUE(Fs().CreateFolder(dir_ + "Program Files"));
  const std::string file = Put("Program Files\\long file name.text");
  const std::string shortPath = Fs().ShortPath(file);
  ASSERT_FALSE(shortPath.empty());
  EXPECT_NE(shortPath, file);
  EXPECT_NE(shortPath.find('~'), std::string::npos);
  EXPECT_TRUE(Fs().FileExists(shortPath));
  EXPECT_EQ(Fs().ReadLines(shortPath), std::vector<std::string>{"line"});
  EXPECT_EQ(Fs().ShortPath(dir_ + "missing.txt"), "");
  const std::string tail = shortPath.substr(shortPath.size() - 21);
  if (Target().UnderWine())
    GTEST_SKIP() << "Windows makes 8.3 names from the long name (PROGRA~1\\LONGFI~1.TEX); Wine invents hashed "
                    "ones (PRO~XXXX) " << shortPath;
  EXPECT_EQ(tail, "PROGRA~1\\LONGFI~1.TEX");
}

// The targets run as administrators (Wine as root, elevated): a folder made
// for administrators alone is theirs to write and closed to standard users.
// What a standard user is refused only the fake shows (MemoryFileRightsTest).
TEST_P(FileSystemContract, AFolderMadeForAdministratorsIsClosedToStandardUsers) {
  const std::string folder = dir_ + "admins";
  ASSERT_TRUE(Fs().CreateAdminOnlyFolder(folder));
  EXPECT_TRUE(Fs().FolderExists(folder));
  EXPECT_FALSE(Fs().WritableByStandardUsers(folder));
  EXPECT_EQ(Fs().CreateNewFile(folder + "\\Common.ini", "x"), FileSystem::CreateResult::Created);
  ASSERT_TRUE(Fs().CreateFolder(folder + "\\Bak"));
  // What is made inside takes the folder's rights.
  EXPECT_FALSE(Fs().WritableByStandardUsers(folder + "\\Bak"));
  EXPECT_FALSE(Fs().WritableByStandardUsers(folder + "\\Common.ini"));
  EXPECT_FALSE(Fs().CreateAdminOnlyFolder(folder));
  EXPECT_FALSE(Fs().CreateAdminOnlyFolder(folder + "\\Common.ini"));
  EXPECT_FALSE(Fs().CreateAdminOnlyFolder(dir_ + "missing\\admins"));
  EXPECT_FALSE(Fs().FolderExists(dir_ + "missing"));
  // A folder not made yet is judged by the one it would be made in.
  EXPECT_FALSE(Fs().WritableByStandardUsers(folder + "\\Quarantine\\Deeper"));
  EXPECT_THROW(Fs().WritableByStandardUsers(std::string("C:\\a\0b", 6)), FileError);
  EXPECT_THROW(Fs().CreateAdminOnlyFolder(std::string("C:\\a\0b", 6)), FileError);
}

INSTANTIATE_TEST_SUITE_P(Targets, FileSystemContract, ::testing::ValuesIn(ContractTargets()), TargetName);

}  // namespace
}  // namespace tw::testing
