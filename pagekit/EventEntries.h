#pragma once
// The event log entry of each kind of work, from its outcome: the summary
// sentence, the details a line each, the level (pagekit/EventJournal.h).
// `program` names the program that did the work: "Tidewall" or "TidewallCmd".
#include <string>
#include <vector>

#include "pagekit/EventJournal.h"
#include "pagekit/Findings.h"

namespace tw {

struct TScanFacts {
  std::string Program;
  std::string Type;    // "quick", "full", "custom"
  std::string Folder;  // the file scanner's folder; "" for a quick scan
  std::vector<TFindingRow> Findings;
  std::string Report;  // the report file written; "" for none
  // Why the scan did not run, or its report could not be written (a
  // sentence); "" when nothing failed.
  std::string Failure;
};
TEventEntry ScanEvent(const TScanFacts& scan);

// `found` as the scan found them, `remaining` what is still there, and what
// the removal warned of.
TEventEntry RemovalEvent(const std::string& program, const std::vector<TFindingRow>& found,
                         const std::vector<TFindingRow>& remaining, const std::vector<std::string>& warnings);

struct TQuarantineFacts {
  std::string Program;
  bool Restore = true;      // false: deleted for good
  std::string Name;         // the stored file name
  std::string Destination;  // where a restore put it back
  std::vector<std::string> Failure;  // why it was not done, a line each
};
TEventEntry QuarantineEvent(const TQuarantineFacts& facts);

struct TImmunizeFacts {
  std::string Program;
  std::string Category;  // "spyware", "websites", "cookies", "firefox"
  bool TakeBack = false;  // --none: Tidewall's protection taken back
  size_t Written = 0;
  std::vector<std::string> Refused;  // the entries that could not be written
  std::string Reason;                // the first refusal's message
  std::string RecordError;           // why the record of the protection was not kept
  std::string Failure;               // why nothing was applied
  // What changed, a line each: "Protected: NAME, KEY" or "Taken back: ...".
  std::vector<std::string> Changed;
};
TEventEntry ImmunizeEvent(const TImmunizeFacts& facts);

struct TBackupRestoreFacts {
  std::string Program;
  std::string Id;
  std::string Where;  // what it saved (BackupPlace); "" for an id not in the list
  std::string SavedBy;  // "Scan Report, Critical Object: Hijack Bar"
  std::string Failure;  // why it was not restored (lines split at "\n")
};
TEventEntry BackupRestoreEvent(const TBackupRestoreFacts& facts);

}  // namespace tw
