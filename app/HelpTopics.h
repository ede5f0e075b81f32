#pragma once
// The help file and its topics. The help is Tdw.chm beside the program,
// compiled from the pages of help/ (tools/helpfile/build_chm.py): F1 opens
// it at the topic of the page on screen, "Help" and the tray's "Get Help"
// at its contents. Only this file of the program folder is ever opened.
#include <string>
#include <string_view>

namespace tw {

inline constexpr char kHelpFile[] = "Tdw.chm";
// The help's own viewer, in the Windows folder; it opens a file at a topic.
inline constexpr char kHelpViewer[] = "hh.exe";

// The help page, and its section, that tell about page `page`, as its line
// of the page table names them ("tools.html#startup"); the contents page
// for a page with none.
std::string_view HelpTopicOfPage(int page);

// What the help viewer is given to open `helpFile` at `topic`, quoted for
// the blanks of the path: "C:\Program Files\Tidewall\Tdw.chm::/tools.html#startup".
std::string HelpTopicArgument(const std::string& helpFile, std::string_view topic);

}  // namespace tw
