// The registry contract: what the features rely on, held by the fake and the
// real registry alike.
#include <algorithm>

#include "common/Text.h"
#include "tests/platform/PlatformTarget.h"

namespace tw::testing {
namespace {

using namespace std::string_literals;

constexpr const char* kBase = "Software\\TidewallContract";
constexpr const char* kClass = "{7E57C0DE-0000-4000-8000-00000000C0DE}";

class RegistryContract : public ContractTest {
 protected:
  void TearDown() override {
    for (const RegView view : {RegView::Bits64, RegView::Bits32}) {
      for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
        Reg().DeleteKey(root, kBase, view);
        Reg().DeleteKey(root, "Software\\Classes\\TidewallContract", view);
      }
      for (const char* place : {"CLSID\\", "TypeLib\\"})
        Reg().DeleteKey(RegRoot::LocalMachine, std::string("Software\\Classes\\") + place + kClass, view);
    }
    ContractTest::TearDown();
  }
  Registry& Reg() { return P().registry; }
  OpenedKey Make(const std::string& sub, RegRoot root = RegRoot::CurrentUser) {
    auto key = Reg().CreateKey(root, std::string(kBase) + "\\" + sub);
    EXPECT_TRUE(key) << sub;
    return key;
  }
};

TEST_P(RegistryContract, OpensOnlyWhatExistsUnlessAskedToCreate) {
  const std::string path = std::string("\\") + kBase + "\\A\\B\\";
  EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, path));
  for (const RegAccess access : {RegAccess::Read, RegAccess::Change})
    EXPECT_EQ(Reg().OpenKey(RegRoot::CurrentUser, path, access).status, RegStatus::Missing);
  ASSERT_TRUE(Reg().CreateKey(RegRoot::CurrentUser, path));  // makes both levels
  EXPECT_TRUE(Reg().KeyExists(RegRoot::CurrentUser, std::string(kBase) + "\\a\\b"));  // any case, no separators
  EXPECT_TRUE(Reg().OpenKey(RegRoot::CurrentUser, std::string(kBase) + "\\A", RegAccess::Read));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::Users, ".DEFAULT"));
  EXPECT_FALSE(Reg().KeyExists(RegRoot::LocalMachine, std::string(kBase) + "\\A"));  // roots are apart
}

TEST_P(RegistryContract, TypedValuesRoundTrip) {
  auto key = Make("Values");
  key->WriteString("Text", "C:\\Program Files\\App\\app.exe /min");
  key->WriteString("Expand", "%SystemRoot%\\x.exe", RegType::ExpandString);
  key->WriteInteger("Number", 0xFFFFFFFEu);
  key->WriteValue("Blob", {RegType::Binary, std::string("\x01\x00\xFF", 3)});
  key->WriteString("", "default value");
  const std::string longText(5000, 'x');  // longer than any fixed buffer the program once had
  key->WriteString("Long", longText);

  auto reopened = Reg().OpenKey(RegRoot::CurrentUser, std::string(kBase) + "\\Values", RegAccess::Read);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->ReadString("TEXT"), "C:\\Program Files\\App\\app.exe /min");  // names ignore case
  EXPECT_EQ(reopened->ReadString("Expand"), "%SystemRoot%\\x.exe");  // read unexpanded
  EXPECT_EQ(reopened->ValueType("Expand"), RegType::ExpandString);
  EXPECT_EQ(reopened->ReadInteger("Number"), 0xFFFFFFFEu);
  EXPECT_EQ(reopened->ValueType("Number"), RegType::DWord);
  EXPECT_EQ(reopened->ReadRaw("Blob"), std::string("\x01\x00\xFF", 3));
  EXPECT_EQ(reopened->ReadRaw("Text").back(), '\0');  // strings are stored with their NUL
  EXPECT_EQ(reopened->ReadString(""), "default value");
  EXPECT_EQ(reopened->ReadString("Long"), longText);
  EXPECT_FALSE(reopened->ValueType("Missing").has_value());
}

