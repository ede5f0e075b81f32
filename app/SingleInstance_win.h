#pragma once
// One Tidewall at a time. Every instance owns a hidden application window
// (the marker) that answers a registered question with a value only an
// instance gives; a starting instance asks each marker it finds and takes
// only an answer as proof that Tidewall runs. Any program may make a window
// of that class and title, so a marker that does not answer (or answers
// otherwise) holds nobody up.
#include <windows.h>

namespace tw {

// Ends this program ("Tidewall is already loaded.") while another instance
// runs; a restart as administrator (`handOver`) first waits for the one it
// takes over from to end. A marker that gives no answer is ignored, and the
// user is told that this instance starts anyway.
void CheckSingleInstance(bool handOver);

// This instance's marker.
HWND CreateApplicationWindow(HINSTANCE instance);

}  // namespace tw
