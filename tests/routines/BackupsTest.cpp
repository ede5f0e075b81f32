// Registry backups on every contract target (the fakes natively; the real
// registry and files, and the fakes, under Wine): a saved key or value comes
// back exactly after the fix, restore merges and may run twice, the index
// and file names, and every way a backup can fail to be made or read.
#include <functional>
#include <future>
#include <new>
#include <thread>

#include "platform/memory/MemoryPlatform.h"
#include "routines/RegistryRoutines.h"
#include "tests/routines/BackupsFixture.h"

namespace tw::testing {
namespace {

using namespace std::string_literals;

// Drives TBackups through its public calls: SaveKey and SaveValue write a .reg file and an index
// line into the store's folder, Restore takes the id they returned, and List reads the entries
// back. A typical test plants registry data, saves it, deletes or changes it, restores, and
// compares the registry with what was held before. The parameterized tests take their store from
// the fixture, whose fixed clock makes ids predictable. The two-program test at the end builds its
// own in-memory platform instead, because it needs a second holder of the index lock.
constexpr auto Created = FileSystem::CreateResult::Created;

class Backups : public BackupsFixture {
 protected:
  // Saves the whole planted tree and returns its id, which is empty when kTree does not exist. The
  // defaults serve tests that do not look at the page and description.
  std::string SaveTree(std::string_view page = "p", std::string_view what = "w") {
    return Store().SaveKey(RegRoot::CurrentUser, kTree, RegView::Native, page, what);
  }
};

TEST_P(Backups, ASavedKeyComesBackWholeAfterItWasDeleted) {
  PlantTree(kTree);
  const std::string id = SaveTree("Scan Report", "Critical Object: Tw");
  ASSERT_FALSE(id.empty());
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  // Proves the tree is really gone, so that ExpectTree below can pass only through what Restore
  // wrote.
  ASSERT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, kTree));

  Store().Restore(id);
  ExpectTree(kTree);

  // The file is a registry export anyone can read.
  const std::string bytes = P().files.ReadBytes(Store().FileOf(id), 1 << 20);
  // FF FE is the UTF-16 little-endian byte order mark.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ReadRegFile(bytes).size(), 3u);  // the key and its two subkeys
}

TEST_P(Backups, RestoreMergesIntoAKeyThatExistsAgainAndMayRunTwice) {
  PlantTree(kTree);
  const std::string id = SaveTree("Scan Report", "Critical Object: Tw");
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  auto again = Reg().CreateKey(RegRoot::CurrentUser, kTree);
  // ExpectTree leaves exactly this name out of its comparison; an extra value under another name
  // would fail it.
  again->WriteString("came later", "kept");
  // Replaces a planted value under its own name, so the merge has to overwrite what it finds as
  // well as fill gaps.
  again->WriteString("dword", "changed");

  // The second round restores over keys and values the first one already put back, and must end in
  // the same state.
  for (int round = 0; round < 2; ++round) {
    Store().Restore(id);
    ExpectTree(kTree);
    auto key = Reg().OpenKey(RegRoot::CurrentUser, kTree, RegAccess::Read);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadString("came later"), "kept");
  }
  // Restoring neither uses up the entry nor adds one.
  EXPECT_EQ(Store().List().size(), 1u);
}

TEST_P(Backups, ASavedValueComesBackAndLeavesTheOtherValuesAlone) {
  auto key = Reg().CreateKey(RegRoot::CurrentUser, kTree);
  // The s suffix keeps the embedded NULs: the data is five bytes, a, NUL, b, NUL, NUL. A plain
  // literal would stop after the first letter.
  key->WriteValue("multi", {RegType::MultiString, "a\0b\0\0"s});
  key->WriteString("other", "before");
  const std::string id =
      Store().SaveValue(RegRoot::CurrentUser, kTree, RegView::Native, "multi", "Startup Manager", "Run entry");
  ASSERT_FALSE(id.empty());
  key->WriteString("multi", "overwritten");
  // Changed after the save and in the same key. If the backup carried the whole key, the restore
  // would bring "before" back here.
  key->WriteString("other", "after");

  Store().Restore(id);
  const auto value = key->ReadValue("multi");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->type, RegType::MultiString);
  EXPECT_EQ(value->data, "a\0b\0\0"s);
  EXPECT_EQ(key->ReadString("other"), "after");

  const auto list = Store().List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Kind, BackupKind::Value);
  EXPECT_EQ(list[0].ValueName, "multi");
  EXPECT_EQ(BackupKeyName(list[0]), "HKEY_CURRENT_USER\\" + std::string(kTree));
}

