#pragma once
// Where each category keeps its decisions, and the only code that reads or
// changes them. Reading never writes or creates anything. Putting a line
// changes the system only when its stored decision differs from the check
// mark. An Apply first prepares every line, which adds what it would
// overwrite or delete to one backup (TBackupBatch), and puts them once that
// backup is written. Protection Tidewall writes is noted in the record
// (immunizer/ImmunityRecord.h) with what was there before; taking
// protection back takes back only the protection the record names, puts
// back what was there before it (a trusted zone, an allowed host), and
// leaves every other protection as it is. What protection consists of:
// - Spyware Immunizer: the kill bit (0x400) of "Compatibility Flags" under
//   HKEY_LOCAL_MACHINE\...\ActiveX Compatibility\{class id}; a control whose
//   flags hold the kill bit among other bits counts as immunized, and
//   setting or clearing the bit keeps the others (a value Tidewall made for
//   the bit alone goes with it). The bit is kept in both registry views,
//   since 32-bit and 64-bit browsers each read their own (on 32-bit Windows
//   the two are one key); a control counts as immunized when either view
//   holds the bit, and applying completes the other.
// - Website Immunizer: "*" = 4 (the Restricted Sites zone) under the user's
//   ZoneMap\Domains\domain; taking it back puts back the zone the domain
//   had, or deletes the value, and the domain's key only when nothing else
//   is left in it. A domain in another zone is not immunized and is left
//   alone unless its line is checked.
// - Cookie Immunizer: the default value of the user's P3P\History\host, 5 to
//   block, 1 to allow; unchecking a blocked host puts back the decision it
//   had (or removes the value, then the key when empty); no host ever gets
//   "allow" from here.
// - FireFox Protecter: the cookie permission of the host in the permission
//   file of the first Firefox profile (immunizer/FirefoxPermissions.h).
#include <memory>

#include "immunizer/ImmunityRecord.h"
#include "immunizer/ImmunizerEntries.h"
#include "platform/Platform.h"
#include "routines/Backups.h"

namespace tw {

// Immunized / Blocked, Unimmunized / Pending, and Allowed (cookies only).
enum class ImmunityState { Off, On, Allowed };

class TImmunityStore {
 public:
  virtual ~TImmunityStore() = default;
  // Reads what the store needs before lines are read or put (the permission
  // file). False when the category cannot be used here (Firefox is not
  // installed). FileError when its file cannot be read.
  virtual bool Open() { return true; }
  virtual ImmunityState Read(const TImmunizerEntry& entry) = 0;
  // What putting the line does: it changes something, and/or it leaves
  // protection Tidewall did not set (which stays, and stays checked).
  struct TPutResult {
    bool Changed = false;
    bool KeptOthers = false;
  };
  // Adds to `batch` what putting the line would overwrite or delete, and
  // says what putting it would do; changes nothing. RegistryError when the
  // change would be refused.
  virtual TPutResult Prepare(const TImmunizerEntry& entry, bool protect, TBackupBatch& batch) = 0;
  // Makes the stored decision agree with `protect` (as far as the record
  // lets it take protection back), after Prepare's backup was written, and
  // notes in the record what it protected or took back. RegistryError
  // (refused) or FileError when it could not; the line is then left as it
  // was.
  virtual TPutResult Put(const TImmunizerEntry& entry, bool protect) = 0;
  // Writes what the puts since Open collected (the permission file).
  // BackupError or FileError when it cannot; nothing is changed then.
  virtual void Commit() {}
};

// The store of a category; it reads and notes its own protection in
// `record`.
std::unique_ptr<TImmunityStore> MakeImmunityStore(ImmunizerCategory category, Platform& platform, TBackups& backups,
                                                  TImmunityRecord& record);

// Where the registry categories keep their decisions (below the root).
inline constexpr char kCompatibilityKey[] = "Software\\Microsoft\\Internet Explorer\\ActiveX Compatibility\\";
inline constexpr char kZoneDomainsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\";
inline constexpr char kP3PHistoryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\P3P\\History\\";
inline constexpr char kCompatibilityValue[] = "Compatibility Flags";
inline constexpr uint32_t kKillBit = 0x400;
inline constexpr uint32_t kRestrictedZone = 4;
inline constexpr uint32_t kCookieBlock = 5;
inline constexpr uint32_t kCookieAllow = 1;

}  // namespace tw