TEST_P(RegistryContract, ReadsOfTheWrongTypeOrMissingValuesFailClearly) {
  auto key = Make("Types");
  key->WriteInteger("Number", 1);
  key->WriteString("Text", "1");
  EXPECT_THROW(key->ReadString("Number"), RegistryError);
  EXPECT_THROW(key->ReadInteger("Text"), RegistryError);
  EXPECT_THROW(key->ReadInteger("Missing"), RegistryError);
  EXPECT_THROW(key->ReadRaw("Missing"), RegistryError);
  EXPECT_EQ(key->ReadString("Missing"), "");  // a missing string reads as empty
  // Text with a NUL inside would read back cut.
  EXPECT_THROW(key->WriteString("Text", std::string("a\0b", 3)), RegistryError);
  EXPECT_EQ(key->ReadString("Text"), "1");
}

// A value over the cap is never read whole: its type and size come back
// alone, the typed reads say it is too large, and the empty stand-in is
// never written anywhere. One of exactly the cap is read as usual.
TEST_P(RegistryContract, AValueOverTheCapIsToldByItsSizeNeverReadWhole) {
  const std::string withNul("big\0hidden", 10);
  auto key = Make("Huge");
  const RegValue atCap{RegType::Binary, std::string(kMaxRegValueBytes, '\x5a')};
  const RegValue overCap{RegType::String, std::string(kMaxRegValueBytes + 2, 'x')};
  for (const std::string& name : {std::string("big"), withNul}) {
    SCOPED_TRACE(ShownName(name));
    key->WriteValue(name, overCap);
    key->WriteValue(name + " at cap", atCap);
    const auto value = key->ReadValue(name);
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->TooLarge());
    EXPECT_EQ(value->type, RegType::String);
    EXPECT_GT(value->tooLargeBytes, kMaxRegValueBytes);
    EXPECT_TRUE(value->data.empty());
    EXPECT_TRUE(key->ValueExists(name));
    EXPECT_THROW(key->ReadString(name), RegistryError);
    EXPECT_THROW(key->ReadRaw(name), RegistryError);
    EXPECT_THROW(key->WriteValue(name + " copy", *value), RegistryError);
    EXPECT_FALSE(key->ValueExists(name + " copy"));
    const auto whole = key->ReadValue(name + " at cap");
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->TooLarge());
    EXPECT_EQ(whole->data.size(), kMaxRegValueBytes);
    EXPECT_EQ(key->DeleteValue(name), RegStatus::Ok);
  }
}

