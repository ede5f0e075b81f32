// INI files through GetPrivateProfileStringA / WritePrivateProfileStringA,
// with buffers that grow until the whole text fits; a file's lock is a named
// mutex.
#include <windows.h>
#include <sddl.h>

#include <cstdio>

#include "common/PathKey.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// Stands for "no such key": no INI value can hold these control characters.
constexpr char kMissing[] = "\x01\x02tidewall-missing\x02\x01";

bool FileExists(const std::string& file) {
  const DWORD attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The mutex name of a file: one per path however it is spelt, in the global
// namespace so programs in other sessions (a scheduled console run) share it.
// A hash keeps the name short and free of backslashes.
std::string MutexName(const std::string& file, bool global) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char c : PathKey(file)) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[64];
  std::snprintf(name, sizeof name, "%s\\Tidewall-ini-%016llx", global ? "Global" : "Local",
                static_cast<unsigned long long>(hash));
  return name;
}

// Any user's program may wait on the lock and release it: a lock made by a
// program run as administrator must not shut out one run normally. The
// descriptor lives as long as the program.
SECURITY_ATTRIBUTES* OpenToEveryone() {
  static SECURITY_ATTRIBUTES attributes = [] {
    SECURITY_ATTRIBUTES made{sizeof made, nullptr, FALSE};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // SYNCHRONIZE | MUTEX_MODIFY_STATE for Everyone.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;0x00100001;;;WD)", SDDL_REVISION_1, &descriptor,
                                                             nullptr))
      made.lpSecurityDescriptor = descriptor;
    return made;
  }();
  return &attributes;
}

class Win32ProfileFile final : public ProfileFile {
 public:
  std::string ReadString(const std::string& file, std::string_view section, std::string_view key,
                         std::string_view fallback) override {
    RequireNoNulPath(file);
    const std::string sectionText(section), keyText(key);
    if (sectionText.find('\0') != std::string::npos || keyText.find('\0') != std::string::npos)
      return std::string(fallback);
    std::string buffer(256, '\0');
    while (true) {
      const DWORD got = GetPrivateProfileStringA(sectionText.c_str(), keyText.c_str(), kMissing, buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), file.c_str());
      // A full buffer means the value may have been cut: try a larger one.
      if (got + 1 < buffer.size() || buffer.size() >= (1u << 24)) {
        buffer.resize(got);
        break;
      }
      buffer.assign(buffer.size() * 4, '\0');
    }
    if (buffer == kMissing) return std::string(fallback);
    return buffer;
  }

  void WriteString(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) override {
    RequireNoNulPath(file);
    CheckProfileWrite(section, key, value);
    if (!WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                    std::string(value).c_str(), file.c_str()))
      throw ProfileError("Unable to write to " + file);
  }

  void DeleteKey(const std::string& file, std::string_view section, std::string_view key) override {
    RequireNoNulPath(file);
    const std::string sectionText(section), keyText(key);
    if (sectionText.find('\0') != std::string::npos || keyText.find('\0') != std::string::npos) return;
    // Deleting from a file that is not there would create it.
    if (!FileExists(file)) return;
    if (!WritePrivateProfileStringA(sectionText.c_str(), keyText.c_str(), nullptr, file.c_str()))
      throw ProfileError("Unable to write to " + file);
  }

  std::vector<std::string> ReadSection(const std::string& file, std::string_view section) override {
    RequireNoNulPath(file);
    std::vector<std::string> lines;
    const std::string sectionText(section);
    if (sectionText.find('\0') != std::string::npos) return lines;
    std::string buffer(4096, '\0');
    DWORD got = 0;
    while (true) {
      got = GetPrivateProfileSectionA(sectionText.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                      file.c_str());
      // size - 2 is the system's sign that the section did not fit.
      if (got + 2 < buffer.size() || buffer.size() >= (1u << 26)) break;
      buffer.assign(buffer.size() * 4, '\0');
    }
    // NUL-separated lines, ended by a second NUL.
    size_t start = 0;
    while (start < got && buffer[start] != '\0') {
      const size_t end = buffer.find('\0', start);
      lines.push_back(buffer.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  std::shared_ptr<void> Lock(const std::string& file, std::chrono::milliseconds wait) override {
    RequireNoNulPath(file);
    constexpr DWORD kRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;
    HANDLE mutex = CreateMutexExA(OpenToEveryone(), MutexName(file, true).c_str(), 0, kRights);
    // The global namespace may be closed to this user: the session's own
    // still keeps programs of one session apart.
    if (!mutex) mutex = CreateMutexExA(OpenToEveryone(), MutexName(file, false).c_str(), 0, kRights);
    if (!mutex) throw ProfileError("Unable to write to " + file + ": its lock could not be made.");
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(wait.count()));
    // Abandoned: the program that held it ended, and the lock passed here.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      CloseHandle(mutex);
      throw ProfileError(LockRefusedMessage(file));
    }
    return std::shared_ptr<void>(mutex, [](HANDLE held) {
      ReleaseMutex(held);
      CloseHandle(held);
    });
  }
};

}  // namespace

std::unique_ptr<ProfileFile> CreateWin32ProfileFile() { return std::make_unique<Win32ProfileFile>(); }

}  // namespace tw
