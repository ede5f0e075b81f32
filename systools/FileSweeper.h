#pragma once
// The file sweeper: the user picks a file and Windows deletes it at the next
// start, before anything can load it again.
#include "pagekit/AppContext.h"

namespace tw {

inline constexpr char kFileSweeperTitle[] = "File Sweeper";
inline constexpr char kSweepDoneText[] = "The selected file will be remove next time the computer is rebooted.";
inline constexpr char kSweepFailedText[] =
    "The selected file could not be scheduled for removal. Windows lets only a program run as administrator "
    "delete files at the next restart.";

inline constexpr char kSweepRedirectedText[] =
    "The selected file was not scheduled for removal: its path leads through a junction or link to another "
    "place, so Windows could delete another file at the next restart.";

// The navigation bar's "File Sweeper": asks for a file and schedules its
// deletion; the closing message says whether the request was taken. A path
// that leads through a junction or link (or to one) is not scheduled: the
// request names a path, which Windows follows when it restarts.
void RzGroup2Items6Click(TAppContext& context);

}  // namespace tw
