#include "platform/memory/MemoryProfileFile.h"

#include "common/PathKey.h"
#include "common/Text.h"

namespace tw {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One parsed line of an INI file.
struct IniLine {
  enum Kind { Blank, Section, Entry } kind = Blank;
  std::string name;  // section or key
  std::string value;
  bool hasValue = false;
};

IniLine Parse(std::string_view line) {
  IniLine parsed;
  const std::string_view text = Trim(line);
  if (text.empty()) return parsed;
  if (text.front() == '[') {
    parsed.kind = IniLine::Section;
    const size_t close = text.find(']');
    parsed.name = Trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return parsed;
  }
  parsed.kind = IniLine::Entry;
  const size_t eq = text.find('=');
  parsed.name = Trim(text.substr(0, eq));
  if (eq != std::string_view::npos) {
    parsed.hasValue = true;
    parsed.value = Trim(text.substr(eq + 1));
  }
  return parsed;
}

// The lines of the first section of that name: [first entry line, end).
struct SectionRange {
  bool found = false;
  size_t header = 0;
  size_t begin = 0;
  size_t end = 0;      // the next section's header or the end of the file
  size_t lastEntry = 0;  // one past the last entry line (begin when none)
};

SectionRange FindSection(const std::vector<std::string>& lines, std::string_view section) {
  SectionRange range;
  for (size_t i = 0; i < lines.size(); ++i) {
    const IniLine line = Parse(lines[i]);
    if (range.found) {
      if (line.kind == IniLine::Section) {
        range.end = i;
        return range;
      }
      if (line.kind == IniLine::Entry) range.lastEntry = i + 1;
    } else if (line.kind == IniLine::Section && AsciiEqualsNoCase(line.name, Trim(section))) {
      range.found = true;
      range.header = i;
      range.begin = range.lastEntry = i + 1;
    }
  }
  range.end = lines.size();
  return range;
}

std::optional<size_t> FindKey(const std::vector<std::string>& lines, const SectionRange& range, std::string_view key) {
  for (size_t i = range.begin; i < range.end; ++i) {
    const IniLine line = Parse(lines[i]);
    if (line.kind == IniLine::Entry && AsciiEqualsNoCase(line.name, Trim(key))) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string MemoryProfileFile::ReadString(const std::string& file, std::string_view section, std::string_view key,
                                          std::string_view fallback) {
  if (!files_.FileExists(file)) return std::string(fallback);
  std::vector<std::string> lines;
  try {
    lines = files_.ReadLines(file);
  } catch (const FileError&) {
    return std::string(fallback);
  }
  const SectionRange range = FindSection(lines, section);
  const auto at = range.found ? FindKey(lines, range, key) : std::nullopt;
  if (!at) return std::string(fallback);
  const IniLine line = Parse(lines[*at]);
  // A value in matching quotes is read without them.
  const std::string_view value = line.value;
  const size_t n = value.size();
  if (n >= 2 && (value[0] == '"' || value[0] == '\'') && value[n - 1] == value[0])
    return std::string(value.substr(1, n - 2));
  return std::string(value);
}

void MemoryProfileFile::WriteString(const std::string& file, std::string_view section, std::string_view key,
                                    std::string_view value) {
  RequireNoNulPath(file);
  CheckProfileWrite(section, key, value);
  std::vector<std::string> lines;
  if (files_.FileExists(file)) {
    try {
      lines = files_.ReadLines(file);
    } catch (const FileError&) {
      throw ProfileError("Unable to write to " + file);
    }
  }
  const std::string entry = std::string(Trim(key)) + "=" + std::string(value);
  const SectionRange range = FindSection(lines, section);
  if (!range.found) {
    std::string header = "[";
    header.append(Trim(section)).append("]");
    lines.push_back(header);
    lines.push_back(entry);
  } else if (const auto at = FindKey(lines, range, key)) {
    lines[*at] = Parse(lines[*at]).name + "=" + std::string(value);
  } else {
    lines.insert(lines.begin() + static_cast<long>(range.lastEntry), entry);
  }
  try {
    files_.WriteLines(file, lines);
  } catch (const FileError&) {
    throw ProfileError("Unable to write to " + file);
  }
}

void MemoryProfileFile::DeleteKey(const std::string& file, std::string_view section, std::string_view key) {
  RequireNoNulPath(file);
  if (!files_.FileExists(file)) return;
  std::vector<std::string> lines;
  try {
    lines = files_.ReadLines(file);
  } catch (const FileError&) {
    throw ProfileError("Unable to write to " + file);
  }
  const SectionRange range = FindSection(lines, section);
  const auto at = range.found ? FindKey(lines, range, key) : std::nullopt;
  if (!at) return;
  lines.erase(lines.begin() + static_cast<long>(*at));
  try {
    files_.WriteLines(file, lines);
  } catch (const FileError&) {
    throw ProfileError("Unable to write to " + file);
  }
}

std::vector<std::string> MemoryProfileFile::ReadSection(const std::string& file, std::string_view section) {
  std::vector<std::string> result;
  if (!files_.FileExists(file)) return result;
  std::vector<std::string> lines;
  try {
    lines = files_.ReadLines(file);
  } catch (const FileError&) {
    return result;
  }
  const SectionRange range = FindSection(lines, section);
  if (!range.found) return result;
  for (size_t i = range.begin; i < range.end; ++i) {
    const IniLine line = Parse(lines[i]);
    if (line.kind == IniLine::Entry) result.push_back(line.hasValue ? line.name + "=" + line.value : line.name);
  }
  return result;
}

struct MemoryProfileFile::HeldLockFile {
  MemoryFileSystem& files;
  std::string path;
  ~HeldLockFile() { files.RemoveFile(path); }
};

std::shared_ptr<void> MemoryProfileFile::Lock(const std::string& file, std::chrono::milliseconds wait) {
  const std::string name = PathKey(file);
  auto held = locks_->Take(name, wait);
  if (!held) throw LockBusyError(LockRefusedMessage(file));
  // The lock file goes before the lock: the next holder makes it anew.
  struct Token {
    std::shared_ptr<void> lock;
    std::shared_ptr<HeldLockFile> file;
  };
  std::lock_guard guard(lockFilesMutex_);
  std::shared_ptr<HeldLockFile> lockFile = lockFiles_[name].lock();
  if (!lockFile) {
    const std::string path = LockFileName(file);
    // A file of that name that nobody holds was left by a program that
    // ended while holding it: it is taken over.
    if (files_.CreateNewFile(path, "") == FileSystem::CreateResult::Failed)
      throw ProfileError(LockFileRefusedMessage(file));
    lockFile.reset(new HeldLockFile{files_, path});
    lockFiles_[name] = lockFile;
  }
  return std::make_shared<Token>(Token{std::move(held), std::move(lockFile)});
}

}  // namespace tw