// A fix that writes a value saves what was there, or that nothing was: its
// restore then takes the new value away and leaves the rest of the key.
TEST_P(Backups, AValueAFixWritesGoesAgainWithItsRestore) {
  const struct {
    const char* name;
    bool keyBefore, valueBefore;
  } cases[] = {{"value there", true, true}, {"key without it", true, false}, {"no key", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reg().DeleteKey(RegRoot::CurrentUser, kTree);
    if (c.keyBefore) Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("other", "kept");
    if (c.valueBefore) Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("1", "before");
    const std::string id =
        Store().SaveValueBeforeWrite(RegRoot::CurrentUser, kTree, RegView::Native, "1", "Browser Add-ons", "Block");
    ASSERT_FALSE(id.empty());
    Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("1", "written by the fix");

    Store().Restore(id);
    auto key = Reg().OpenKey(RegRoot::CurrentUser, kTree, RegAccess::Read);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ValueExists("1"), c.valueBefore);
    if (c.valueBefore) {
      EXPECT_EQ(key->ReadString("1"), "before");
    }
    EXPECT_EQ(key->ValueExists("other"), c.keyBefore);
    // Twice is harmless; a key gone since holds nothing to take away.
    Store().Restore(id);
    Reg().DeleteKey(RegRoot::CurrentUser, kTree);
    if (!c.valueBefore) {
      EXPECT_NO_THROW(Store().Restore(id));
      EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, kTree));
    }
  }
  EXPECT_EQ(Store().List().size(), 3u);
  EXPECT_EQ(Store().List()[2].Kind, BackupKind::Value);
}

// An empty id, not an exception, reports that there was nothing to save. The three cases are a
// missing key, a missing value in an existing key, and a value in a missing key.
TEST_P(Backups, NothingIsSavedWhenNothingWouldBeRemoved) {
  EXPECT_EQ(SaveTree(), "");
  Reg().CreateKey(RegRoot::CurrentUser, kTree);
  EXPECT_EQ(Store().SaveValue(RegRoot::CurrentUser, kTree, RegView::Native, "missing", "p", "w"), "");
  EXPECT_EQ(Store().SaveValue(RegRoot::CurrentUser, std::string(kTree) + "\\missing", RegView::Native, "x", "p", "w"),
            "");
  // Even the backup folder is not made until there is something to put in it.
  EXPECT_FALSE(P().files.Attributes(Store().Folder()));
  EXPECT_TRUE(Store().List().empty());
  // A root is never saved.
  EXPECT_THROW(Store().SaveKey(RegRoot::CurrentUser, "", RegView::Native, "p", "w"), BackupError);
}

TEST_P(Backups, IdsCountWithinASecondAndNeverTakeAnExistingFile) {
  Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("v", "1");
  const std::string first = SaveTree("Scan Report", "one");
  // The fixed clock, 2024-01-31 09:05:02, gives the first two parts; the last part counts from 001
  // within that second.
  EXPECT_EQ(first, "20240131-090502-001");
  // Someone's file holds the next name: it is passed over, not written over.
  ASSERT_EQ(P().files.CreateNewFile(Store().FileOf("20240131-090502-002"), "theirs"), Created);
  // Tab, percent, CR and LF would all clash with the index format of one tab-separated line per
  // backup, so this text checks that they survive the round trip.
  const std::string third = SaveTree("Page\twith tab", "100% \"sure\"\r\nyes");
  EXPECT_EQ(third, "20240131-090502-003");
  EXPECT_EQ(P().files.ReadBytes(Store().FileOf("20240131-090502-002"), 100), "theirs");

  const auto list = Store().List();
  // Two, although three .reg files exist: the foreign 002 file has no index line and is not
  // listed.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Id, first);
  EXPECT_EQ(list[0].When, "2024-01-31 09:05:02");
  EXPECT_EQ(list[1].Page, "Page\twith tab");
  EXPECT_EQ(list[1].What, "100% \"sure\"\r\nyes");
  EXPECT_EQ(list[1].Kind, BackupKind::Key);
  const auto index = P().files.ReadLines(Store().Folder() + "\\Backups.txt");
  ASSERT_EQ(index.size(), 4u);  // two comment lines, then one line per fix
  EXPECT_EQ(index[0].front(), '#');
  // A native view is written to the index as the concrete one it resolves to, so the expected text
  // depends on the target.
  const std::string view = ResolveView(RegView::Native) == RegView::Bits32 ? "32-bit" : "64-bit";
  // Tab becomes %09, percent %25 and CR LF %0D%0A, while quotes stay as they are. The last field
  // is empty for a key backup, which is why the line ends in a tab.
  EXPECT_EQ(index[3], "20240131-090502-003\t2024-01-31 09:05:02\tPage%09with tab\t100%25 \"sure\"%0D%0Ayes\tkey\t"
                      "HKEY_CURRENT_USER\\" + std::string(kTree) + "\t" + view + "\t");
}

