#pragma once
// The immunizer page's logic: four categories (immunizer/ImmunizerEntries.h),
// each a block list loaded from its store (immunizer/ImmunityStore.h) on its
// first selection and after each Apply, with the check marks the user sets;
// "Select All", "Deselect All", "Apply Settings" and "Enable All Protection"
// act on the selected category only.
//
// Loading only reads. Apply changes only the lines whose check mark differs
// from what is stored, after saving everything it overwrites or deletes as
// one backup; it takes back only protection Tidewall set (the record,
// immunizer/ImmunityRecord.h), reports how many lines it wrote, which the
// system refused and which keep protection someone else set, and loads the
// list again so it shows the truth. A load or an
// Apply lets the window's messages run between lines (the progress callback);
// while one runs the others are refused, and a load can be abandoned (the
// window closes), leaving the list empty to be loaded on the next selection.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "immunizer/ImmunityStore.h"
#include "immunizer/ImmunizerEntries.h"
#include "pagekit/Elevation.h"
#include "pagekit/AppContext.h"

namespace tw {

inline constexpr char kNoFirefoxText[] = "No Mozilla FireFox installed.";

struct TImmunizerLine {
  TImmunizerEntry Entry;
  ImmunityState State = ImmunityState::Off;
  bool Checked = false;
};

struct TImmunizerList {
  std::vector<TImmunizerLine> Lines;
  // The two caption buttons above the list.
  std::string LeftCaption = "Status";
  std::string RightCaption = "Item Name";
};

// The padded status word a line begins with.
std::string StatusText(ImmunizerCategory category, ImmunityState state);
// The status word alone ("Immunized", "Pending"...).
std::string StatusWord(ImmunizerCategory category, ImmunityState state);
// Status text followed directly by the entry's text.
std::string LineText(ImmunizerCategory category, const TImmunizerLine& line);
// Lines between two updates of the loading label.
int LabelStep(ImmunizerCategory category);
// The heading above a category's list and its description lines.
const char* ListHeading(ImmunizerCategory category);
const std::vector<std::string>& Description(ImmunizerCategory category);

// Called before line `done` of `total` is loaded or applied (done runs from
// 0); lets the window's messages run. False abandons a load.
using TImmunizerProgress = std::function<bool(size_t done, size_t total)>;

// What an Apply did.
struct TApplyOutcome {
  size_t Written = 0;
  std::vector<std::string> Refused;  // the entries' texts
  std::string Reason;                // the first refusal's message
  // Unchecked lines whose protection Tidewall did not set: it stays.
  std::vector<std::string> Kept;
  // Why the record of Tidewall's own protection could not be written.
  std::string RecordError;
  // A write was refused for lack of rights (the kill bits are machine-wide).
  bool NeedsAdministrator = false;
};

class TImmunizer {
 public:
  // `platform` is the system as the user running the program may change it;
  // `dataPath` the data folder (ending in "\"), which keeps the record.
  // With `elevation`, a refusal for lack of rights is told through it (in
  // the window, with the restart as administrator offered).
  TImmunizer(Platform platform, TBackups& backups, const std::string& dataPath, const SignatureSet& tables,
             Prompter& prompter, TElevation* elevation = nullptr);

  ImmunizerCategory Selected() const { return selected_; }
  const TImmunizerList& List(ImmunizerCategory category) const { return Of(category); }
  const TImmunizerList& SelectedList() const { return Of(selected_); }
  bool Busy() const { return busy_; }

  // A link: selects the category and loads its list when it has no lines.
  // Firefox not installed: says so and selects the Spyware Immunizer.
  void SelectCategory(ImmunizerCategory category, const TImmunizerProgress& progress = {});
  // Loads a category's list from the system (nothing is shown when Firefox
  // is missing: the list stays empty). False when it was abandoned, refused
  // while busy, or Firefox is missing.
  bool Load(ImmunizerCategory category, const TImmunizerProgress& progress = {});
  // Every category, quietly (the console's list).
  void LoadAll();

  void SetChecked(size_t line, bool checked);
  // "Select All" / "Deselect All": the selected category's check marks.
  void SelectAll();
  void DeselectAll();
  // "Apply Settings": writes the selected category's check marks, tells the
  // user what happened and loads the list again. A progress that answers
  // false (the program closing) stops it between two lines: the lines put so
  // far are kept (and committed), and nothing is reported or reloaded.
  TApplyOutcome ApplySettings(const TImmunizerProgress& progress = {});
  // "Enable All Protection": Select All, then Apply Settings; a list that
  // is empty (its load failed) is loaded first, and when its store cannot
  // be used the user is told why and nothing is changed.
  TApplyOutcome EnableAllProtection(const TImmunizerProgress& progress = {});

 private:
  TImmunizerList& Of(ImmunizerCategory category) { return lists_[static_cast<size_t>(category)]; }
  const TImmunizerList& Of(ImmunizerCategory category) const { return lists_[static_cast<size_t>(category)]; }
  // `warn`: tell the user when the category's store cannot be read.
  bool LoadLines(ImmunizerCategory category, const TImmunizerProgress& progress, bool warn = true);
  // Prepares every line into one backup, writes it, then puts the lines;
  // false when a close stopped it.
  bool PutLines(ImmunizerCategory category, TImmunityStore& store, const TImmunizerProgress& progress,
                TApplyOutcome& outcome);
  void Report(ImmunizerCategory category, const TApplyOutcome& outcome);

  Platform platform_;
  TBackups& backups_;
  TImmunityRecord record_;
  const SignatureSet& tables_;
  Prompter& prompter_;
  TElevation* elevation_;
  std::array<TImmunizerList, kImmunizerCategoryCount> lists_;
  ImmunizerCategory selected_ = ImmunizerCategory::Spyware;
  bool busy_ = false;
};

}  // namespace tw
