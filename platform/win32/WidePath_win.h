#pragma once
// Paths for the kernel's W calls. The A calls stop at 260 characters even in
// the "\\?\" form, so files deeper than that are reached only through the W
// calls with that form; within the limit a path is handed over as it is, so
// the system reads it exactly as the A call would have.
#include <string>

namespace tw {

// Longer than this, a path takes the "\\?\" form: CreateDirectory refuses a
// folder that leaves no room for an 8.3 name below the old limit.
inline constexpr size_t kWin32ShortPathLimit = 247;

// The path in UTF-16, read in the active code page as the A calls read it
// (UTF-8 under the manifest). A longer path is first made whole as the
// system makes it (GetFullPathNameW: "/" read as "\", "." and ".." steps
// and doubled separators taken out, a relative path put under the current
// folder), since the "\\?\" form takes every name literally; a share
// becomes "\\?\UNC\server\share\...". A path already in that form is kept.
std::wstring WidePath(const std::string& path);

// Wide text from the system back into the program's text.
std::string NarrowText(const wchar_t* text);

}  // namespace tw