TEST_P(Backups, ABackupThatCannotBeWrittenIsRefusedAndLeavesNothingBehind) {
  PlantTree(kTree);
  // No folder can be made where a file of its name lies.
  const std::string folder = Store().Folder();
  // Asking the store for its folder name does not create the folder, so the name is still free for
  // this file.
  ASSERT_EQ(P().files.CreateNewFile(folder, "a file"), Created);
  ExpectRefused([&] { SaveTree(); }, "could not be made");
  // The name must be free again, or the next save would fail for this same reason and not for the
  // denied subkey.
  P().files.RemoveFile(folder);

  // A subkey that cannot be read would be lost.
  if (Target().DenyAccess(RegRoot::CurrentUser, std::string(kTree) + "\\Sub\\Deeper")) {
    ExpectRefused([&] { SaveTree(); }, "can not be read");
  }
  EXPECT_TRUE(Store().List().empty());
  EXPECT_TRUE(P().files.FindFiles(folder + "\\*.reg").empty());
}

// What could not be put back is refused before anything is removed: a
// value too large to read, and a key whose backup file would be larger than
// a restore reads.
TEST_P(Backups, WhatRestoreCouldNotPutBackRefusesTheFixFirst) {
  const RegPlace place{RegRoot::CurrentUser, kTree};
  const struct {
    const char* what;
    RegValue value;
    const char* reason;
  } cases[] = {
      {"a value over the read cap", {RegType::String, std::string(kMaxRegValueBytes + 1, 'x')},
       "too large to save: 17 MB."},
      // Written as hex, each byte takes three characters of UTF-16 text.
      {"a file over the restore limit", {RegType::Binary, std::string(11u << 20, '\x5a')},
       "more than the 64 MB a backup may take to be restored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Reg().CreateKey(place.root, place.path)->WriteValue("huge", c.value);
    ExpectRefused([&] { DeleteRegKey(Reg(), Store(), place, "p", "w"); }, c.reason);
    ExpectRefused([&] { DeleteRegValue(Reg(), Store(), place, "huge", "p", "w"); }, c.reason);
    auto key = Reg().OpenKey(place.root, place.path, RegAccess::Read);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->ValueExists("huge"));
  }
  EXPECT_TRUE(Store().List().empty());
  EXPECT_TRUE(P().files.FindFiles(Store().Folder() + "\\*.reg").empty());
}

TEST_P(Backups, AnIndexThatCannotBeWrittenTakesTheNewFileAway) {
  if (!Target().ReadOnlyIsEnforced()) GTEST_SKIP() << "Wine run as root writes read-only files";
  Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("v", "1");
  // This first save succeeds and creates the index, so that there is a file to make read-only.
  const std::string id = SaveTree();
  const std::string index = Store().Folder() + "\\Backups.txt";
  P().files.SetAttributes(index, FileAttr::ReadOnly);
  ExpectRefused([&] { SaveTree(); }, "could not be written");
  const auto files = P().files.FindFiles(Store().Folder() + "\\*.reg");
  // The refused save leaves no file without an index line; the one that remains belongs to the
  // first save.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, id + ".reg");
  P().files.SetAttributes(index, 0);
}

TEST_P(Backups, AKeyComesBackInTheViewItWasTakenFrom) {
  const std::string key = "Software\\TwBak View";
  Reg().CreateKey(RegRoot::LocalMachine, key, RegView::Bits32)->WriteString("bits", "32");
  Reg().CreateKey(RegRoot::LocalMachine, key, RegView::Bits64)->WriteString("bits", "64");
  const std::string id = Store().SaveKey(RegRoot::LocalMachine, key, RegView::Bits32, "p", "w");
  Reg().DeleteKey(RegRoot::LocalMachine, key, RegView::Bits32);
  // The two views hold separate keys under one path. After this the 32-bit one is gone and the
  // 64-bit one has new text, so a restore into the wrong view would show in either check below.
  Reg().CreateKey(RegRoot::LocalMachine, key, RegView::Bits64)->WriteString("bits", "64 again");

  ASSERT_EQ(Store().List().size(), 1u);
  EXPECT_EQ(Store().List()[0].View, RegView::Bits32);
  EXPECT_EQ(BackupKeyName(Store().List()[0]), "HKEY_LOCAL_MACHINE\\" + key + ViewSuffix(RegView::Bits32));
  Store().Restore(id);
  EXPECT_EQ(Reg().OpenKey(RegRoot::LocalMachine, key, RegAccess::Read, RegView::Bits32)->ReadString("bits"), "32");
  EXPECT_EQ(Reg().OpenKey(RegRoot::LocalMachine, key, RegAccess::Read, RegView::Bits64)->ReadString("bits"),
            "64 again");
}

