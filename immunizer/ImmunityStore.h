#pragma once
// Where each category keeps its decisions, and the only code that reads or
// changes them. Reading never writes or creates anything. Putting a line
// changes the system only when its stored decision differs from the check
// mark, saves whatever it overwrites or deletes into the backups first, and
// takes back only what protection itself consists of:
// - Spyware Immunizer: the kill bit (0x400) of "Compatibility Flags" under
//   HKEY_LOCAL_MACHINE\...\ActiveX Compatibility\{class id}; a control whose
//   flags hold the kill bit among other bits counts as immunized, and
//   setting or clearing the bit keeps the others. The bit is kept in both
//   registry views, since 32-bit and 64-bit browsers each read their own
//   (on 32-bit Windows the two are one key); a control counts as immunized
//   when either view holds the bit, and applying completes the other.
// - Website Immunizer: "*" = 4 (the Restricted Sites zone) under the user's
//   ZoneMap\Domains\domain; taking it back deletes that value only, and the
//   domain's key only when nothing else is left in it. A domain in another
//   zone is not immunized and is left alone unless its line is checked.
// - Cookie Immunizer: the default value of the user's P3P\History\host, 5 to
//   block, 1 to allow; unchecking a blocked host removes the block (the
//   value, then the key when empty); an allowed host stays allowed, and no
//   host ever gets "allow" from here.
// - FireFox Protecter: the cookie permission of the host in the permission
//   file of the first Firefox profile (immunizer/FirefoxPermissions.h).
#include <memory>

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
  // Makes the stored decision agree with `protect`; true when something had
  // to change. RegistryError (refused), BackupError or FileError when it
  // could not; the line is then left as it was.
  virtual bool Put(const TImmunizerEntry& entry, bool protect) = 0;
  // Writes what the puts since Open collected (the permission file).
  // FileError when it cannot; nothing is changed then.
  virtual void Commit() {}
};

// The store of a category. `page` names the fixes in the backups' index.
std::unique_ptr<TImmunityStore> MakeImmunityStore(ImmunizerCategory category, Platform& platform, TBackups& backups);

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
