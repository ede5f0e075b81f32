// Registry export files: the exact text the writer makes, every value coming
// back with its type and bytes, the older and hand-made forms the reader
// takes, and a clear refusal of every damaged file.
#include <gtest/gtest.h>

#include "common/Text.h"
#include "common/Utf16.h"
#include "routines/RegFile.h"

namespace tw {

bool operator==(const TRegFileValue& a, const TRegFileValue& b) {
  return a.name == b.name && a.value.type == b.value.type && a.value.data == b.value.data && a.deleted == b.deleted;
}
bool operator==(const TRegFileKey& a, const TRegFileKey& b) {
  return a.root == b.root && a.path == b.path && a.values == b.values;
}
void PrintTo(const TRegFileValue& v, std::ostream* out) {
  *out << "\"" << v.name << "\" type " << static_cast<uint32_t>(v.value.type) << " (" << v.value.data.size()
       << " bytes)";
}

namespace {

using namespace std::string_literals;

std::string Utf16File(const std::string& utf8) { return "\xFF\xFE" + Utf8ToUtf16Le(utf8).value(); }
std::string TextOf(const std::string& file) {
  EXPECT_EQ(file.substr(0, 2), "\xFF\xFE");
  return Utf16LeToUtf8(file.substr(2)).value();
}

RegValue Sz(const std::string& text) { return {RegType::String, text + '\0'}; }

TEST(RegFile, WritesWhatTheRegistryEditorWrites) {
  const std::vector<TRegFileKey> keys = {
      {RegRoot::CurrentUser,
       "Software\\Tw",
       {{"", Sz("C:\\Program Files\\\"x\"")},
        {"n\"a\\m=e", Sz("caf\xC3\xA9")},
        {"ex", {RegType::ExpandString, "%A%\0"s}},
        {"multi", {RegType::MultiString, "a\0b\0\0"s}},
        {"dw", {RegType::DWord, "\xcd\xab\x00\x00"s}},
        {"qw", {RegType::QWord, "\x01\x02\x03\x04\x05\x06\x07\x08"s}},
        {"bin", {RegType::Binary, std::string(30, '\xab')}},
        {"none", {RegType::None, ""}},
        {"made", {}, true}}},
      {RegRoot::LocalMachine, "\\Software\\Tw\\Sub\\", {{"", {}, true}}},
  };
  EXPECT_EQ(TextOf(WriteRegFile(keys)),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Tw]\r\n"
            "@=\"C:\\\\Program Files\\\\\\\"x\\\"\"\r\n"
            "\"n\\\"a\\\\m=e\"=\"caf\xC3\xA9\"\r\n"
            "\"ex\"=hex(2):25,00,41,00,25,00,00,00\r\n"
            "\"multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
            "\"dw\"=dword:0000abcd\r\n"
            "\"qw\"=hex(b):01,02,03,04,05,06,07,08\r\n"
            // 25 bytes fill a 79-character line; the rest goes on after two blanks.
            "\"bin\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,\\\r\n"
            "  ab,ab,ab,ab,ab,ab,ab\r\n"
            "\"none\"=hex(0):\r\n"
            "\"made\"=-\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Tw\\Sub]\r\n"
            "@=-\r\n"
            "\r\n");
}

TEST(RegFile, CutsLongHexLinesAsTheRegistryEditorDoes) {
  const auto lines = [](const std::string& name, size_t bytes) {
    const RegValue value{RegType::Binary, std::string(bytes, '\1')};
    const std::string text = TextOf(WriteRegFile({{RegRoot::CurrentUser, "K", {{name, value}}}}));
    std::vector<size_t> widths;
    size_t end = 0;
    for (size_t start = text.find("\r\n[") + 2; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      widths.push_back(end - start);
    return std::vector<size_t>(widths.begin() + 1, widths.end() - 1);  // the value's lines
  };
  // "x"=hex: then 23 bytes; full lines of 25 bytes after two blanks.
  EXPECT_EQ(lines("x", 100), (std::vector<size_t>{78, 78, 78, 78, 7}));
  // A name that leaves room for exactly 15 bytes: 34 + 45 characters.
  EXPECT_EQ(lines(std::string(27, 'n'), 30), (std::vector<size_t>{80, 46}));
  // A name wider than a line still takes one byte before the cut.
  EXPECT_EQ(lines(std::string(80, 'n'), 3), (std::vector<size_t>{91, 7}));
}

TEST(RegFile, EveryValueComesBackWithItsTypeAndBytes) {
  const std::vector<TRegFileValue> values = {
      {"", Sz("default")},
      {"plain", Sz("text with \\ and \" and = and ; and [x]")},
      {"\"=\\", Sz("name of quote, equals, backslash")},
      {"non-ASCII \xD0\x96 \xE6\x97\xA5 \xF0\x9F\x98\x80", Sz("\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80")},
      {"empty text", Sz("")},
      {"no NUL", {RegType::String, "abc"}},
      {"zero bytes", {RegType::String, ""}},
      {"inner NUL", {RegType::String, "a\0b\0"s}},
      {"line breaks", Sz("one\r\ntwo\nthree")},
      {"trailing backslash", Sz("C:\\")},
      {"expand", {RegType::ExpandString, "%SystemRoot%\\x \xC3\xA9\0"s}},
      {"multi", {RegType::MultiString, "one\0two \xE6\x97\xA5\0\0"s}},
      {"empty multi", {RegType::MultiString, "\0"s}},
      {"dword", {RegType::DWord, "\xff\xfe\x00\x01"s}},
      {"short dword", {RegType::DWord, "\x01\x02"s}},
      {"qword", {RegType::QWord, "\x00\x01\x02\x03\x04\x05\x06\xff"s}},
      {"binary", {RegType::Binary, std::string(300, '\x5a')}},
      {"empty binary", {RegType::Binary, ""}},
      {"none", {RegType::None, "\x01\x02"s}},
      {"big-endian dword", {static_cast<RegType>(5), "\x00\x00\x00\x01"s}},
      {"odd type", {static_cast<RegType>(0x1234abcd), "\x7f"s}},
      {"tab\tin name", Sz("x")},
      {"made by the fix", {}, true},
  };
  const std::vector<TRegFileKey> keys = {
      {RegRoot::CurrentUser, "Software\\Tw Test", values},
      {RegRoot::CurrentUser, "Software\\Tw Test\\Sub [1] \xC3\xA9", {{"x", Sz("y")}, {"", {}, true}}},
      {RegRoot::ClassesRoot, "CLSID\\{1}", {}},
      {RegRoot::Users, ".DEFAULT\\Software\\Tw", {}},
  };
  EXPECT_EQ(ReadRegFile(WriteRegFile(keys)), keys);
}

TEST(RegFile, RefusesWhatAnExportFileCannotHold) {
  const std::vector<std::pair<const char*, TRegFileKey>> cases = {
      {"line break in a value name", {RegRoot::CurrentUser, "K", {{"a\nb", Sz("x")}}}},
      {"NUL in a value name", {RegRoot::CurrentUser, "K", {{"a\0b"s, Sz("x")}}}},
      {"text that is not UTF-8", {RegRoot::CurrentUser, "K", {{"v", Sz("\xC3")}}}},
      {"expandable text that is not UTF-8", {RegRoot::CurrentUser, "K", {{"v", {RegType::ExpandString, "\xFF"}}}}},
      {"name that is not UTF-8", {RegRoot::CurrentUser, "K", {{"\xE6\x97", Sz("x")}}}},
      {"root alone", {RegRoot::CurrentUser, "", {}}},
      {"line break in a key name", {RegRoot::CurrentUser, "a\r\nb", {}}},
  };
  for (const auto& [what, key] : cases) EXPECT_THROW(WriteRegFile({key}), RegFileError) << what;
}

// Names an export file has no form for go into the program's own form: the
// same lines under its own header, with "%" and the characters below 32 of
// every name percent-encoded; names it can carry keep the export file.
TEST(RegFile, TheOwnFormCarriesEveryNameAnExportCannot) {
  const struct {
    std::string name;
    bool exportCarries;
  } cases[] = {
      {"line\nbreak", false},          {"cr\r\nlf", false},       {std::string("nul\0inside", 10), false},
      {std::string("\0", 1), false},    {"100%\t\x1F", true},       {"q\"u\\o=te", true},
      {"Spy (32-bit view)", true},     {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5", true}, {"%0A", true},
  };
  for (const auto& c : cases) {
    const std::vector<TRegFileKey> keys = {
        {RegRoot::CurrentUser, "Software\\Tw\\" + c.name, {{c.name, Sz("x")}, {"", {RegType::DWord, "\x01\0\0\0"s}}}},
        {RegRoot::LocalMachine, "Software\\Tw", {{c.name + "2", {RegType::MultiString, "a\0\0"s}}}}};
    EXPECT_EQ(ExportFileCarriesNames(keys), c.exportCarries) << ShownName(c.name);
    if (!c.exportCarries) {
      EXPECT_THROW(WriteRegFile(keys), RegFileError) << ShownName(c.name);
    }
    const std::string own = WriteRegFile(keys, RegFileForm::Own);
    EXPECT_EQ(ReadRegFile(own), keys) << ShownName(c.name);
    const std::string text = TextOf(own);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(text.substr(0, text.find('\r')), kOwnRegFileHeader);
  }
  // What the own form's lines look like.
  EXPECT_EQ(TextOf(WriteRegFile({{RegRoot::CurrentUser, "Software\\a\nb", {{"%\r\n\"", Sz("t")}}}},
                                RegFileForm::Own)),
            std::string(kOwnRegFileHeader) + "\r\n\r\n[HKEY_CURRENT_USER\\Software\\a%0Ab]\r\n"
                                             "\"%25%0D%0A\\\"\"=\"t\"\r\n\r\n");
  // A damaged percent form is refused, and an export file's "%" is itself.
  const std::string k = "[HKEY_CURRENT_USER\\Software\\Tw]\r\n";
  for (const char* bad : {"\"a%0\"=\"x\"\r\n", "\"a%zz\"=\"x\"\r\n", "\"a%\"=\"x\"\r\n"})
    EXPECT_THROW(ReadRegFile(std::string(kOwnRegFileHeader) + "\r\n" + k + bad), RegFileError) << bad;
  EXPECT_THROW(ReadRegFile(std::string(kOwnRegFileHeader) + "\r\n[HKEY_CURRENT_USER\\a%0]\r\n"), RegFileError);
  EXPECT_EQ(ReadRegFile(std::string(kRegFileHeader5) + "\r\n" + k + "\"a%0A\"=\"x\"\r\n")[0].values[0].name, "a%0A");
}

TEST(RegFile, ReadsOlderAndHandMadeFiles) {
  // REGEDIT4: the program's own bytes, also inside hex(2) and hex(7); comments,
  // blanks, upper-case hex, short dwords, spaces around "=", a comma at the end.
  const std::string regedit4 =
      "REGEDIT4\n"
      "; a comment\n"
      "\n"
      "  [hkey_local_machine\\Software\\Old]  \n"
      "@ = \"x\"\n"
      "\"ex\"=hex(2):25,41,25,00\n"
      "\"multi\"=hex(7):61,00,62,00,00\n"
      "\"dw\"=DWORD:1\n"
      "\"bin\"=HEX:0A, 0b ,\\\n"
      "\t  C,\n"
      "\"q\" = \"a\\\\b\\c\"\n";
  const std::vector<TRegFileKey> want4 = {{RegRoot::LocalMachine,
                                           "Software\\Old",
                                           {{"", Sz("x")},
                                            {"ex", {RegType::ExpandString, "%A%\0"s}},
                                            {"multi", {RegType::MultiString, "a\0b\0\0"s}},
                                            {"dw", {RegType::DWord, "\x01\x00\x00\x00"s}},
                                            {"bin", {RegType::Binary, "\x0a\x0b\x0c"s}},
                                            {"q", Sz("a\\b\\c")}}}};
  EXPECT_EQ(ReadRegFile(regedit4), want4);

  // Version 5.00 saved as UTF-8 (with or without its mark) and as UTF-16LE.
  const std::string five =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\\xC3\xA9]\r\n"
      "\"\xC3\xA9\"=hex(2):e9,00,00,00\r\n";
  const std::vector<TRegFileKey> want5 = {
      {RegRoot::CurrentUser, "Software\\\xC3\xA9", {{"\xC3\xA9", {RegType::ExpandString, "\xC3\xA9\0"s}}}}};
  EXPECT_EQ(ReadRegFile(five), want5);
  EXPECT_EQ(ReadRegFile("\xEF\xBB\xBF" + five), want5);
  EXPECT_EQ(ReadRegFile(Utf16File(five)), want5);
}

TEST(RegFile, RefusesDamagedFilesAndSaysWhere) {
  const std::string h = "Windows Registry Editor Version 5.00\r\n\r\n";
  const std::string k = "[HKEY_CURRENT_USER\\Software\\Tw]\r\n";
  const struct {
    std::string file;
    const char* message;  // a part of the message
  } cases[] = {
      {"", "not a registry export"},
      {"Windows Registry Editor Version 4.00\r\n" + k, "not a registry export"},
      {"\xFF\xFE" + Utf8ToUtf16Le(h).value() + "x", "not whole UTF-16"},
      {"\xFF\xFE" "W\0\x00\xD8"s, "not whole UTF-16"},
      {h + k + "\"v\"=\"a\0b\"\r\n"s, "NUL"},
      {h + "\"v\"=\"x\"\r\n", "Line 3: a value comes before the first key"},
      {h + k + "junk\r\n", "Line 4: this is neither"},
      {h + "[HKEY_CURRENT_USER\\Software\\Tw\r\n", "must end with \"]\""},
      {h + "[HKEY_DYN_DATA\\Software]\r\n", "must begin with one of the roots"},
      {h + "[HKCU\\Software]\r\n", "must begin with one of the roots"},
      {h + "[HKEY_CURRENT_USER]\r\n", "a root key alone"},
      {h + "[HKEY_CURRENT_USER\\a\\\\b]\r\n", "is empty"},
      {h + "[-HKEY_CURRENT_USER\\Software\\Tw]\r\n", "deletes a key"},
      {h + k + "\"v=\"x\"\r\n", "followed by \"=\""},
      {h + k + "\"v\"=\"x\r\n", "no closing quote"},
      {h + k + "\"v\"=\"x\\\"\r\n", "no closing quote"},
      {h + k + "\"v\"=\"x\" y\r\n", "more after the closing quote"},
      {h + k + "\"v\"\r\n", "followed by \"="},
      {h + k + "\"v\"=word:1\r\n", "neither text, dword: nor hex"},
      {h + k + "\"v\"=dword:123456789\r\n", "one to eight hex digits"},
      {h + k + "\"v\"=dword:\r\n", "one to eight hex digits"},
      {h + k + "\"v\"=dword:12x\r\n", "one to eight hex digits"},
      {h + k + "\"v\"=hex(123456789):00\r\n", "hex( must hold a type"},
      {h + k + "\"v\"=hex(2:00\r\n", "hex( must hold a type"},
      {h + k + "\"v\"=hex 00\r\n", "must begin with \":\""},
      {h + k + "\"v\"=hex:0g\r\n", "bytes of one or two hex digits"},
      {h + k + "\"v\"=hex:100\r\n", "bytes of one or two hex digits"},
      {h + k + "\"v\"=hex:01,,02\r\n", "bytes of one or two hex digits"},
      {h + k + "\"v\"=hex:01,02,\\\r\n", "Line 4: the file ends inside hex data"},
      {h + k + "\"v\"=hex(2):41,00,42\r\n", "is not UTF-16"},
      {h + k + "\"v\"=hex(7):00,dc\r\n", "is not UTF-16"},
  };
  for (const auto& c : cases) {
    try {
      ReadRegFile(c.file);
      ADD_FAILURE() << "read: " << c.message;
    } catch (const RegFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tw
