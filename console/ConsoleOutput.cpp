#include "console/ConsoleOutput.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace tw {

namespace {

using Json = nlohmann::ordered_json;

// A value on a line of its own: a tab, line break or other control
// character inside it would split the line or shift the columns.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

std::string TabLine(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += '\t';
    line += OneLine(cells[i]);
  }
  return line + "\n";
}

// RFC 4180 by hand: Debian packages no CSV writer that both the MinGW and
// the native build can use (see docs/console.md). A field is quoted when it
// holds a separator, a quote or a line break, or begins or ends with a blank
// that a reader would trim; quotes inside are doubled. A field that a
// spreadsheet would take for a formula (it begins with "=", "+", "-", "@", a
// tab or a carriage return) gets a leading "'", so that it is read as text:
// the usual convention of spreadsheet-safe CSV (the quote stays visible).
std::string CsvField(const std::string& field) {
  const bool formula = !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
  const std::string text = formula ? "'" + field : field;
  const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Records end in CR LF, as RFC 4180 has them, on every system; a line break
// inside a quoted field is written as it is.
std::string CsvRecord(const std::vector<std::string>& fields) {
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    record += CsvField(fields[i]);
  }
  return record + "\r\n";
}

Json Header(const TOutputInfo& info, const char* command) {
  Json document;
  // The contract's version (docs/schema/): raised only when a key is
  // removed or changes its meaning; keys may be added under the same one.
  document["schema"] = kJsonSchemaVersion;
  document["program"] = "TidewallCmd";
  document["version"] = info.ProgramVersion;
  document["definitions"] = {{"date", info.DefinitionsDate}, {"count", info.DefinitionCount}};
  document["command"] = command;
  return document;
}

Json FindingsJson(const std::vector<TFindingRow>& rows) {
  Json findings = Json::array();
  for (const TFindingRow& row : rows)
    findings.push_back(
        {{"type", row.InfectionType}, {"risk", row.Risk}, {"object", row.ObjectName}, {"entry", row.InfectionEntry}});
  return findings;
}

// Text that is not UTF-8 (a name in a legacy code page) is written with
// U+FFFD in place of its bad bytes rather than failing the whole document.
std::string Dump(const Json& document) {
  return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string FindingLine(const TFindingRow& row) {
  return TabLine({row.InfectionType, row.Risk, row.ObjectName, row.InfectionEntry});
}

std::string PageTextLines(const TPageText& text) {
  std::string lines = TabLine(text.Columns);
  for (const auto& row : text.Rows) lines += TabLine(row);
  return lines;
}

std::string PageTextCsv(const TPageText& text) {
  std::string csv = CsvRecord(text.Columns);
  for (const auto& row : text.Rows) csv += CsvRecord(row);
  return csv;
}

std::string ScanJson(const TOutputInfo& info, const TScanOutput& scan) {
  Json document = Header(info, "scan");
  document["scan"] = {{"type", scan.ScanType}, {"folder", scan.Folder}};
  document["findings"] = FindingsJson(scan.Findings);
  if (!scan.ReportFile.empty()) document["report"] = scan.ReportFile;
  if (scan.RemoveAsked) document["removal"] = {{"remaining", FindingsJson(scan.Remaining)}};
  document["messages"] = scan.Messages;
  return Dump(document);
}

namespace {

// "columns", then "rows": an object per row keyed by the column names.
void AddRows(Json& document, const TPageText& text) {
  document["columns"] = text.Columns;
  Json rows = Json::array();
  for (const auto& cells : text.Rows) {
    Json row = Json::object();
    for (size_t i = 0; i < text.Columns.size(); ++i) row[text.Columns[i]] = i < cells.size() ? cells[i] : "";
    rows.push_back(std::move(row));
  }
  document["rows"] = std::move(rows);
}

}  // namespace

std::string PageJson(const TOutputInfo& info, const std::string& page, const TPageText& text) {
  Json document = Header(info, "list");
  document["page"] = page;
  AddRows(document, text);
  return Dump(document);
}

std::string BackupsJson(const TOutputInfo& info, const TPageText& text) {
  Json document = Header(info, "backups list");
  AddRows(document, text);
  return Dump(document);
}

std::string ScheduleJson(const TOutputInfo& info, const TPageText& text) {
  Json document = Header(info, "schedule list");
  AddRows(document, text);
  return Dump(document);
}

std::string ErrorJson(const TOutputInfo& info, const std::string& command, const std::vector<std::string>& errors) {
  Json document = Header(info, command.c_str());
  document["errors"] = errors;
  return Dump(document);
}

std::string ProgressLine(const TScanPageModel& page) {
  std::string line = page.CurrentL.empty() ? std::string("Scanning") : page.CurrentL;
  return line + " " + page.TL + "  " + page.LPro + " items, " + page.LFound + " found";
}

}  // namespace tw
