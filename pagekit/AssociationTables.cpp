#include "pagekit/AssociationTables.h"

namespace tw {

AssociationTables MakeAssociationTables(std::string_view windowsDir) {
  AssociationTables tables{
      {"\\regedit\\shell\\open\\command", "\\exefile\\shell\\open\\command", "\\comfile\\shell\\open\\command",
       "\\batfile\\shell\\open\\command", "\\cmdfile\\shell\\open\\command", "\\piffile\\shell\\open\\command",
       "\\scrfile\\shell\\open\\command", "\\txtfile\\shell\\open\\command", "\\inifile\\shell\\open\\command",
       "\\hlpfile\\shell\\open\\command", "\\chm.file\\shell\\open\\command", "\\htmlfile\\shell\\open\\command",
       "\\Paint.Picture\\shell\\open\\command", "\\giffile\\shell\\open\\command", "\\jpegfile\\shell\\open\\command",
       "\\pjpegfile\\shell\\open\\command", "\\SoundRec\\shell\\open\\command", "\\mp3file\\shell\\open\\command",
       "\\Windows Media Video\\Shell\\Open\\Command", "\\AVIFile\\shell\\open\\command"},
      {"REGEDIT.EXE %1", "\"%1\" %*", "\"%1\" %*", "\"%1\" %*", "\"%1\" %*", "\"%1\" %*", "\"%1\" /S",
       "NOTEPAD.EXE %1", "NOTEPAD.EXE %1", "WINHLP32.EXE %1", ""},
  };
  // "$" in the template stands for the Windows folder.
  const std::string helpViewer = "\"$\\HH.EXE\" %1";
  std::string& command = tables.AssocDefaultCommands[10];
  for (const char c : helpViewer) {
    if (c == '$')
      command += windowsDir;
    else
      command += c;
  }
  return tables;
}

}  // namespace tw