// Many values of one action, in both views of a key Windows keeps apart:
// one file, one line of the index, and its restore puts every one back in
// the view it came from; the values missing before are not in it.
TEST_P(Backups, ABatchOfManyValuesIsOneBackupThatRestoresThemAll) {
  const std::string machine = "Software\\TwBak View";
  const std::string user = std::string(kTree);
  for (const RegView view : {RegView::Bits32, RegView::Bits64})
    for (const char* sub : {"\\A", "\\B"})
      Reg().CreateKey(RegRoot::LocalMachine, machine + sub, view)
          ->WriteInteger("Flags", view == RegView::Bits32 ? 32 : 64);
  TBackupBatch batch = Store().BeginBatch("Spyware Immunizer", "Apply Settings");
  for (const RegView view : {RegView::Bits32, RegView::Bits64})
    for (const char* sub : {"\\A", "\\B", "\\Missing"}) {
      batch.AddValue(RegRoot::LocalMachine, machine + sub, view, "Flags");
      batch.AddValue(RegRoot::LocalMachine, machine + sub, view, "flags");  // the same value again
      batch.AddValue(RegRoot::LocalMachine, machine + sub, view, "Not There");
    }
  EXPECT_EQ(batch.Size(), 4u);
  // Another root's value cannot join this backup.
  Reg().CreateKey(RegRoot::CurrentUser, user)->WriteString("v", "1");
  ExpectRefused([&] { batch.AddValue(RegRoot::CurrentUser, user, RegView::Native, "v"); }, "another root");
  const std::string id = batch.Save();
  ASSERT_FALSE(id.empty());
  for (const RegView view : {RegView::Bits32, RegView::Bits64}) {
    Reg().CreateKey(RegRoot::LocalMachine, machine + "\\A", view)->WriteInteger("Flags", 0x400);
    Reg().DeleteKey(RegRoot::LocalMachine, machine + "\\B", view);
  }

  const auto list = Store().List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Kind, BackupKind::Values);
  EXPECT_EQ(list[0].Page, "Spyware Immunizer");
  EXPECT_EQ(BackupPlace(list[0]), Reg().KeepsTwoViews() ? "HKEY_LOCAL_MACHINE\\Software, 4 values"
                                                        : "HKEY_LOCAL_MACHINE\\" + machine + ", 4 values");
  EXPECT_EQ(P().files.FindFiles(Store().Folder() + "\\*.reg").size(), 1u);
  EXPECT_EQ(ReadRegFile(P().files.ReadBytes(Store().FileOf(id), 1 << 20)).size(), 4u);

  Store().Restore(id);
  for (const RegView view : {RegView::Bits32, RegView::Bits64})
    for (const char* sub : {"\\A", "\\B"}) {
      auto key = Reg().OpenKey(RegRoot::LocalMachine, machine + sub, RegAccess::Read, view);
      ASSERT_TRUE(key) << sub;
      EXPECT_EQ(key->ReadInteger("Flags"), view == RegView::Bits32 ? 32u : 64u) << sub;
    }
  EXPECT_FALSE(Reg().KeyExists(RegRoot::LocalMachine, machine + "\\Missing"));

  // Nothing to save makes no backup.
  EXPECT_EQ(Store().BeginBatch("p", "w").Save(), "");
  EXPECT_EQ(Store().List().size(), 1u);
}

