#pragma once
// Where the process looks for the system libraries it loads on first use.

namespace tw {

// Libraries named without a path come from the system folder alone: never
// from the program's folder or the current one, where anyone who may write
// there could plant a "version.dll" that an elevated Tidewall would run.
// Called first thing in each program, before any library loads on demand.
void LoadLibrariesFromSystemFolderOnly();

}  // namespace tw
