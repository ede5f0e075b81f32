#include "pagekit/ScanReport.h"

namespace tw {

std::vector<std::string> ReportHeaderLines(const std::string& title, const TScanReportHeader& header) {
  return {title,
          "Program Version Info: " + header.ProgramVersion,
          "Generated on " + header.GeneratedOn,
          "Operation System: " + header.OperatingSystem,
          "HomePage: " + header.HomePage,
          "Technical Support: " + header.SupportMail,
          std::string(12, '-'),
          " "};
}

std::vector<std::string> BuildScanReport(const TScanList& list, const TScanReportHeader& header) {
  std::vector<std::string> lines = ReportHeaderLines("Tidewall Scan Report", header);
  lines.reserve(lines.size() + 1 + list.Rows.size());
  lines.push_back("Infection Type" + std::string(12, ' ') + "Object Name" + std::string(32, ' ') + "Risk" +
                  std::string(3, ' ') + "Entry");
  // The fields follow one another with fixed gaps; they are not padded to the header.
  for (const TFindingRow& row : list.Rows)
    lines.push_back(row.InfectionType + std::string(10, ' ') + row.ObjectName + std::string(4, ' ') + row.Risk +
                    std::string(3, ' ') + row.InfectionEntry);
  return lines;
}

}  // namespace tw