// One action's removal across roots: a whole key with its subkeys, a value
// of the 32-bit view, and a value recorded as not there that the action then
// writes. One file, one index line naming each root's key; its restore puts
// back what went and takes away what was written, all at once.
TEST_P(Backups, ABatchAcrossRootsHoldsKeysAndAbsentValuesAndUndoesThemAtOnce) {
  const std::string machine = "Software\\TwBak Machine";
  PlantTree(kTree);
  Reg().CreateKey(RegRoot::LocalMachine, machine, RegView::Bits32)->WriteString("forced", "id;address");
  Reg().CreateKey(RegRoot::LocalMachine, machine, RegView::Bits64)->WriteString("other", "kept");
  TBackupBatch batch = Store().BeginBatch("Browser Add-ons", "The install of add-on x", true);
  batch.AddKey(RegRoot::CurrentUser, kTree, RegView::Native);
  batch.AddKey(RegRoot::CurrentUser, "Software\\TwBakOther", RegView::Native);  // not there: nothing
  batch.AddValue(RegRoot::LocalMachine, machine, RegView::Bits32, "forced");
  batch.AddValueBeforeWrite(RegRoot::LocalMachine, machine, RegView::Bits64, "1");
  EXPECT_EQ(batch.Size(), 3u);
  const std::string id = batch.Save();
  ASSERT_FALSE(id.empty());
  Reg().DeleteKey(RegRoot::CurrentUser, kTree);
  Reg().OpenKey(RegRoot::LocalMachine, machine, RegAccess::Change, RegView::Bits32)->DeleteValue("forced");
  Reg().CreateKey(RegRoot::LocalMachine, machine, RegView::Bits64)->WriteString("1", "written by the action");

  const auto list = Store().List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Kind, BackupKind::Values);
  EXPECT_EQ(list[0].Count, 3u);
  const std::string machineKey = Reg().KeepsTwoViews() ? "Software" : machine;
  EXPECT_EQ(BackupPlace(list[0]), "HKEY_CURRENT_USER\\" + std::string(kTree) + " and HKEY_LOCAL_MACHINE\\" +
                                      machineKey + ", 3 values");
  EXPECT_EQ(P().files.FindFiles(Store().Folder() + "\\*.reg").size(), 1u);

  Store().Restore(id);
  ExpectTree(kTree);
  auto bits32 = Reg().OpenKey(RegRoot::LocalMachine, machine, RegAccess::Read, RegView::Bits32);
  ASSERT_TRUE(bits32);
  EXPECT_EQ(bits32->ReadString("forced"), "id;address");
  auto bits64 = Reg().OpenKey(RegRoot::LocalMachine, machine, RegAccess::Read, RegView::Bits64);
  ASSERT_TRUE(bits64);
  EXPECT_FALSE(bits64->ValueExists("1"));
  EXPECT_EQ(bits64->ReadString("other"), "kept");

  // Begun for one root, a batch still takes no other.
  TBackupBatch single = Store().BeginBatch("p", "w");
  single.AddKey(RegRoot::CurrentUser, kTree, RegView::Native);
  ExpectRefused([&] { single.AddValueBeforeWrite(RegRoot::LocalMachine, machine, RegView::Native, "1"); },
                "another root");
}

// A file a fix rewrites is saved as it was, one backup per save beside the
// registry's, and restored byte for byte.
TEST_P(Backups, AFileBackupIsListedBesideTheOthersAndRestoresTheFileExactly) {
  const std::string file = Target().ScratchFolder() + "hostperm.1";
  const std::string before = "host\tcookie\t1\tkept.example\r\nno line end";
  P().files.WriteBytes(file, before);
  const std::string first = Store().SaveFile(file, before, "FireFox Protecter", "Apply Settings");
  Reg().CreateKey(RegRoot::CurrentUser, kTree)->WriteString("v", "1");
  const std::string key = SaveTree();
  const std::string second = Store().SaveFile(file, "second", "FireFox Protecter", "Apply Settings");
  EXPECT_NE(first, second);
  P().files.WriteBytes(file, "rewritten");

  const auto list = Store().List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Kind, BackupKind::File);
  EXPECT_EQ(BackupPlace(list[0]), file);
  EXPECT_EQ(list[2].Id, second);
  EXPECT_EQ(Store().FileOf(first), Store().Folder() + "\\" + first + ".bak");
  // Ids stay one backup's whatever the form of their file.
  EXPECT_FALSE(P().files.Attributes(Store().Folder() + "\\" + first + ".reg"));

  Store().Restore(first);
  EXPECT_EQ(P().files.ReadBytes(file, 1 << 20), before);
  Store().Restore(second);
  EXPECT_EQ(P().files.ReadBytes(file, 1 << 20), "second");
  ASSERT_TRUE(P().files.RemoveFile(Store().FileOf(first)));
  ExpectRefused([&] { Store().Restore(first); }, "can not be read");

  // A file is named by its full path, and an index line whose path could
  // lead elsewhere is no backup.
  ExpectRefused([&] { Store().SaveFile("hostperm.1", "x", "p", "w"); }, "no full path");
  ASSERT_TRUE(P().files.AppendToFile(Store().Folder() + "\\Backups.txt",
                                     "20240131-090502-099\t2024-01-31 09:05:02\tp\tw\tfile\tC:\\a\\..\\x\t\t\r\n"));
  EXPECT_EQ(Store().List().size(), 3u);
  // So is a task line that names no task path, or a view.
  for (const char* line : {"20240131-090502-098\t2024-01-31 09:05:02\tp\tw\ttask\tC:\\x\t\t\r\n",
                           "20240131-090502-097\t2024-01-31 09:05:02\tp\tw\ttask\t\\T\t64-bit\t\r\n",
                           "20240131-090502-096\t2024-01-31 09:05:02\tp\tw\ttask\t\\T\\\\U\t\t\r\n"})
    ASSERT_TRUE(P().files.AppendToFile(Store().Folder() + "\\Backups.txt", line));
  EXPECT_EQ(Store().List().size(), 3u);
  // A task's definition restores only through a Task Scheduler.
  const std::string task = Store().SaveTask("\\Vendor\\T", "<Task/>", "Scheduled Tasks", "T");
  EXPECT_EQ(Store().List().back().Kind, BackupKind::Task);
  ExpectRefused([&] { Store().Restore(task); }, "the Task Scheduler is not at hand");
  ExpectRefused([&] { Store().SaveTask("\\Vendor\\T", "", "Scheduled Tasks", "T"); }, "can not be read");
}

