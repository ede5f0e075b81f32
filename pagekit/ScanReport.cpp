#include "pagekit/ScanReport.h"

#include "common/Text.h"

namespace tw {

std::vector<std::string> ReportHeaderLines(const std::string& title, const TScanReportHeader& header) {
  return {ShownName(title),
          "Program Version Info: " + ShownName(header.ProgramVersion),
          "Generated on " + ShownName(header.GeneratedOn),
          "Operation System: " + ShownName(header.OperatingSystem),
          "HomePage: " + ShownName(header.HomePage),
          "Technical Support: " + ShownName(header.SupportMail),
          std::string(12, '-'),
          " "};
}

std::vector<std::string> BuildScanReport(const TScanList& list, const TScanReportHeader& header) {
  std::vector<std::string> lines = ReportHeaderLines("Tidewall Scan Report", header);
  lines.reserve(lines.size() + 1 + list.Rows.size());
  lines.push_back("Infection Type" + std::string(12, ' ') + "Object Name" + std::string(32, ' ') + "Risk" +
                  std::string(3, ' ') + "Entry");
  // The fields follow one another with fixed gaps; they are not padded to the
  // header. Each is shown escaped, so that a name holding a line break stays
  // on its row's line and cannot write a row of its own.
  for (const TFindingRow& row : list.Rows)
    lines.push_back(ShownName(row.InfectionType) + std::string(10, ' ') + ShownName(row.ObjectName) +
                    std::string(4, ' ') + ShownName(row.Risk) + std::string(3, ' ') + ShownName(row.InfectionEntry));
  return lines;
}

}  // namespace tw
