#pragma once
// The lock of an INI file or a backup index (ProfileFile::Lock): its lock
// file, opened without sharing. Does not include <windows.h>.
#include <chrono>
#include <memory>
#include <string>

namespace tw {

// Held until the returned object goes away; taken again freely by the
// thread that holds it. LockBusyError after `wait`, ProfileError when the
// lock file cannot be made.
std::shared_ptr<void> TakeProfileLock(const std::string& file, std::chrono::milliseconds wait);

}  // namespace tw