TEST_P(Backups, AStandardUserRestoringAMachineKeyIsToldToRunAsAdministrator) {
  Registry* user = Target().StandardUserRegistry();
  if (!user) GTEST_SKIP() << "this target cannot show a standard user";
  const std::string key = "Software\\TwBak Machine";
  Reg().CreateKey(RegRoot::LocalMachine, key)->WriteString("v", "1");
  const std::string id = Store().SaveKey(RegRoot::LocalMachine, key, RegView::Native, "p", "w");
  Reg().DeleteKey(RegRoot::LocalMachine, key);

  // Shares files, profiles and program folder with Store(), so it finds the id saved there. Only
  // the registry differs, which pins the refusal on the user's rights.
  TBackups asUser(*user, P().files, P().profiles, AppPath());
  ExpectRefused([&] { asUser.Restore(id); }, "Run the program as administrator");
  EXPECT_FALSE(Reg().KeyExists(RegRoot::LocalMachine, key));
  Store().Restore(id);  // as administrator
  EXPECT_EQ(Reg().OpenKey(RegRoot::LocalMachine, key, RegAccess::Read)->ReadString("v"), "1");
}

TEST_P(Backups, ADamagedBackupRestoresNothingAndSaysWhy) {
  // Lies outside the saved tree, so a file that names it reaches beyond what was backed up.
  // TearDown deletes this key as well.
  const std::string other = "HKEY_CURRENT_USER\\Software\\TwBakOther";
  const struct {
    // The hex case cuts at the first continued line and keeps the comma, the backslash and the CR
    // but not the LF. The last case keeps just the header line with its line end.
    const char* what;
    std::function<std::string(const std::string&)> damage;  // the file's text -> the new text, "" removes it
    const char* message;
  } cases[] = {
      {"file gone", [](const std::string&) { return ""s; }, "can not be read"},
      {"cut inside a hex line", [](const std::string& t) { return t.substr(0, t.find(",\\\r\n") + 3); },
       "ends inside hex data"},
      {"a line of rubbish", [](const std::string& t) { return t + "rubbish\r\n"; }, "neither a key"},
      {"another header", [](const std::string& t) { return "REGEDIT5" + t.substr(t.find("\r\n")); },
       "not a registry export"},
      {"a key the fix did not touch", [&](const std::string& t) { return t + "[" + other + "]\r\n\"x\"=\"y\"\r\n"; },
       "which the fix did not touch"},
      {"a deletion", [&](const std::string& t) { return t + "[-" + other + "]\r\n"; }, "deletes a key"},
      {"no key at all", [](const std::string& t) { return t.substr(0, t.find("\r\n") + 2); }, "holds no key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantTree(kTree);
    const std::string id = SaveTree();
    Reg().DeleteKey(RegRoot::CurrentUser, kTree);
    const std::string file = Store().FileOf(id);
    // Drops the two-byte order mark before decoding, so the damage functions work on plain UTF-8
    // text; the mark is put back when the damaged file is written.
    const std::string text = Utf16LeToUtf8(P().files.ReadBytes(file, 1 << 20).substr(2)).value();
    const std::string damaged = c.damage(text);
    ASSERT_TRUE(P().files.RemoveFile(file));
    if (!damaged.empty()) {
      ASSERT_EQ(P().files.CreateNewFile(file, "\xFF\xFE" + Utf8ToUtf16Le(damaged).value()), Created);
    }

    ExpectRefused([&] { Store().Restore(id); }, c.message);
    // Several cases append their damage after intact keys. That kTree is still absent shows the
    // file is checked to its end before the first write.
    EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, kTree));
    EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, "Software\\TwBakOther"));
  }
  ExpectRefused([&] { Store().Restore("20990101-000000-001"); }, "There is no backup");
  // An id shaped like a path gets the same answer as a well-formed id that was never given out.
  ExpectRefused([&] { Store().Restore("..\\..\\x"); }, "There is no backup");
}

