#pragma once
// The ignore list: files the user trusts, which the file scanner skips. It is
// stored in section "Ignore" of Common.ini (one line "path=" per file) and
// mirrored during a run by the rows of the Ignore Manager panel's list IgList.
//
// IsIgnored is asked once per file the scanner would report, possibly from
// the file-scan worker: it answers from a case-folded count of the rows'
// paths under a shared lock, not by walking the rows. Two rows may hold the
// same path (adding a file twice in one run), so the count keeps the file
// ignored until its last row goes.
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/Prompter.h"
#include "platform/ProfileFile.h"
#include "signatures/SignatureTables.h"

namespace tw {

inline constexpr char kIgnoreSection[] = "Ignore";
inline constexpr char kIgnoreManagerTitle[] = "Ignore Manager";
inline constexpr int kIgnoreRowImage = 5;
inline constexpr int kNoImage = -1;

// A path the ignore list can keep as a key of section "Ignore" and read back
// unchanged (no "=", no line break, nothing a profile reader trims or takes
// for a comment or a section).
bool IsIgnoreListKey(std::string_view path);

struct TIgnoreRow {
  std::string Path;         // the caption
  std::string Description;  // ClassifyName of the path, or the finding's object name
  int ImageIndex = kNoImage;
};

class TIgnoreList {
 public:
  // The rows, for the view; changed only on the user-interface thread.
  const std::vector<TIgnoreRow>& Rows() const { return rows_; }
  int Selected = -1;  // the highlighted row
  // "Remove Item": initially disabled.
  bool RemoveItemEnabled = false;

  // Empties the view (the "Ignore Manager" link does so before it reloads).
  void Clear();
  // Appends one row per line of section "Ignore", in file order: caption the
  // text before the first "=", description ClassifyName(path, ProcessDb),
  // image 5. Does not empty the list first.
  void LoadIgnoreList(const IniFile& ini, const SignatureTable& processDb);
  // True when a row's path equals `path`, ignoring case. Safe from any thread.
  bool IsIgnored(std::string_view path) const;

  // Appends a row as adding from the results does: no image.
  void AddRow(std::string path, std::string description);

  // "Remove Item": asks, then deletes the highlighted row's line and the row.
  void Button9Click(IniFile& ini, Prompter& prompter);
  // A click in the list: "Remove Item" is enabled exactly when a row is highlighted.
  void IgListClick();

 private:
  void RemoveRowAt(size_t index);

  std::vector<TIgnoreRow> rows_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, int> folded_;  // lower-cased path -> number of rows
};

}  // namespace tw