TEST_P(RegistryContract, EnumeratesSubkeysSortedAndValuesInWriteOrder) {
  auto key = Make("Enum");
  for (const char* name : {"zeta", "Alpha", "beta"}) Make(std::string("Enum\\") + name);
  EXPECT_EQ(key->SubkeyNames(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
  for (const char* name : {"zulu", "Alpha", "mike"}) key->WriteString(name, "x");
  key->WriteString("zulu", "rewritten");  // keeps its place
  if (Target().UnderWine())
    GTEST_SKIP() << "Windows enumerates values in the order they were written; Wine returns them sorted "
                    "case-insensitively (RegEnumValue)";
  EXPECT_EQ(key->ValueNames(), (std::vector<std::string>{"zulu", "Alpha", "mike"}));
}

// The registry counts the length of its names: a NUL or a line break belongs
// to the name, and a name that holds one is another name than the one cut
// there. Spyware hides behind such names; each must be reached whole.
TEST_P(RegistryContract, NamesHoldingANulOrALineBreakAreReachedWhole) {
  const std::string withNul("Run\0Hidden", 10), lineBreak = "Run\r\nHidden", nulOnly("\0", 1);
  auto key = Make("Names");
  key->WriteString("Run", "plain");
  for (const std::string& name : {withNul, lineBreak, nulOnly}) key->WriteString(name, "hidden " + ShownName(name));
  key->WriteValue(withNul + "Raw", {RegType::MultiString, "a\0b \xC3\xA9\0\0"s});
  for (const std::string& name : {withNul, lineBreak, nulOnly})
    EXPECT_EQ(key->ReadString(name), "hidden " + ShownName(name)) << ShownName(name);
  EXPECT_EQ(key->ReadValue(withNul + "Raw")->data, "a\0b \xC3\xA9\0\0"s);  // text types keep their bytes
  EXPECT_EQ(key->ReadString("Run"), "plain");
  auto names = key->ValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{nulOnly, "Run", withNul, withNul + "Raw", lineBreak}));
  EXPECT_EQ(key->DeleteValue(withNul), RegStatus::Ok);
  EXPECT_FALSE(key->ValueExists(withNul));
  EXPECT_EQ(key->DeleteValue(withNul), RegStatus::Missing);
  EXPECT_EQ(key->ReadString("Run"), "plain");

  // Keys: below another key, a level deeper, and right below a root.
  const std::string base = std::string(kBase) + "\\Names\\";
  const std::string deep = base + withNul + "\\Sub\\" + lineBreak;
  ASSERT_TRUE(Reg().CreateKey(RegRoot::CurrentUser, deep)) << ShownName(deep);
  Reg().CreateKey(RegRoot::CurrentUser, base + "Run")->WriteInteger("kept", 1);
  Reg().OpenKey(RegRoot::CurrentUser, deep, RegAccess::Change)->WriteInteger("v", 7);
  EXPECT_EQ(Reg().OpenKey(RegRoot::CurrentUser, deep, RegAccess::Read)->ReadInteger("v"), 7u);
  EXPECT_EQ(Reg().OpenKey(RegRoot::CurrentUser, base + withNul, RegAccess::Read)->SubkeyNames(),
            std::vector<std::string>{"Sub"});
  EXPECT_EQ(key->SubkeyNames(), (std::vector<std::string>{"Run", withNul}));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::CurrentUser, deep));
  EXPECT_EQ(Reg().DeleteKey(RegRoot::CurrentUser, base + withNul), RegStatus::Ok);
  EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, base + withNul));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::CurrentUser, base + "Run"));
  const std::string top = "TidewallContract" + withNul;
  ASSERT_TRUE(Reg().CreateKey(RegRoot::CurrentUser, top + "\\x"));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::CurrentUser, top));
  EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, "TidewallContractRun"));
  EXPECT_EQ(Reg().DeleteKey(RegRoot::CurrentUser, top), RegStatus::Ok);
  EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, top));
}

TEST_P(RegistryContract, DeletesValuesAndWholeTrees) {
  auto key = Make("Tree");
  key->WriteString("Keep", "1");
  key->WriteString("Drop", "1");
  EXPECT_EQ(key->DeleteValue("drop"), RegStatus::Ok);
  EXPECT_EQ(key->DeleteValue("drop"), RegStatus::Missing);
  EXPECT_EQ(key->ValueNames(), std::vector<std::string>{"Keep"});

  Make("Tree\\Deep\\Deeper\\Deepest")->WriteInteger("v", 1);
  Make("Tree\\Deep\\Side")->WriteInteger("v", 1);
  Make("Sibling");
  EXPECT_EQ(Reg().DeleteKey(RegRoot::CurrentUser, std::string(kBase) + "\\Tree"), RegStatus::Ok);
  EXPECT_FALSE(Reg().KeyExists(RegRoot::CurrentUser, std::string(kBase) + "\\Tree"));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::CurrentUser, std::string(kBase) + "\\Sibling"));
  EXPECT_EQ(Reg().DeleteKey(RegRoot::CurrentUser, std::string(kBase) + "\\Tree"), RegStatus::Missing);  // already gone
  EXPECT_EQ(Reg().DeleteKey(RegRoot::CurrentUser, ""), RegStatus::Failed);  // never a root
  // The handle to the deleted key no longer takes values.
  EXPECT_THROW(key->WriteString("Late", "1"), RegistryError);
}

