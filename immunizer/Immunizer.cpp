#include "immunizer/Immunizer.h"

#include <memory>

#include "common/Busy.h"
#include "immunizer/FirefoxPermissions.h"

namespace tw {
namespace {

// How many refused lines a report names before it only counts the rest.
constexpr size_t kNamedRefusals = 10;

bool IsCookieCategory(ImmunizerCategory category) {
  return category == ImmunizerCategory::Cookie || category == ImmunizerCategory::Firefox;
}

// Fills up to `width` and never cuts: "Blocked" at 33 gets 26 spaces, while a word already that
// long comes back as it is.
std::string Padded(std::string word, size_t width) {
  if (word.size() < width) word.append(width - word.size(), ' ');
  return word;
}

struct TAppliedText {
  const char* text;
  const char* title;
};

TAppliedText AppliedText(ImmunizerCategory category) {
  switch (category) {
    case ImmunizerCategory::Spyware:
      return {"The checked infections have been immunized and there will be no unwanted popup window appear during "
              "surfing.",
              "Infection Immunizer"};
    case ImmunizerCategory::Website:
      return {"The immunized website can be visited all the same,but it has been protected by Tidewall.There will be "
              "no internet threats during surfing.",
              "Website Immunizer"};
    case ImmunizerCategory::Cookie:
      return {"The checked items have been blocked,your online private info has been protected by Tidewall.",
              "Cookie Immunizer"};
    case ImmunizerCategory::Firefox:
      return {"The checked items have been blocked,your online private info has been protected by Tidewall.",
              "FireFox Protecter"};
  }
  return {"", ""};
}

void SetCaptions(ImmunizerCategory category, TImmunizerList& list) {
  size_t on = 0;
  // Each comparison adds 0 or 1. The stored state counts, not the check mark, so ticking a line
  // leaves the caption alone; 3 of 200 websites give "Status(3 Immunized)" and "Website
  // Address(Total 200)".
  for (const TImmunizerLine& line : list.Lines) on += line.State == ImmunityState::On;
  const std::string total = "(Total " + std::to_string(list.Lines.size()) + ")";
  switch (category) {
    case ImmunizerCategory::Spyware:
      list.LeftCaption = "Status(" + std::to_string(on) + " Immunized)";
      list.RightCaption = "Item Name" + total;
      break;
    case ImmunizerCategory::Website:
      list.LeftCaption = "Status(" + std::to_string(on) + " Immunized)";
      list.RightCaption = "Website Address" + total;
      break;
    default:
      list.LeftCaption = "Status(" + std::to_string(on) + " Blocked)";
      list.RightCaption = "Tracking Cookie Item" + total;
      break;
  }
}

}  // namespace

std::string StatusWord(ImmunizerCategory category, ImmunityState state) {
  if (!IsCookieCategory(category)) return state == ImmunityState::On ? "Immunized" : "Unimmunized";
  switch (state) {
    case ImmunityState::On: return "Blocked";
    case ImmunityState::Allowed: return "Allowed";
    default: return "Pending";
  }
}

std::string StatusText(ImmunizerCategory category, ImmunityState state) {
  if (IsCookieCategory(category)) return Padded(StatusWord(category, state), 33);
  // The two words are padded to different widths, so the names of
  // unimmunized lines stand two columns further left.
  return state == ImmunityState::On ? Padded("Immunized", 31) : Padded("Unimmunized", 29);
}

std::string LineText(ImmunizerCategory category, const TImmunizerLine& line) {
  return StatusText(category, line.State) + line.Entry.Name;
}

// TImmunizerPage::Step rounds its counter down to a multiple of this, taking a remainder by it, so
// no category may answer 0.
int LabelStep(ImmunizerCategory category) {
  switch (category) {
    case ImmunizerCategory::Spyware: return 95;
    case ImmunizerCategory::Firefox: return 5;
    default: return 25;
  }
}

const char* ListHeading(ImmunizerCategory category) {
  switch (category) {
    case ImmunizerCategory::Spyware: return "Infections Block List";
    case ImmunizerCategory::Website: return "Harmful Websites Block List";
    default: return "Tracking Cookies Block List";
  }
}

const std::vector<std::string>& Description(ImmunizerCategory category) {
  // Indexed by the category's enum value, so the groups must stay in the order of
  // ImmunizerCategory. Being static, the texts outlive the returned reference.
  static const std::vector<std::string> texts[kImmunizerCategoryCount] = {
      {"Immunize Spyware to", "block future Spyware ", "threat from ever being", "installed in your pc."},
      {"Protect your computer", "against internet threat", "and block the future ", "threats of harmful",
       "websites."},
      {"Protect your computer", "against tracking cookies", "that invade your privacy ", "and personal private",
       "information."},
      {"Protect FireFox browser ", "against tracking cookies", "that invade your privacy ", "and personal private",
       "information."},
  };
  return texts[static_cast<size_t>(category)];
}

namespace {

// The first refusal gives the reason; any refusal of rights is marked.
void NoteRefusal(TApplyOutcome& outcome, const std::runtime_error& error) {
  if (outcome.Reason.empty()) outcome.Reason = error.what();
  const auto* registry = dynamic_cast<const RegistryError*>(&error);
  if (registry && registry->Status() == RegStatus::Refused) outcome.NeedsAdministrator = true;
}

}  // namespace

TImmunizer::TImmunizer(Platform platform, TBackups& backups, const std::string& dataPath, const SignatureSet& tables,
                       Prompter& prompter, TElevation* elevation)
    : platform_(platform),
      backups_(backups),
      record_(platform_.files, platform_.profiles, dataPath + kImmunityRecordName),
      tables_(tables),
      prompter_(prompter),
      elevation_(elevation) {}

// selected_ is set before the load so that the progress callback already sees the new category. A
// list that has lines is not read again, which keeps check marks not yet applied. The fallback
// call goes one level deep, since the Firefox test concerns that category alone.
void TImmunizer::SelectCategory(ImmunizerCategory category, const TImmunizerProgress& progress) {
  if (busy_) return;
  selected_ = category;
  if (!Of(category).Lines.empty()) return;
  if (category == ImmunizerCategory::Firefox && !FindFirefoxProfile(platform_).Installed) {
    prompter_.Message(kNoFirefoxText, kApplicationTitle, PromptIcon::None, PromptButtons::Ok);
    SelectCategory(ImmunizerCategory::Spyware, progress);
    return;
  }
  Load(category, progress);
}

bool TImmunizer::Load(ImmunizerCategory category, const TImmunizerProgress& progress) {
  if (busy_) return false;
  TBusy busy(busy_);
  return LoadLines(category, progress);
}

bool TImmunizer::LoadLines(ImmunizerCategory category, const TImmunizerProgress& progress, bool warn) {
  TImmunizerList& list = Of(category);
  list = {};
  const std::unique_ptr<TImmunityStore> store = MakeImmunityStore(category, platform_, backups_, record_);
  try {
    if (!store->Open()) return false;
  } catch (const std::runtime_error& error) {
    if (warn) prompter_.Message(error.what(), CategoryName(category), PromptIcon::Warning, PromptButtons::Ok);
    return false;
  }
  std::vector<TImmunizerEntry> entries = ImmunizerEntries(category, tables_);
  std::vector<TImmunizerLine> lines;
  lines.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    if (progress && !progress(i, entries.size())) return false;
    ImmunityState state = ImmunityState::Off;
    try {
      state = store->Read(entries[i]);
    } catch (const std::runtime_error&) {
      // An entry that cannot be read shows as not protected.
    }
    lines.push_back({std::move(entries[i]), state, state == ImmunityState::On});
  }
  list.Lines = std::move(lines);
  SetCaptions(category, list);
  return true;
}

