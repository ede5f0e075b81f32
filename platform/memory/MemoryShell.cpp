#include "platform/memory/MemoryShell.h"

#include "common/Text.h"

namespace tw {
namespace {

// E_FAIL, what loading a file that is no shortcut gives.
constexpr int32_t kLoadFailed = static_cast<int32_t>(0x80004005u);
// E_ACCESSDENIED, what saving a file the user may not write gives.
constexpr int32_t kAccessDenied = static_cast<int32_t>(0x80070005u);
// How the fake keeps a shortcut it saved: this mark, the target, a NUL, the
// arguments.
constexpr char kSavedShortcutMark[] = "\x01TwMemoryShortcut\n";

class MemoryVersionResource final : public VersionResource {
 public:
  explicit MemoryVersionResource(MemoryShell::VersionValues values) : values_(std::move(values)) {}
  std::optional<std::string> QueryString(const std::string& subBlock) override { return Find(subBlock); }
  std::optional<std::string> QueryBinary(const std::string& subBlock) override { return Find(subBlock); }

 private:
  // Sub-block names compare without regard to letter case, as VerQueryValue's do.
  std::optional<std::string> Find(const std::string& subBlock) const {
    for (const auto& [name, value] : values_)
      if (AsciiEqualsNoCase(name, subBlock)) return value;
    return std::nullopt;
  }
  MemoryShell::VersionValues values_;
};

}  // namespace

intptr_t MemoryShell::Open(const std::string& target) {
  RequireNoNulPath(target);
  opened.push_back(target);
  // The shell's "file not found" when a path names nothing.
  if (target.size() > 2 && target[1] == ':' && !files_.Attributes(target)) return 2;
  return 42;
}

intptr_t MemoryShell::OpenProgram(const std::string& program, const std::string& parameters) {
  RequireNoNulPath(program);
  RequireNoNulPath(parameters);
  opened.push_back(program + " " + parameters);
  return files_.FileExists(program) ? 42 : 2;
}

bool MemoryShell::ExploreFolder(const std::string& folder, const std::string& selectedFile) {
  RequireNoNulPath(folder);
  RequireNoNulPath(selectedFile);
  explored.emplace_back(folder, selectedFile);
  return files_.FolderExists(folder) && (selectedFile.empty() || files_.FileExists(selectedFile));
}

bool MemoryShell::ShowProperties(const std::string& path) {
  RequireNoNulPath(path);
  if (!files_.Attributes(path)) return false;
  propertiesShown.push_back(path);
  return true;
}

std::string MemoryShell::SpecialFolder(int csidl) {
  auto it = folders_.find(csidl);
  return it == folders_.end() ? std::string() : it->second;
}

void MemoryShell::SetShortcut(const std::string& linkFile, ShortcutInfo info) {
  shortcuts_[AsciiUpper(linkFile)] = std::move(info);
}

ShortcutInfo MemoryShell::ReadShortcut(const std::string& linkFile) {
  RequireNoNulPath(linkFile);
  const std::optional<std::string> bytes = files_.FileBytes(linkFile);
  if (bytes && bytes->starts_with(kSavedShortcutMark)) {
    const std::string saved = bytes->substr(sizeof kSavedShortcutMark - 1);
    const size_t nul = saved.find('\0');
    return {saved.substr(0, nul), nul == std::string::npos ? std::string() : saved.substr(nul + 1), 0};
  }
  auto it = shortcuts_.find(AsciiUpper(linkFile));
  // Loading a file that is missing or no shortcut fails, as IPersistFile::Load does.
  if (it == shortcuts_.end() || !bytes) return {"", "", kLoadFailed};
  return it->second;
}

int32_t MemoryShell::WriteShortcutArguments(const std::string& linkFile, const std::string& arguments) {
  RequireNoNulPath(arguments);
  const ShortcutInfo link = ReadShortcut(linkFile);
  if (link.result < 0) return link.result;
  if (files_.LockState(linkFile) != FileLock::Free) return kAccessDenied;
  try {
    files_.WriteBytes(linkFile, kSavedShortcutMark + link.target + '\0' + arguments);
  } catch (const FileError&) {
    return kAccessDenied;
  }
  return 0;
}

void MemoryShell::SetVersionResource(const std::string& path, VersionValues values) {
  versions_[AsciiUpper(path)] = std::move(values);
}

std::unique_ptr<VersionResource> MemoryShell::LoadVersionResource(const std::string& path) {
  RequireNoNulPath(path);
  auto it = versions_.find(AsciiUpper(path));
  if (it == versions_.end() || !files_.FileExists(path)) return nullptr;
  return std::make_unique<MemoryVersionResource>(it->second);
}

int64_t MemoryShell::RunAndWait(const std::string& commandLine, int showMode) {
  return RunAndWaitFor(commandLine, showMode, 0);
}

int64_t MemoryShell::RunAndWaitFor(const std::string& commandLine, int showMode, uint32_t timeLimitMs) {
  RequireNoNulPath(commandLine);
  for (const auto& [program, code] : programs_) {
    if (commandLine.compare(0, program.size(), program) != 0) continue;
    const bool elevated = elevated_.count(program) != 0;
    runs.push_back({commandLine, showMode, timeLimitMs, elevated});
    if (elevated && !ConsentToElevation) return kRunCancelled;
    if (OnRun) OnRun(commandLine);
    return code;
  }
  runs.push_back({commandLine, showMode, timeLimitMs});
  if (OnRun) OnRun(commandLine);
  return kRunNotStarted;
}

int64_t MemoryShell::StartAsAdministrator(const std::string& program, const std::string& arguments) {
  RequireNoNulPath(program);
  RequireNoNulPath(arguments);
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine.append(" ").append(arguments);
  runs.push_back({commandLine, ShowMode::Normal, 0, true, false});
  if (!ConsentToElevation) return kRunCancelled;
  if (auto it = programs_.find(program); it != programs_.end() && it->second == kRunNotStarted) return kRunNotStarted;
  if (OnRun) OnRun(commandLine);
  return 0;
}

int64_t MemoryShell::Start(const std::string& program, const std::string& arguments) {
  RequireNoNulPath(program);
  RequireNoNulPath(arguments);
  std::string commandLine = "\"" + program + "\"";
  if (!arguments.empty()) commandLine.append(" ").append(arguments);
  runs.push_back({commandLine, ShowMode::Normal, 0, false, false});
  // The shell finds no program where no file is.
  if (!files_.Attributes(program)) return kRunNotStarted;
  if (auto it = programs_.find(program); it != programs_.end() && it->second == kRunNotStarted) return kRunNotStarted;
  if (OnRun) OnRun(commandLine);
  return 0;
}

std::string MemoryShell::BrowseForFolder(const std::string& caption) {
  browseCaptions.push_back(caption);
  return folderChoice_;
}

}  // namespace tw
