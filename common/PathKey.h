#pragma once
// Comparing Windows paths the way the file system does: two spellings of one
// path ("C:\Dir\..\dir\\X.EXE", "\\?\c:\dir\x.exe") give the same key.
#include <string>
#include <string_view>

namespace tw {

// The path with "/" read as "\", the "\\?\" and "\??\" prefixes dropped
// ("\\?\UNC\server" read as "\\server"), empty and "." steps dropped, ".."
// steps taking back the step before them (never the root), no trailing
// separator, and the letters A-Z upper-cased. Short (8.3) names are not
// expanded: that needs the file system.
std::string PathKey(std::string_view path);

inline bool SamePath(std::string_view a, std::string_view b) { return PathKey(a) == PathKey(b); }

}  // namespace tw