TEST_P(Backups, ARestoreTheRegistryRefusesNamesWhatWasNotWritten) {
  PlantTree(kTree);
  const std::string id = SaveTree();
  // The parent key stays, so the refusal concerns Sub and what lies below it.
  Reg().DeleteKey(RegRoot::CurrentUser, std::string(kTree) + "\\Sub");
  if (!Target().DenyAccess(RegRoot::CurrentUser, std::string(kTree) + "\\Sub"))
    GTEST_SKIP() << "this target cannot refuse a key";
  ExpectRefused([&] { Store().Restore(id); }, "restored only in part");
  // What could be written was.
  auto key = Reg().OpenKey(RegRoot::CurrentUser, kTree, RegAccess::Read);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString(""), "default \"value\"");
}

// The window program and the console program save into one index: a save
// waits for the other program's, and is refused, saving nothing, when that
// takes too long.
TEST(BackupsOfTwoPrograms, ASaveWaitsForTheOtherProgramsHoldOnTheIndex) {
  MemoryPlatform p;
  // Built on the same lock table as p.profiles; with separate locks the two would not see each
  // other's hold.
  MemoryProfileFile otherProgram(p.files, p.profiles.Locks());
  p.registry.CreateKey(RegRoot::CurrentUser, "Software\\Spy")->WriteString("v", "1");
  TBackups backups(p.registry, p.files, p.profiles, "C:\\Tidewall\\");
  // Kept short because the refused save below waits this long before it gives up.
  backups.LockWait = std::chrono::milliseconds(50);
  ASSERT_FALSE(backups.SaveKey(RegRoot::CurrentUser, "Software\\Spy", RegView::Native, "p", "first").empty());

  // taken reports that the other thread has the lock, and done tells it to let go. Together they
  // fix the order of events without sleeping.
  std::promise<void> taken, done;
  std::thread other([&] {
    // The path must name the index the store uses, below the program folder given above. The lock
    // is held until this variable goes out of scope at the end of the thread.
    const auto held = otherProgram.Lock("C:\\Tidewall\\Bak\\Backups.txt", std::chrono::milliseconds(1000));
    taken.set_value();
    done.get_future().wait();
  });
  taken.get_future().wait();
  try {
    backups.SaveKey(RegRoot::CurrentUser, "Software\\Spy", RegView::Native, "p", "second");
    ADD_FAILURE() << "saved while the other program held the index";
  } catch (const BackupError& e) {
    EXPECT_NE(std::string(e.what()).find("another program is saving a backup"), std::string::npos) << e.what();
  }
  // Must come before join, since the thread waits for it while holding the lock. The refusal is
  // caught above so that control reaches this point; destroying a thread that was not joined would
  // end the process.
  done.set_value();
  other.join();
  EXPECT_EQ(p.files.FindFiles("C:\\Tidewall\\Bak\\*.reg").size(), 1u);
  ASSERT_FALSE(backups.SaveKey(RegRoot::CurrentUser, "Software\\Spy", RegView::Native, "p", "third").empty());
  // The first and third saves; the refused one left no entry.
  EXPECT_EQ(backups.List().size(), 2u);
}

