// INI files through GetPrivateProfileStringA / WritePrivateProfileStringA,
// with buffers that grow until the whole text fits; a file's lock is its
// lock file (ProfileLock_win.h).
#include <windows.h>

#include "platform/win32/ProfileLock_win.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// Stands for "no such key": no INI value can hold these control characters.
constexpr char kMissing[] = "\x01\x02tidewall-missing\x02\x01";

bool FileExists(const std::string& file) {
  const DWORD attributes = GetFileAttributesA(file.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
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
    return TakeProfileLock(file, wait);
  }
};

}  // namespace

std::unique_ptr<ProfileFile> CreateWin32ProfileFile() { return std::make_unique<Win32ProfileFile>(); }

}  // namespace tw
