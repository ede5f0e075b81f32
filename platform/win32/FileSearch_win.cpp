// Folder listings one entry at a time through FindFirstFileExW /
// FindNextFileW, asking for the basic information in large batches where the
// system offers that. The W calls with the "\\?\" form list folders deeper
// than 260 characters (WidePath_win.h).
#include <windows.h>

#include "platform/win32/WidePath_win.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

void Fill(const WIN32_FIND_DATAW& found, FileEntry& entry) {
  entry.name = NarrowText(found.cFileName);
  entry.attributes = found.dwFileAttributes;
  entry.size = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? 0
                   : (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

class Win32FileSearch final : public FileSearch {
 public:
  Win32FileSearch(HANDLE search, const WIN32_FIND_DATAW& first) : search_(search), found_(first) {}
  ~Win32FileSearch() override { FindClose(search_); }

  bool Next(FileEntry& entry) override {
    if (pending_) {
      pending_ = false;
    } else if (!FindNextFileW(search_, &found_)) {
      return false;
    }
    Fill(found_, entry);
    return true;
  }

 private:
  HANDLE search_;
  WIN32_FIND_DATAW found_;
  bool pending_ = true;
};

class Win32FileSearcher final : public FileSearcher {
 public:
  std::unique_ptr<FileSearch> Open(const std::string& mask) override {
    if (mask.find('\0') != std::string::npos) return nullptr;
    const std::wstring wide = WidePath(mask);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    // Systems before Windows 7 know neither the basic level nor large batches.
    if (search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
      search = FindFirstFileW(wide.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32FileSearch>(search, found);
  }
};

}  // namespace

std::unique_ptr<FileSearcher> CreateWin32FileSearcher() { return std::make_unique<Win32FileSearcher>(); }

}  // namespace tw
