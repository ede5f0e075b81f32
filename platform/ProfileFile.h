#pragma once
// INI files through the private-profile calls: one call per value, no cache,
// so every write reaches the file at once and every read sees the file as it
// is. Section and key names compare without regard to letter case.
//
// Two programs change the same file (the window program and the console
// program share Common.ini and its quarantine register): each change is made
// under the file's lock, which every program on the machine shares, so
// changes never interleave and neither loses the other's lines. The lock is
// a file beside the file ("<file>.lock", LockFileName), held open without
// sharing while the lock is held and gone once it is closed: it lives in the
// folder it guards, so a user who may not write there cannot take it, and a
// program that ends without letting go (a crash) frees it with its handles.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw {

// A write that the system refused (read-only file or folder, file held open),
// or a name or value that would change the file's structure.
class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another program held the file's lock for the whole wait
// (LockRefusedMessage), as opposed to a lock that could not be made at all.
class LockBusyError : public ProfileError {
 public:
  using ProfileError::ProfileError;
};

class ProfileFile {
 public:
  virtual ~ProfileFile() = default;

  // The value of a key, `fallback` when the file, the section or the key is missing.
  virtual std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                                 std::string_view fallback) = 0;
  // Writes the key (creating the file and the section when missing). Throws
  // ProfileError when refused, and for text that would add lines or sections
  // of its own to the file: a line break or NUL anywhere, "]" in a section
  // name, "[" at the start of a key.
  virtual void WriteString(const std::string& file, std::string_view section, std::string_view key,
                           std::string_view value) = 0;
  // Removes the key; a missing key, section or file is no error. Throws
  // ProfileError when the file cannot be rewritten.
  virtual void DeleteKey(const std::string& file, std::string_view section, std::string_view key) = 0;
  // Every line of the section as "key=value" text, in file order; empty when
  // the file or the section is missing.
  virtual std::vector<std::string> ReadSection(const std::string& file, std::string_view section) = 0;
  // Takes the file's lock, shared by every program on the machine, and
  // holds it until the returned object goes away. The thread holding it may
  // take it again; another waits up to `wait`, then gets LockBusyError.
  // ProfileError (LockFileRefusedMessage) when the lock file cannot be made:
  // a missing folder, or one this user may not write.
  virtual std::shared_ptr<void> Lock(const std::string& file, std::chrono::milliseconds wait) = 0;
};

// One INI file through a ProfileFile: the settings-file object of the program.
class IniFile {
 public:
  IniFile(ProfileFile& profiles, std::string fileName) : profiles_(profiles), fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    return profiles_.ReadString(fileName_, section, key, fallback);
  }
  // Decimal, or hexadecimal after "0x" or "$"; `fallback` for a missing key or a text that is no number.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback) const;
  // Any non-zero number is true.
  bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;
  // Each write and delete is made under the file's lock.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const auto held = Lock();
    profiles_.WriteString(fileName_, section, key, value);
  }
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  // "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key) {
    const auto held = Lock();
    profiles_.DeleteKey(fileName_, section, key);
  }
  // The file's lock, for a change that reads before it writes: held until
  // the returned object goes away; the writes inside take it again freely.
  // ProfileError when another program held it for all of `LockWait`.
  std::shared_ptr<void> Lock() { return profiles_.Lock(fileName_, LockWait); }
  // Long enough for any one change another program makes.
  std::chrono::milliseconds LockWait{10000};
  std::vector<std::string> ReadSectionValues(std::string_view section) const {
    return profiles_.ReadSection(fileName_, section);
  }

 private:
  ProfileFile& profiles_;
  std::string fileName_;
};

// What LockBusyError says when another program held the file's lock too long.
std::string LockRefusedMessage(const std::string& file);
// The file that is the lock of `file`, beside it.
std::string LockFileName(const std::string& file);
// What ProfileError says when the lock file cannot be made.
std::string LockFileRefusedMessage(const std::string& file);

// Throws ProfileError for a section, key or value that WriteString refuses.
void CheckProfileWrite(std::string_view section, std::string_view key, std::string_view value);

// Parses an INI integer as IniFile::ReadInteger does; false when it is no number.
bool ParseIniInteger(std::string_view text, int32_t& value);

// The value of `key` among a section's "key=value" lines (ReadSectionValues),
// read as ReadString reads it from the file: the first line of that key (in
// any letter case), spaces around it trimmed and one pair of enclosing
// double quotes taken off; nullopt when no line has the key. One section
// read then serves many keys.
std::optional<std::string> SectionValue(const std::vector<std::string>& lines, std::string_view key);

}  // namespace tw
