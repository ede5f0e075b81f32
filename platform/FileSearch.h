#pragma once
// A folder listing read one entry at a time, as FindFirstFile / FindNextFile
// return them: a walk over a folder of any size holds one entry, not the
// whole listing.
#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace tw {

// FILE_ATTRIBUTE_REPARSE_POINT: a junction or symbolic link.
inline constexpr uint32_t kReparsePointAttribute = 0x400;

// An open search. Closed when the object goes away.
class FileSearch {
 public:
  virtual ~FileSearch() = default;
  // The next entry ("." and ".." included where the system lists them);
  // false when no entry is left.
  virtual bool Next(FileEntry& entry) = 0;
};

// Open may be called from several threads at once (the file stage lists
// several folders at a time); each search is read by one thread at a time,
// not always the one that opened it.
class FileSearcher {
 public:
  virtual ~FileSearcher() = default;
  // Starts a search of the mask (a folder plus a pattern, e.g. "C:\dir\*.*"),
  // all attributes. nullptr when nothing matches or the folder cannot be
  // searched.
  virtual std::unique_ptr<FileSearch> Open(const std::string& mask) = 0;
};

}  // namespace tw
