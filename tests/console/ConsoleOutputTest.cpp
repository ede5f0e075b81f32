#include "console/ConsoleOutput.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/console/CsvReader.h"

namespace tw {
namespace {

using json = nlohmann::ordered_json;

// Keys come back in document order only because json is the ordered variant here; nlohmann's
// default type sorts them, which would defeat the order checks.
std::vector<std::string> Keys(const json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

const TOutputInfo kInfo{"v1.98", "2026-12-13", "6485"};

TFindingRow Finding(const char* type, const char* risk, const char* object, const char* entry) {
  TFindingRow row;
  row.InfectionType = type;
  row.ObjectName = object;
  row.Risk = risk;
  row.InfectionEntry = entry;
  return row;
}

TEST(ConsoleOutputTest, AFindingIsOneLineOfFourTabSeparatedFields) {
  EXPECT_EQ(FindingLine(Finding("Critical Object", "Medium", "Hijack Bar", "HKEY_CURRENT_USER\\Software\\{X}")),
            "Critical Object\tMedium\tHijack Bar\tHKEY_CURRENT_USER\\Software\\{X}\n");
  // A value holding a tab or a line break would shift or split the line.
  EXPECT_EQ(FindingLine(Finding("Critical Object", "High", "Two\tparts", "line\r\nbreak")),
            "Critical Object\tHigh\tTwo parts\tline  break\n");
}

TEST(ConsoleOutputTest, CsvQuotesOnlyWhatAReaderWouldMisread) {
  const struct {
    std::string field, written;
  } cases[] = {
      {"plain.exe", "plain.exe"},
      {"", ""},
      {"C:\\a,b\\x.exe", "\"C:\\a,b\\x.exe\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {" padded", "\" padded\""},
      {"tail ", "\"tail \""},
      // What a spreadsheet would run as a formula is made text.
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1", "'+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "\"'\r=1\""},
      {"a=b-c", "a=b-c"},
      {"'quoted", "'quoted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const std::string expected = std::string("Name,Size\r\n").append(c.written).append(",1KB\r\n");
    EXPECT_EQ(PageTextCsv({{"Name", "Size"}, {{c.field, "1KB"}}}), expected);
  }
}

TEST(ConsoleOutputTest, CsvReadsBackAsWrittenAndFormulasAsText) {
  const std::vector<std::string> columns = {"Name", "Publisher", "Path"};
  const std::vector<std::vector<std::string>> rows = {
      {"two\nlines", "cr\r\nlf", "C:\\a, b\\\"x\".exe"},
      {"=cmd|' /C calc'!A0", "+1", " -1 "},
      {"@x", "\tpad", ""},
  };
  const auto read = test::ReadCsv(PageTextCsv({columns, rows}));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], columns);
  EXPECT_EQ(read[1], rows[0]);
  EXPECT_EQ(read[2], (std::vector<std::string>{"'=cmd|' /C calc'!A0", "'+1", " -1 "}));
  EXPECT_EQ(read[3], (std::vector<std::string>{"'@x", "'\tpad", ""}));
}

TEST(ConsoleOutputTest, PageLinesStartWithTheColumnNames) {
  EXPECT_EQ(PageTextLines({{"FileName", "Original Path"}, {{"a.exe", "C:\\x\\"}, {"b.exe", "C:\\y\\"}}}),
            "FileName\tOriginal Path\na.exe\tC:\\x\\\nb.exe\tC:\\y\\\n");
}

TEST(ConsoleOutputTest, ScanJsonHasItsStableShape) {
  TScanOutput scan;
  scan.ScanType = "custom";
  scan.Folder = "C:\\data";
  scan.Findings = {Finding("File Infection", "High", "(Spyware/Adware) Evil", "c:\\data\\evil.exe")};
  const json plain = json::parse(ScanJson(kInfo, scan));
  EXPECT_EQ(Keys(plain), (std::vector<std::string>{"schema", "program", "version", "definitions", "command", "scan",
                                                     "findings", "messages"}));
  EXPECT_EQ(plain["schema"], 1);
  EXPECT_EQ(plain["program"], "TidewallCmd");
  EXPECT_EQ(plain["version"], "v1.98");
  EXPECT_EQ(plain["definitions"], (json{{"date", "2026-12-13"}, {"count", "6485"}}));
  EXPECT_EQ(plain["command"], "scan");
  EXPECT_EQ(plain["scan"], (json{{"type", "custom"}, {"folder", "C:\\data"}}));
  ASSERT_EQ(plain["findings"].size(), 1u);
  const json& finding = plain["findings"][0];
  EXPECT_EQ(Keys(finding), (std::vector<std::string>{"type", "risk", "object", "entry"}));
  EXPECT_EQ(finding["entry"], "c:\\data\\evil.exe");
  EXPECT_TRUE(plain["messages"].is_array());

  // The report and the removal appear when they were asked for.
  scan.ReportFile = "C:\\out\\report.txt";
  scan.RemoveAsked = true;
  scan.Messages = {"Congratulations! You have removed 1 infections!"};
  const json removed = json::parse(ScanJson(kInfo, scan));
  EXPECT_EQ(removed["report"], "C:\\out\\report.txt");
  EXPECT_EQ(removed["removal"], (json{{"remaining", json::array()}}));
  EXPECT_EQ(removed["messages"], (json{"Congratulations! You have removed 1 infections!"}));
}

TEST(ConsoleOutputTest, PageJsonRowsAreKeyedByColumn) {
  const json document =
      json::parse(PageJson(kInfo, "quarantine", {{"FileName", "Size"}, {{"a.exe", "1KB"}, {"b.exe", "0KB"}}}));
  EXPECT_EQ(Keys(document),
            (std::vector<std::string>{"schema", "program", "version", "definitions", "command", "page", "columns",
                                      "rows"}));
  EXPECT_EQ(document["command"], "list");
  EXPECT_EQ(document["page"], "quarantine");
  EXPECT_EQ(document["columns"], (json{"FileName", "Size"}));
  EXPECT_EQ(document["rows"], (json{{{"FileName", "a.exe"}, {"Size", "1KB"}}, {{"FileName", "b.exe"}, {"Size", "0KB"}}}));
}

TEST(ConsoleOutputTest, AnErrorDocumentCarriesTheErrorLines) {
  const json document = json::parse(ErrorJson(kInfo, "backups list", {"first", "second"}));
  EXPECT_EQ(Keys(document), (std::vector<std::string>{"schema", "program", "version", "definitions", "command",
                                                        "errors"}));
  EXPECT_EQ(document["schema"], 1);
  EXPECT_EQ(document["command"], "backups list");
  EXPECT_EQ(document["errors"], (json{"first", "second"}));
}

TEST(ConsoleOutputTest, TextThatIsNoUtf8StillMakesAValidDocument) {
  // A name in a legacy code page (0xE9 alone) cannot go into JSON as it is.
  const json document = json::parse(PageJson(kInfo, "ignore", {{"Infection"}, {{"caf\xE9.exe"}}}));
  // The single bad byte becomes EF BF BD, the UTF-8 form of the replacement character U+FFFD, and
  // the rest of the name survives.
  EXPECT_EQ(document["rows"][0]["Infection"], "caf\xEF\xBF\xBD.exe");
}

TEST(ConsoleOutputTest, ProgressShowsStagePercentAndCounts) {
  TScanPageModel page;
  page.CurrentL = "Registry Scanner";
  // The percent sign is part of the model's text, and the finished line carries no newline.
  page.TL = "37%";
  page.LPro = "120";
  page.LFound = "2";
  EXPECT_EQ(ProgressLine(page), "Registry Scanner 37%  120 items, 2 found");
}

}  // namespace
}  // namespace tw
