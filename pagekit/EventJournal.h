#pragma once
// What Tidewall leaves in the Windows event log: one entry in the
// Application log under the source "Tidewall" for each scan (of either
// program), removal, quarantine restore or deletion, immunizer change and
// backup restore. An entry's id says its kind; its level its outcome
// (information: done, nothing found; warning: a scan found something;
// error: it failed, or not everything was done). Its two strings are the
// summary and the details, a line each (the findings, what was changed or
// refused), which the message table built into both programs
// (app/resources/TidewallEvents.mc) puts under the kind's heading.
//
// The source is registered (its key under the event log's service key names
// the program file that holds the message table) only by an administrator:
// at an elevated run when it is missing or its file is gone, and by
// `TidewallCmd eventlog register`. An unregistered source still writes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/EventLog.h"
#include "platform/Platform.h"

namespace tw {

inline constexpr char kEventSource[] = "Tidewall";
inline constexpr char kEventSourceKey[] = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tidewall";

// The event ids, one per kind; the message table holds a message for each.
enum TEventId : uint32_t {
  kScanEvent = 1,
  kRemovalEvent = 2,
  kQuarantineRestoreEvent = 3,
  kQuarantineDeleteEvent = 4,
  kImmunizeEvent = 5,
  kBackupRestoreEvent = 6,
};

struct TEventEntry {
  uint32_t Id = kScanEvent;
  EventLevel Level = EventLevel::Information;
  std::string Summary;
  std::vector<std::string> Details;
};

// The two strings the entry carries: the summary, and the details a line
// each (CR LF between them, as Event Viewer breaks lines). The details keep
// their first kMaxEventDetails lines and say how many more there were; a
// string is cut after kMaxEventString bytes, well within what the log takes
// (31,839 characters a string, and an entry of at most 64 KB in all).
inline constexpr size_t kMaxEventDetails = 100;
inline constexpr size_t kMaxEventString = 12000;
std::vector<std::string> EventStrings(const TEventEntry& entry);

class TEventJournal {
 public:
  TEventJournal(EventLog& log, Platform& platform) : log_(log), platform_(platform) {}

  // Off for one run (TidewallCmd --no-eventlog): nothing is written or registered.
  bool Enabled = true;

  // Writes the entry; a refusal never stops the work it reports: false, and
  // LastError says why.
  bool Write(const TEventEntry& entry);
  const std::string& LastError() const { return lastError_; }

  // Registers the source for the running program file; the registry's
  // status (Refused for a user who is not an administrator).
  RegStatus Register();
  RegStatus Unregister();
  // The program file the registered source names, "" when none is registered.
  std::string RegisteredFile();
  // At an elevated run: registers the source when none is, or when the file
  // it names is gone (the program was moved). Another copy's registration
  // that still holds is left alone.
  void RegisterAtElevatedRun(bool elevated);

 private:
  EventLog& log_;
  Platform& platform_;
  std::string lastError_;
};

}  // namespace tw
