#pragma once
// The plain-text scan report: a fixed header, then one line per row of the
// results list in the list's current order, checked or not. Every text in a
// report line is shown escaped (ShownName): a line break, a NUL or another
// control character in a name never starts a line.
#include <string>
#include <vector>

#include "pagekit/Findings.h"

namespace tw {

inline constexpr char kScanReportFileName[] = "Tidewall-ScanReport.txt";
inline constexpr char kScanReportFilter[] = "Text File|*.txt";

struct TScanReportHeader {
  std::string ProgramVersion;   // as the home page shows it, e.g. "v1.98"
  std::string GeneratedOn;      // the local date and time
  std::string OperatingSystem;  // DetectOSVersion's name
  std::string HomePage;
  std::string SupportMail;
};

// The eight lines every report starts with: the title, the version, the
// date, the system, the home page, the support address, a rule and a blank.
std::vector<std::string> ReportHeaderLines(const std::string& title, const TScanReportHeader& header);

// The report's lines, without line ends.
std::vector<std::string> BuildScanReport(const TScanList& list, const TScanReportHeader& header);

}  // namespace tw