TEST_P(RegistryContract, ClassesRootShowsTheMachineClasses) {
  Make("Sub", RegRoot::LocalMachine);  // a machine key under the base, not a class
  ASSERT_TRUE(Reg().CreateKey(RegRoot::LocalMachine, "Software\\Classes\\TidewallContract\\Machine"));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::ClassesRoot, "TidewallContract\\Machine"));
  auto viaClasses = Reg().CreateKey(RegRoot::ClassesRoot, "TidewallContract\\Created");
  ASSERT_TRUE(viaClasses);
  EXPECT_TRUE(Reg().KeyExists(RegRoot::LocalMachine, "Software\\Classes\\TidewallContract\\Created"));
}

TEST_P(RegistryContract, ClassesRootMergesTheUsersClasses) {
  ASSERT_TRUE(Reg().CreateKey(RegRoot::CurrentUser, "Software\\Classes\\TidewallContract\\User"));
  ASSERT_TRUE(Reg().CreateKey(RegRoot::LocalMachine, "Software\\Classes\\TidewallContract\\Machine"));
  if (Target().UnderWine())
    GTEST_SKIP() << "Windows shows HKEY_CURRENT_USER\\Software\\Classes merged into HKEY_CLASSES_ROOT; "
                    "Wine's HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\\Software\\Classes alone";
  EXPECT_TRUE(Reg().KeyExists(RegRoot::ClassesRoot, "TidewallContract\\User"));
  auto merged = Reg().OpenKey(RegRoot::ClassesRoot, "TidewallContract", RegAccess::Read);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->SubkeyNames(), (std::vector<std::string>{"Machine", "User"}));
}

TEST_P(RegistryContract, AKeyClosedToTheUserIsRefusedNotMissing) {
  const std::string path = std::string(kBase) + "\\Closed";
  if (!Target().DenyAccess(RegRoot::LocalMachine, path))
    GTEST_SKIP() << "the test prefix grants this user every right, so no key can be closed to it";
  EXPECT_TRUE(Reg().KeyExists(RegRoot::LocalMachine, path));
  EXPECT_EQ(Reg().OpenKey(RegRoot::LocalMachine, path, RegAccess::Read).status, RegStatus::Refused);
  EXPECT_EQ(Reg().CreateKey(RegRoot::LocalMachine, path).status, RegStatus::Refused);
  EXPECT_EQ(Reg().DeleteKey(RegRoot::LocalMachine, path), RegStatus::Refused);
  EXPECT_TRUE(Reg().KeyExists(RegRoot::LocalMachine, path));
}

// Wine enforces a handle's rights even as root, so this holds on both targets.
TEST_P(RegistryContract, AKeyOpenedForReadingRefusesEveryChange) {
  Make("ReadOnly")->WriteString("Kept", "1");
  const std::string path = std::string(kBase) + "\\ReadOnly";
  auto reader = Reg().OpenKey(RegRoot::CurrentUser, path, RegAccess::Read);
  ASSERT_TRUE(reader);
  try {
    reader->WriteString("New", "1");
    ADD_FAILURE() << "the write was taken";
  } catch (const RegistryError& error) {
    EXPECT_EQ(error.Status(), RegStatus::Refused);
    EXPECT_EQ(error.what(), RegistryChangeFailure("HKEY_CURRENT_USER\\" + path, RegStatus::Refused));
  }
  EXPECT_EQ(reader->DeleteValue("Kept"), RegStatus::Refused);
  EXPECT_EQ(reader->ValueNames(), std::vector<std::string>{"Kept"});

  auto writer = Reg().OpenKey(RegRoot::CurrentUser, path, RegAccess::Change);
  ASSERT_TRUE(writer);
  writer->WriteString("New", "1");
  EXPECT_EQ(writer->DeleteValue("Kept"), RegStatus::Ok);
  EXPECT_EQ(reader->ValueNames(), std::vector<std::string>{"New"});  // the reader sees the change
}

