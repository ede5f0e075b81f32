#pragma once
// All the fakes wired together: the file system records restart requests in
// the registry, INI files and the shell see the same files. The registry's
// user is a standard user unless asked otherwise.
#include "platform/Platform.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryProfileFile.h"
#include "platform/memory/MemoryRegistry.h"
#include "platform/memory/MemoryShell.h"
#include "platform/memory/MemorySystemInfo.h"

namespace tw {

struct MemoryPlatform {
  explicit MemoryPlatform(MemoryRegistry::User user = MemoryRegistry::User::Standard) : registry(user) {}

  MemoryRegistry registry;
  MemoryFileSystem files{&registry};
  MemoryProfileFile profiles{files};
  MemoryShell shell{files};
  MemorySystemInfo system;

  Platform Get() { return Platform{registry, profiles, files, shell, system}; }
};

}  // namespace tw
