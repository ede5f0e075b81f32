#include "immunizer/ImmunityRecord.h"

#include "common/Text.h"

namespace tw {
namespace {

// A real record holds one line per protected entry, a few hundred
// thousand bytes; a larger file is no record of ours.
constexpr uint64_t kMaxRecordFile = 16u << 20;

std::string PlaceKey(const TProtectionPlace& place) {
  return place.Category + "\t" + place.View + "\t" + AsciiLower(place.Key);
}

}  // namespace

std::map<std::string, std::string> ParseImmunityRecord(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> entries;
  for (const std::string& line : lines) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(std::string_view(line).substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() != 4 || fields[0].empty() || fields[2].empty()) continue;
    entries[PlaceKey({std::string(fields[0]), std::string(fields[1]), std::string(fields[2])})] =
        std::string(fields[3]);
  }
  return entries;
}

TImmunityRecord::TImmunityRecord(FileSystem& files, ProfileFile& locks, std::string file)
    : files_(files), locks_(locks), file_(std::move(file)) {}

std::map<std::string, std::string> TImmunityRecord::Read() {
  try {
    const std::optional<uint64_t> size = files_.FileSize(file_);
    if (!size || *size > kMaxRecordFile) return {};
    return ParseImmunityRecord(SplitLines(files_.ReadBytes(file_, kMaxRecordFile)));
  } catch (const FileError&) {
    return {};
  }
}

void TImmunityRecord::Load() {
  entries_ = Read();
  added_.clear();
  removed_.clear();
}

std::optional<std::string> TImmunityRecord::Previous(const TProtectionPlace& place) const {
  const auto found = entries_.find(PlaceKey(place));
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void TImmunityRecord::Add(const TProtectionPlace& place, std::string previous) {
  const std::string key = PlaceKey(place);
  removed_.erase(key);
  added_[key] = previous;
  entries_[key] = std::move(previous);
}

void TImmunityRecord::Remove(const TProtectionPlace& place) {
  const std::string key = PlaceKey(place);
  added_.erase(key);
  removed_.insert(key);
  entries_.erase(key);
}

void TImmunityRecord::Save() {
  if (added_.empty() && removed_.empty()) return;
  // The data folder is made at start-up; one that went since is made again
  // (before the lock, whose file lies there too).
  const std::string folder = file_.substr(0, file_.find_last_of('\\'));
  if (!folder.empty() && !files_.FolderExists(folder)) files_.CreateFolder(folder);
  std::shared_ptr<void> held;
  try {
    held = locks_.Lock(file_, LockWait);
  } catch (const ProfileError&) {
    throw FileError(file_);
  }
  std::map<std::string, std::string> entries = Read();
  for (const std::string& key : removed_) entries.erase(key);
  for (const auto& [key, previous] : added_) entries[key] = previous;
  std::vector<std::string> lines = {"# The protection Tidewall set, which Deselect All may take back.",
                                    "# category\tview\tkey\tbefore"};
  for (const auto& [key, previous] : entries) lines.push_back(key + "\t" + previous);
  files_.WriteLines(file_, lines);
  entries_ = std::move(entries);
  added_.clear();
  removed_.clear();
}

}  // namespace tw