// What Windows gives a program started normally (not as administrator). Wine
// runs as root and grants every right, so these refusals are checked on the
// fake only (and on the real registry when the tests run on Windows without
// administrator rights).
TEST_P(RegistryContract, AStandardUserReadsMachineWideKeysButMayNotChangeThem) {
  Registry* user = Target().StandardUserRegistry();
  if (!user)
    GTEST_SKIP() << "Wine runs as root and grants every right; the fake (and Windows run without administrator "
                    "rights) show the refusals";
  constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  const std::string machinePath = std::string(kBase) + "\\Machine";
  // Planted as an installer would; a test run without administrator rights cannot.
  const bool planted = Reg().CreateKey(RegRoot::LocalMachine, machinePath).status == RegStatus::Ok;
  if (planted) Reg().CreateKey(RegRoot::LocalMachine, machinePath)->WriteString("Name", "value");

  // Machine-wide keys read as they are...
  if (planted) {
    auto machine = user->OpenKey(RegRoot::LocalMachine, machinePath, RegAccess::Read);
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->ReadString("Name"), "value");
  }
  EXPECT_TRUE(user->OpenKey(RegRoot::LocalMachine, kSessionManager, RegAccess::Read));
  EXPECT_TRUE(user->OpenKey(RegRoot::Users, ".DEFAULT", RegAccess::Read));
  // ...a key that is not there is missing, not refused...
  EXPECT_EQ(user->OpenKey(RegRoot::LocalMachine, std::string(kBase) + "\\None", RegAccess::Read).status,
            RegStatus::Missing);
  // ...and no change of theirs is taken.
  EXPECT_EQ(user->OpenKey(RegRoot::LocalMachine, kSessionManager, RegAccess::Change).status, RegStatus::Refused);
  EXPECT_EQ(user->CreateKey(RegRoot::LocalMachine, std::string(kBase) + "\\New").status, RegStatus::Refused);
  EXPECT_EQ(user->CreateKey(RegRoot::Users, ".DEFAULT\\Software\\TidewallContract").status, RegStatus::Refused);
  // A new class goes to the machine's classes.
  EXPECT_EQ(user->CreateKey(RegRoot::ClassesRoot, "TidewallContract").status, RegStatus::Refused);
  if (planted) {
    EXPECT_EQ(user->DeleteKey(RegRoot::LocalMachine, machinePath), RegStatus::Refused);
    EXPECT_TRUE(user->KeyExists(RegRoot::LocalMachine, machinePath));
  }
  EXPECT_FALSE(user->KeyExists(RegRoot::LocalMachine, std::string(kBase) + "\\New"));

  // The user's own keys change as ever.
  auto own = user->CreateKey(RegRoot::CurrentUser, std::string(kBase) + "\\Own");
  ASSERT_TRUE(own);
  own->WriteString("Name", "value");
  EXPECT_EQ(user->DeleteKey(RegRoot::CurrentUser, std::string(kBase) + "\\Own"), RegStatus::Ok);
}