void TImmunizer::LoadAll() {
  for (const ImmunizerCategory category : kImmunizerCategories) Load(category);
}

void TImmunizer::SetChecked(size_t line, bool checked) {
  std::vector<TImmunizerLine>& lines = Of(selected_).Lines;
  if (line < lines.size()) lines[line].Checked = checked;
}

void TImmunizer::SelectAll() {
  for (TImmunizerLine& line : Of(selected_).Lines) line.Checked = true;
}

void TImmunizer::DeselectAll() {
  for (TImmunizerLine& line : Of(selected_).Lines) line.Checked = false;
}

TApplyOutcome TImmunizer::ApplySettings(const TImmunizerProgress& progress) {
  TApplyOutcome outcome;
  if (busy_) return outcome;
  TBusy busy(busy_);
  const ImmunizerCategory category = selected_;
  const std::vector<TImmunizerLine>& lines = Of(category).Lines;
  record_.Load();
  const std::unique_ptr<TImmunityStore> store = MakeImmunityStore(category, platform_, backups_, record_);
  bool opened = false;
  try {
    opened = store->Open();
  } catch (const std::runtime_error& error) {
    // The permission file cannot be read: nothing could be written.
    for (const TImmunizerLine& line : lines)
      if (line.Checked != (line.State == ImmunityState::On)) outcome.Refused.push_back(line.Entry.Name);
    NoteRefusal(outcome, error);
  }
  if (opened && !PutLines(category, *store, progress, outcome)) return outcome;
  if (opened || !outcome.Refused.empty()) {
    Report(category, outcome);
  } else if (!outcome.Reason.empty()) {
    // No line to name: the list is empty because its load failed the same
    // way. What failed is told, never a success.
    prompter_.Message(outcome.Reason + "\r\n\r\nNothing was changed.", AppliedText(category).title,
                      PromptIcon::Warning, PromptButtons::Ok);
  } else {
    prompter_.Message(kNoFirefoxText, kApplicationTitle, PromptIcon::None, PromptButtons::Ok);
  }
  // A store that could not be opened was just reported.
  LoadLines(category, progress, opened);
  return outcome;
}

