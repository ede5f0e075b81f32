#pragma once
// The Quarantine Manager page's logic: the list QuaList, a view of the
// quarantine register rebuilt each time the page is entered, and its restore,
// delete, properties and menu handlers. The Win32 page only shows these rows.
#include <string>
#include <vector>

#include "common/Prompter.h"
#include "pagekit/Quarantine.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "signatures/SignatureTables.h"

namespace tw {

inline constexpr int kQuarantineRowImage = 18;
inline constexpr char kQuarantineManagerTitle[] = "Quarantine Manager";

struct TQuaRow {
  std::string FileName;      // caption: the register key
  std::string Description;   // ClassifyName of the original file name against ProcessDb
  std::string Size;          // whole kilobytes followed by "KB"
  std::string OriginalPath;  // the register value
  bool Checked = false;
  int ImageIndex = kQuarantineRowImage;
};

// Enabled state of the menu items that need a highlighted row. "Selece All",
// "Deselect All" and the two tool buttons are always enabled.
struct TQuaMenuState {
  bool RestoreFile = false;
  bool DeleteFile = false;
  bool FileProperty = false;
};

class TQuarantineManager {
 public:
  TQuarantineManager(TQuarantine& quarantine, FileSystem& files, Shell& shell, const SignatureTable& processDb,
                     Prompter& prompter);

  std::vector<TQuaRow> QuaList;
  int Selected = -1;  // the highlighted row
  // Disabled until the menu first opens with a row highlighted.
  TQuaMenuState Menu;

  // Navigation item "Quarantine Manager": refills the list from the register
  // (the page then shows it).
  void RzGroup6Items1Click();
  // Restores the checked rows, last to first. A row whose file could not be
  // put back stays, with its register line, and one message names them all.
  void RestoreFile1Click();
  // Deletes the checked rows' files for good, last to first; a file that
  // could not be deleted keeps its row and line and is named in a message.
  void DeleteFile3Click();
  // The properties sheet of the highlighted row's file.
  void ViewProperty1Click();
  void SeleceAll1Click();
  void DeselectAll1Click();
  void PMQuaPopup();

 private:
  static TQuarantineEntry EntryOf(const TQuaRow& row) { return {row.FileName, row.OriginalPath}; }
  void RemoveRow(size_t index);
  void ReportFailures(const std::vector<std::string>& failures);

  TQuarantine& quarantine_;
  FileSystem& files_;
  Shell& shell_;
  const SignatureTable& processDb_;
  Prompter& prompter_;
};

}  // namespace tw