// 64-bit Windows (7 and later) keeps HKEY_LOCAL_MACHINE\Software and the COM
// class keys apart for 32-bit programs; the rest both views share.
TEST_P(RegistryContract, The32BitViewKeepsMachineSoftwareAndComClassesApart) {
  const std::string path = std::string(kBase) + "\\Wow";
  ASSERT_TRUE(Reg().CreateKey(RegRoot::LocalMachine, path, RegView::Bits32));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::LocalMachine, path, RegView::Bits32));
  EXPECT_FALSE(Reg().KeyExists(RegRoot::LocalMachine, path, RegView::Bits64));
  EXPECT_EQ(Reg().KeyExists(RegRoot::LocalMachine, path), kBuildView == RegView::Bits32);
  // Where the 64-bit view shows the 32-bit programs' software.
  EXPECT_TRUE(Reg().KeyExists(RegRoot::LocalMachine, "Software\\WOW6432Node\\TidewallContract\\Wow", RegView::Bits64));

  const std::string clsid = std::string("Software\\Classes\\CLSID\\") + kClass;
  ASSERT_TRUE(Reg().CreateKey(RegRoot::LocalMachine, clsid, RegView::Bits32));
  EXPECT_FALSE(Reg().KeyExists(RegRoot::LocalMachine, clsid, RegView::Bits64));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::ClassesRoot, std::string("CLSID\\") + kClass, RegView::Bits32));
  EXPECT_FALSE(Reg().KeyExists(RegRoot::ClassesRoot, std::string("CLSID\\") + kClass, RegView::Bits64));
  const std::string typeLib = std::string("Software\\Classes\\TypeLib\\") + kClass;
  ASSERT_TRUE(Reg().CreateKey(RegRoot::LocalMachine, typeLib, RegView::Bits32));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::LocalMachine, typeLib, RegView::Bits64));
  ASSERT_TRUE(Reg().CreateKey(RegRoot::CurrentUser, path, RegView::Bits32));
  EXPECT_TRUE(Reg().KeyExists(RegRoot::CurrentUser, path, RegView::Bits64));

  // Values and deletions stay in their view.
  Reg().CreateKey(RegRoot::LocalMachine, path, RegView::Bits32)->WriteString("Bits", "32");
  Reg().CreateKey(RegRoot::LocalMachine, path, RegView::Bits64)->WriteString("Bits", "64");
  EXPECT_EQ(Reg().OpenKey(RegRoot::LocalMachine, path, RegAccess::Read, RegView::Bits32)->ReadString("Bits"), "32");
  EXPECT_EQ(Reg().DeleteKey(RegRoot::LocalMachine, path, RegView::Bits32), RegStatus::Ok);
  EXPECT_FALSE(Reg().KeyExists(RegRoot::LocalMachine, path, RegView::Bits32));
  EXPECT_EQ(Reg().OpenKey(RegRoot::LocalMachine, path, RegAccess::Read, RegView::Bits64)->ReadString("Bits"), "64");
}

// The rule the readers follow (ViewsKeptApart, Bits32LayoutPath) is the
// system's for the places the program reads in both views: a key made in
// the 32-bit view shows in the 64-bit one at its layout path, and at its
// own path only where both views share it.
TEST_P(RegistryContract, TheViewRuleIsTheSystemsForThePlacesReadInBothViews) {
  EXPECT_TRUE(Reg().KeepsTwoViews());
  const std::string clsid = std::string("CLSID\\") + kClass + "\\Rule";
  const struct {
    RegRoot root;
    std::string path;
    bool apart;
  } cases[] = {
      {RegRoot::LocalMachine, std::string(kBase) + "\\Rule", true},
      {RegRoot::LocalMachine, "Software\\Classes\\" + clsid, true},
      {RegRoot::ClassesRoot, clsid, true},
      {RegRoot::CurrentUser, std::string(kBase) + "\\Rule", false},
      {RegRoot::Users, std::string(".DEFAULT\\") + kBase + "\\Rule", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FullKeyName(c.root, c.path));
    EXPECT_EQ(ViewsKeptApart(c.root, c.path), c.apart);
    ASSERT_TRUE(Reg().CreateKey(c.root, c.path, RegView::Bits32));
    EXPECT_EQ(Reg().KeyExists(c.root, c.path, RegView::Bits64), !c.apart);
    EXPECT_TRUE(Reg().KeyExists(c.root, Bits32LayoutPath(c.root, c.path), RegView::Bits64));
    EXPECT_EQ(ReadViews(Reg(), c.root, c.path).size(), c.apart ? 2u : 1u);
    EXPECT_EQ(Reg().DeleteKey(c.root, c.path, RegView::Bits32), RegStatus::Ok);
  }
  Reg().DeleteKey(RegRoot::Users, std::string(".DEFAULT\\") + kBase);
  Reg().DeleteKey(RegRoot::LocalMachine, std::string("Software\\Classes\\CLSID\\") + kClass, RegView::Bits32);
}

INSTANTIATE_TEST_SUITE_P(Targets, RegistryContract, ::testing::ValuesIn(ContractTargets()), TargetName);

}  // namespace
}  // namespace tw::testing