bool TImmunizer::PutLines(ImmunizerCategory category, TImmunityStore& store, const TImmunizerProgress& progress,
                          TApplyOutcome& outcome) {
  const std::vector<TImmunizerLine>& lines = Of(category).Lines;
  // Everything the lines will overwrite or delete is one backup, written
  // before the first change.
  TBackupBatch batch = backups_.BeginBatch(CategoryName(category), "Apply Settings");
  std::vector<bool> changes(lines.size(), false);
  for (size_t i = 0; i < lines.size(); ++i) {
    // A close before the backup is written changes nothing.
    if (progress && !progress(i, lines.size())) return false;
    try {
      const TImmunityStore::TPutResult planned = store.Prepare(lines[i].Entry, lines[i].Checked, batch);
      changes[i] = planned.Changed;
      if (planned.KeptOthers) outcome.Kept.push_back(lines[i].Entry.Name);
    } catch (const std::runtime_error& error) {
      outcome.Refused.push_back(lines[i].Entry.Name);
      NoteRefusal(outcome, error);
    }
  }
  try {
    batch.Save();
  } catch (const BackupError& error) {
    // Without its backup no line may change.
    for (size_t i = 0; i < lines.size(); ++i)
      if (changes[i]) outcome.Refused.push_back(lines[i].Entry.Name);
    NoteRefusal(outcome, error);
    return true;
  }
  bool stopped = false;
  std::vector<std::string> changed;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A close stops the Apply between two lines; what was put is kept.
    if (progress && !progress(i, lines.size())) {
      stopped = true;
      break;
    }
    if (!changes[i]) continue;
    try {
      if (store.Put(lines[i].Entry, lines[i].Checked).Changed) changed.push_back(lines[i].Entry.Name);
    } catch (const std::runtime_error& error) {
      outcome.Refused.push_back(lines[i].Entry.Name);
      NoteRefusal(outcome, error);
    }
  }
  try {
    store.Commit();
    outcome.Written = changed.size();
  } catch (const std::runtime_error& error) {
    outcome.Refused.insert(outcome.Refused.end(), changed.begin(), changed.end());
    NoteRefusal(outcome, error);
    // Nothing was written: what the puts noted is not so.
    record_.Load();
    return !stopped;
  }
  try {
    record_.Save();
  } catch (const FileError&) {
    outcome.RecordError = "The record of the protection Tidewall set could not be written in " + record_.File() +
                          ": Deselect All will leave that protection as it is.";
  }
  return !stopped;
}

TApplyOutcome TImmunizer::EnableAllProtection(const TImmunizerProgress& progress) {
  if (busy_) return {};
  if (Of(selected_).Lines.empty()) {
    // Quietly: when the store still cannot be used, the Apply tells why.
    TBusy busy(busy_);
    LoadLines(selected_, {}, false);
  }
  SelectAll();
  return ApplySettings(progress);
}

void TImmunizer::Report(ImmunizerCategory category, const TApplyOutcome& outcome) {
  const TAppliedText applied = AppliedText(category);
  // Protection someone else set, and a record that could not be kept, are
  // told after what was done.
  std::string notes;
  if (!outcome.Kept.empty())
    notes += "\r\n\r\n" + std::to_string(outcome.Kept.size()) +
             (outcome.Kept.size() == 1 ? " line keeps its protection" : " lines keep their protection") +
             ": Tidewall did not set it (you, a policy or another program did), so it was not taken back.";
  if (!outcome.RecordError.empty()) notes += "\r\n\r\n" + outcome.RecordError;
  if (outcome.Refused.empty()) {
    prompter_.Message(applied.text + notes, applied.title,
                      outcome.RecordError.empty() ? PromptIcon::Information : PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  std::string text = std::to_string(outcome.Written) + (outcome.Written == 1 ? " line was" : " lines were") +
                     " written; " + std::to_string(outcome.Refused.size()) +
                     (outcome.Refused.size() == 1 ? " line" : " lines") + " could not be:\r\n";
  for (size_t i = 0; i < outcome.Refused.size() && i < kNamedRefusals; ++i) text += outcome.Refused[i] + "\r\n";
  if (outcome.Refused.size() > kNamedRefusals)
    text += "and " + std::to_string(outcome.Refused.size() - kNamedRefusals) + " more\r\n";
  text += "\r\n" + outcome.Reason + notes;
  if (outcome.NeedsAdministrator && elevation_)
    elevation_->TellRefused(text, applied.title);
  else
    prompter_.Message(text, applied.title, PromptIcon::Warning, PromptButtons::Ok);
}

}  // namespace tw
