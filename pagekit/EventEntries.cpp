#include "pagekit/EventEntries.h"

#include <algorithm>
#include <sstream>

namespace tw {

namespace {

// A detail stays one line: a control character inside a name (registry
// names may hold line breaks) would start a line of its own.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string Finding(const TFindingRow& row) {
  return OneLine(row.InfectionType + " (" + row.Risk + "): " + row.ObjectName + ", " + row.InfectionEntry);
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

bool SameFinding(const TFindingRow& a, const TFindingRow& b) {
  return a.InfectionType == b.InfectionType && a.InfectionEntry == b.InfectionEntry && a.ObjectName == b.ObjectName;
}

}  // namespace

TEventEntry ScanEvent(const TScanFacts& scan) {
  TEventEntry entry{kScanEvent, EventLevel::Information, {}, {}};
  const std::string what =
      scan.Program + "'s " + scan.Type + " scan" + (scan.Folder.empty() ? "" : " of " + scan.Folder);
  if (!scan.Failure.empty() && scan.Findings.empty() && scan.Report.empty()) {
    entry.Summary = what + " failed: " + scan.Failure;
  } else {
    entry.Summary = what + " found " +
                    (scan.Findings.empty() ? std::string("nothing") : Count(scan.Findings.size(), "item", "items")) +
                    "." + (scan.Failure.empty() ? "" : " " + scan.Failure);
  }
  if (!scan.Findings.empty()) entry.Level = EventLevel::Warning;
  if (!scan.Failure.empty()) entry.Level = EventLevel::Error;
  for (const TFindingRow& row : scan.Findings) entry.Details.push_back(Finding(row));
  if (!scan.Report.empty() && scan.Failure.empty()) entry.Details.push_back("Report: " + scan.Report);
  return entry;
}

TEventEntry RemovalEvent(const std::string& program, const std::vector<TFindingRow>& found,
                         const std::vector<TFindingRow>& remaining, const std::vector<std::string>& warnings) {
  TEventEntry entry{kRemovalEvent, EventLevel::Information, {}, {}};
  std::vector<std::string> removed, left;
  for (const TFindingRow& row : found) {
    const bool stays = std::any_of(remaining.begin(), remaining.end(),
                                   [&](const TFindingRow& other) { return SameFinding(row, other); });
    (stays ? left : removed).push_back(Finding(row));
  }
  if (left.empty()) {
    const std::string all =
        removed.size() == 1 ? std::string("the item") : "all " + Count(removed.size(), "item", "items");
    entry.Summary = program + " removed " + all + " the scan found; files went into the quarantine.";
  } else {
    entry.Level = EventLevel::Error;
    entry.Summary = program + " removed " + std::to_string(removed.size()) + " of " +
                    Count(found.size(), "item", "items") + "; " + std::to_string(left.size()) +
                    (left.size() == 1 ? " remains." : " remain.");
  }
  for (const std::string& line : left) entry.Details.push_back("Not removed: " + line);
  for (const std::string& warning : warnings)
    for (const std::string& line : Lines(warning)) entry.Details.push_back(line);
  for (const std::string& line : removed) entry.Details.push_back("Removed: " + line);
  return entry;
}

TEventEntry QuarantineEvent(const TQuarantineFacts& facts) {
  TEventEntry entry{facts.Restore ? kQuarantineRestoreEvent : kQuarantineDeleteEvent, EventLevel::Information, {}, {}};
  const std::string name = Quoted(OneLine(facts.Name));
  if (!facts.Failure.empty()) {
    entry.Level = EventLevel::Error;
    entry.Summary = facts.Program + " could not " + (facts.Restore ? "restore " : "delete ") + name +
                    " from the quarantine.";
    for (const std::string& line : facts.Failure)
      for (const std::string& part : Lines(line)) entry.Details.push_back(part);
  } else if (facts.Restore) {
    entry.Summary = facts.Program + " restored " + name + " from the quarantine to " + facts.Destination + ".";
  } else {
    entry.Summary = facts.Program + " deleted " + name + " from the quarantine for good.";
  }
  return entry;
}

TEventEntry ImmunizeEvent(const TImmunizeFacts& facts) {
  TEventEntry entry{kImmunizeEvent, EventLevel::Information, {}, {}};
  const std::string protection = "the " + facts.Category + " protection";
  if (!facts.Failure.empty()) {
    entry.Level = EventLevel::Error;
    entry.Summary = facts.Program + " could not change " + protection + ": " + facts.Failure;
    return entry;
  }
  const std::string done = facts.TakeBack ? " took back its part of " : " set ";
  const std::string written = Count(facts.Written, "line", "lines") + " written";
  if (facts.Refused.empty()) {
    entry.Summary = facts.Program + done + protection + ": " + written + ".";
  } else {
    entry.Level = EventLevel::Error;
    entry.Summary = facts.Program + done + protection + " in part: " + written + ", " +
                    std::to_string(facts.Refused.size()) + " refused.";
    for (const std::string& line : Lines(facts.Reason)) entry.Details.push_back(line);
    for (const std::string& refused : facts.Refused) entry.Details.push_back("Refused: " + OneLine(refused));
  }
  for (const std::string& change : facts.Changed) entry.Details.push_back(OneLine(change));
  if (!facts.RecordError.empty()) {
    if (entry.Level == EventLevel::Information) entry.Level = EventLevel::Warning;
    entry.Details.insert(entry.Details.begin(),
                         "The record of Tidewall's protection was not kept: " + OneLine(facts.RecordError));
  }
  return entry;
}

TEventEntry BackupRestoreEvent(const TBackupRestoreFacts& facts) {
  TEventEntry entry{kBackupRestoreEvent, EventLevel::Information, {}, {}};
  const std::string of = facts.Where.empty() ? "" : " of " + OneLine(facts.Where);
  if (facts.Failure.empty()) {
    entry.Summary = facts.Program + " restored backup " + facts.Id + of + ".";
  } else {
    entry.Level = EventLevel::Error;
    entry.Summary = facts.Program + " could not restore backup " + facts.Id + of + ".";
    for (const std::string& line : Lines(facts.Failure)) entry.Details.push_back(line);
  }
  if (!facts.SavedBy.empty()) entry.Details.push_back("Saved by: " + OneLine(facts.SavedBy));
  return entry;
}

}  // namespace tw