// A lock that cannot be made (a backup folder the user may not write) is
// told as that, not as another program's save.
TEST(BackupsOfTwoPrograms, AnIndexLockThatCannotBeMadeIsToldAsSuch) {
  MemoryPlatform p(MemoryPlatform::User::Standard);
  ASSERT_TRUE(p.files.Administrator().CreateFolder("C:\\Program Files\\Tidewall\\Bak"));
  p.registry.CreateKey(RegRoot::CurrentUser, "Software\\Spy")->WriteString("v", "1");
  TBackups backups(p.registry, p.files, p.profiles, "C:\\Program Files\\Tidewall\\");
  try {
    backups.SaveKey(RegRoot::CurrentUser, "Software\\Spy", RegView::Native, "p", "w");
    ADD_FAILURE() << "saved where the user may not write";
  } catch (const BackupError& e) {
    EXPECT_NE(std::string(e.what()).find("the lock file C:\\Program Files\\Tidewall\\Bak\\Backups.txt.lock could not be made"),
              std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, Backups, ::testing::ValuesIn(ContractTargets()), TargetName);

// A registry that lists a value and then will not hand it over, as the
// system does for a name it gives out in a form that reaches no value (a
// lone UTF-16 surrogate, which UTF-8 text cannot hold).
// With `outOfMemory`, reading it runs out of memory instead.
class UnreadableValueRegistry final : public Registry {
 public:
  UnreadableValueRegistry(Registry& inner, std::string hidden, bool outOfMemory = false)
      : inner_(inner), hidden_(std::move(hidden)), outOfMemory_(outOfMemory) {}
  OpenedKey OpenKey(RegRoot root, std::string_view path, RegAccess access, RegView view) override {
    return Wrap(inner_.OpenKey(root, path, access, view));
  }
  OpenedKey CreateKey(RegRoot root, std::string_view path, RegView view) override {
    return Wrap(inner_.CreateKey(root, path, view));
  }
  bool KeyExists(RegRoot root, std::string_view path, RegView view) override {
    return inner_.KeyExists(root, path, view);
  }
  RegStatus DeleteKey(RegRoot root, std::string_view path, RegView view) override {
    return inner_.DeleteKey(root, path, view);
  }
  bool KeepsTwoViews() override { return inner_.KeepsTwoViews(); }

 private:
  class Key final : public RegistryKey {
   public:
    Key(std::unique_ptr<RegistryKey> inner, const std::string& hidden, bool outOfMemory)
        : inner_(std::move(inner)), hidden_(hidden), outOfMemory_(outOfMemory) {}
    std::vector<std::string> SubkeyNames() override { return inner_->SubkeyNames(); }
    std::vector<std::string> ValueNames() override { return inner_->ValueNames(); }
    std::optional<RegValue> ReadValue(std::string_view name) override {
      if (name == hidden_ && outOfMemory_) throw std::bad_alloc();
      if (name == hidden_) return std::nullopt;
      return inner_->ReadValue(name);
    }
    void WriteValue(std::string_view name, const RegValue& value) override { inner_->WriteValue(name, value); }
    RegStatus DeleteValue(std::string_view name) override { return inner_->DeleteValue(name); }

   private:
    std::unique_ptr<RegistryKey> inner_;
    const std::string& hidden_;
    bool outOfMemory_;
  };
  OpenedKey Wrap(OpenedKey opened) {
    if (!opened) return opened;
    return OpenedKey(std::make_unique<Key>(std::move(opened.key), hidden_, outOfMemory_));
  }
  Registry& inner_;
  std::string hidden_;
  bool outOfMemory_;
};

// Deleting the key would take that value with it, and its backup would lack
// it: the backup is refused, and so the fix.
TEST(BackupsOfWhatCanNotBeRead, AValueListedButNotReadRefusesTheBackupAndTheFix) {
  MemoryPlatform p(MemoryRegistry::User::Administrator);
  p.registry.CreateKey(RegRoot::CurrentUser, "Software\\Spy")->WriteString("odd", "x");
  UnreadableValueRegistry registry(p.registry, "odd");
  TBackups backups(registry, p.files, p.profiles, "C:\\Tidewall\\");
  try {
    DeleteRegKey(registry, backups, {RegRoot::CurrentUser, "Software\\Spy"}, "p", "w");
    ADD_FAILURE() << "no backup error";
  } catch (const BackupError& e) {
    EXPECT_EQ(std::string(e.what()), "Can not back up HKEY_CURRENT_USER\\Software\\Spy: the value \"odd\" of "
                                     "HKEY_CURRENT_USER\\Software\\Spy can not be read.");
  }
  EXPECT_TRUE(p.registry.OpenKey(RegRoot::CurrentUser, "Software\\Spy", RegAccess::Read)->ValueExists("odd"));
  EXPECT_TRUE(backups.List().empty());
}

// Running out of memory while saving is a backup that cannot be made: the
// fix is refused and told, and the program goes on.
TEST(BackupsOfWhatCanNotBeRead, RunningOutOfMemoryRefusesTheBackupAndTheFix) {
  MemoryPlatform p(MemoryRegistry::User::Administrator);
  p.registry.CreateKey(RegRoot::CurrentUser, "Software\\Spy")->WriteString("big", "x");
  UnreadableValueRegistry registry(p.registry, "big", /*outOfMemory=*/true);
  TBackups backups(registry, p.files, p.profiles, "C:\\Tidewall\\");
  const std::string spy = "HKEY_CURRENT_USER\\Software\\Spy";
  const std::pair<std::function<void()>, std::string> fixes[] = {
      {[&] { DeleteRegKey(registry, backups, {RegRoot::CurrentUser, "Software\\Spy"}, "p", "w"); },
       "Can not back up " + spy + ": there is not enough memory to save it."},
      {[&] { backups.SaveValue(RegRoot::CurrentUser, "Software\\Spy", RegView::Native, "big", "p", "w"); },
       "Can not back up the value \"big\" of " + spy + ": there is not enough memory to save it."},
  };
  for (const auto& [fix, message] : fixes) {
    try {
      fix();
      ADD_FAILURE() << "no backup error";
    } catch (const BackupError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  EXPECT_EQ(p.registry.OpenKey(RegRoot::CurrentUser, "Software\\Spy", RegAccess::Read)->ReadString("big"), "x");
  EXPECT_TRUE(backups.List().empty());
}

}  // namespace
}  // namespace tw::testing
