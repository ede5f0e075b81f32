#include "pagekit/IgnoreList.h"

#include "common/Text.h"

namespace tw {

bool IsIgnoreListKey(std::string_view path) {
  if (path.empty() || path.front() == ';' || path.front() == '[' || path.front() == ' ' || path.front() == '\t' ||
      path.back() == ' ' || path.back() == '\t')
    return false;
  for (char c : path)
    if (c == '=' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

void TIgnoreList::Clear() {
  std::unique_lock lock(mutex_);
  rows_.clear();
  folded_.clear();
  Selected = -1;
}

void TIgnoreList::LoadIgnoreList(const IniFile& ini, const SignatureTable& processDb) {
  for (const std::string& line : ini.ReadSectionValues(kIgnoreSection)) {
    std::string path = KeyOf(line);
    std::string description = ClassifyName(path, processDb);
    std::unique_lock lock(mutex_);
    ++folded_[AsciiLower(path)];
    rows_.push_back({std::move(path), std::move(description), kIgnoreRowImage});
  }
}

bool TIgnoreList::IsIgnored(std::string_view path) const {
  const std::string folded = AsciiLower(path);
  std::shared_lock lock(mutex_);
  return folded_.count(folded) != 0;
}

void TIgnoreList::AddRow(std::string path, std::string description) {
  std::unique_lock lock(mutex_);
  ++folded_[AsciiLower(path)];
  rows_.push_back({std::move(path), std::move(description), kNoImage});
}

void TIgnoreList::RemoveRowAt(size_t index) {
  std::unique_lock lock(mutex_);
  const auto it = folded_.find(AsciiLower(rows_[index].Path));
  if (it != folded_.end() && --it->second == 0) folded_.erase(it);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  if (Selected == static_cast<int>(index)) Selected = -1;
  else if (Selected > static_cast<int>(index)) --Selected;
}

void TIgnoreList::Button9Click(IniFile& ini, Prompter& prompter) {
  if (prompter.Message("Do you want to remove the selected item?", kIgnoreManagerTitle, PromptIcon::Question,
                       PromptButtons::YesNo) != PromptAnswer::Yes)
    return;
  if (Selected >= 0 && Selected < static_cast<int>(rows_.size())) {
    const size_t index = static_cast<size_t>(Selected);
    ini.DeleteKey(kIgnoreSection, rows_[index].Path);
    RemoveRowAt(index);
  }
  if (rows_.empty()) RemoveItemEnabled = false;
}

void TIgnoreList::IgListClick() { RemoveItemEnabled = Selected >= 0 && Selected < static_cast<int>(rows_.size()); }

}  // namespace tw
