#pragma once
// All the fakes wired together: the file system records restart requests in
// the registry, INI files and the shell see the same files.
//
// The user: made for a user, the registry, the files and the elevation are
// that user's (an administrator's platform runs elevated). Made without
// one, the registry is a standard user's over files that grant every change
// and a run that is not elevated: the file rights came after most tests
// were written, and a test that checks them picks its user.
#include <memory>

#include "platform/Platform.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryProfileFile.h"
#include "platform/memory/MemoryRegistry.h"
#include "platform/memory/MemoryShell.h"
#include "platform/memory/MemorySystemInfo.h"

namespace tw {

struct MemoryPlatform {
  using User = MemoryRegistry::User;
  MemoryPlatform() : MemoryPlatform(User::Standard, MemoryFileSystem::User::Administrator) {}
  explicit MemoryPlatform(User user)
      : MemoryPlatform(user, user == User::Administrator ? MemoryFileSystem::User::Administrator
                                                         : MemoryFileSystem::User::Standard) {
    system.elevated = user == User::Administrator;
  }

  MemoryRegistry registry;
  MemoryFileSystem files;
  MemoryProfileFile profiles{files};
  MemoryShell shell{files};
  MemorySystemInfo system;

  Platform Get() { return Platform{registry, profiles, files, shell, system}; }
  // The same fakes as an elevated administrator's program sees them, for a
  // second run beside this one (valid while this object lives). INI files
  // are read and written with the administrator's rights.
  Platform Elevated() {
    if (!adminProfiles_) adminProfiles_ = std::make_unique<MemoryProfileFile>(files.Administrator(), profiles.Locks());
    return Platform{registry.Administrator(), *adminProfiles_, files.Administrator(), shell, system.AsElevated()};
  }

 private:
  MemoryPlatform(User user, MemoryFileSystem::User filesUser) : registry(user), files(&registry, filesUser) {}

  std::unique_ptr<MemoryProfileFile> adminProfiles_;
};

}  // namespace tw
