#include "tests/platform/Win32Target_win.h"

#include <objbase.h>
#include <shlobj.h>

#include <atomic>
#include <thread>

#include "tests/support/FolderLink_win.h"

namespace tw::testing {
namespace {

std::string ProgramFolder() {
  char path[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\') + 1);
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(path + "\\");
      else DeleteFileA(path.c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// Clicks "Yes" in the first dialog box this process shows.
class QuestionAnswerer {
 public:
  QuestionAnswerer() : worker_([this] { Run(); }) {}
  ~QuestionAnswerer() {
    stop_ = true;
    worker_.join();
  }

 private:
  void Run() {
    const DWORD pid = GetCurrentProcessId();
    const DWORD start = GetTickCount();
    while (!stop_ && GetTickCount() - start < 20000) {
      HWND dialog = nullptr;
      while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(dialog, &owner);
        if (owner == pid && IsWindowVisible(dialog)) {
          PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDYES)));
          return;
        }
      }
      Sleep(20);
    }
  }
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

}  // namespace

bool RunningUnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string TestHelperExe() { return ProgramFolder() + "tw_testhelper.exe"; }

HeldFile::HeldFile(const std::string& verb, const std::string& argument) {
  static std::atomic<int> counter{0};
  const std::string base = "Local\\tw-hold-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  ready_ = CreateEventA(nullptr, TRUE, FALSE, (base + "-ready").c_str());
  quit_ = CreateEventA(nullptr, TRUE, FALSE, (base + "-quit").c_str());
  std::string commandLine = TestHelperExe();
  commandLine.insert(commandLine.begin(), '"');
  commandLine += "\" " + verb + " \"" + argument + "\" " + base;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
    const HANDLE waitFor[] = {ready_, process_.hProcess};
    holding_ = WaitForMultipleObjects(2, waitFor, FALSE, 20000) == WAIT_OBJECT_0;
  }
}

HeldFile::~HeldFile() {
  SetEvent(quit_);
  if (process_.hProcess) {
    WaitForSingleObject(process_.hProcess, 20000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  CloseHandle(ready_);
  CloseHandle(quit_);
}

DWORD HeldFile::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (process_.hProcess) GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

void HeldFile::Kill() {
  if (!process_.hProcess) return;
  TerminateProcess(process_.hProcess, 9);
  WaitForSingleObject(process_.hProcess, 20000);
  holding_ = false;
}

Win32Target::Win32Target() : platform_(), wine_(RunningUnderWine()) {}

bool Win32Target::MakeJunction(const std::string& link, const std::string& target) {
  if (!test::MakeFolderLink(link, target)) return false;
  if (test::LinksAreUnixLinks()) unixLinks_.push_back(link);
  return true;
}

Win32Target::~Win32Target() {
  for (const auto& link : unixLinks_) test::RemoveUnixLink(link);
  for (const auto& folder : scratch_) RemoveTree(folder);
}

std::string Win32Target::ScratchFolder() {
  static std::atomic<int> counter{0};
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + "tw-contract-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  scratch_.push_back(folder);
  return folder;
}

std::string Win32Target::OtherVolumeFolder() {
  static std::atomic<int> counter{0};
  if (!wine_) return {};
  const std::string folder =
      "Z:\\tmp\\tw-contract-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++) + "\\";
  if (!CreateDirectoryA(folder.c_str(), nullptr)) return {};
  scratch_.push_back(folder);
  return folder;
}

bool Win32Target::ReadOnlyIsEnforced() {
  const std::string file = ScratchFolder() + "read-only probe";
  HANDLE handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
  CloseHandle(handle);
  handle = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool refused = handle == INVALID_HANDLE_VALUE;
  if (!refused) CloseHandle(handle);
  return refused;
}

std::shared_ptr<void> Win32Target::HoldOpen(const std::string& path) {
  auto held = std::make_shared<HeldFile>(path);
  EXPECT_TRUE(held->Holding()) << "the helper process did not open " << path;
  return held;
}

Registry* Win32Target::StandardUserRegistry() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return nullptr;
  }
  return &platform_.Get().registry;
}

std::shared_ptr<void> Win32Target::AnswerShellQuestion() { return std::make_shared<QuestionAnswerer>(); }

void Win32Target::MakeShortcut(const std::string& linkFile, const std::string& target,
                               const std::string& arguments) {
  const bool com = SUCCEEDED(CoInitialize(nullptr));
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link)))) {
    link->SetPath(target.c_str());
    link->SetArguments(arguments.c_str());
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t wide[MAX_PATH * 2] = {};
      MultiByteToWideChar(CP_ACP, 0, linkFile.c_str(), -1, wide, MAX_PATH * 2);
      EXPECT_TRUE(SUCCEEDED(file->Save(wide, TRUE))) << linkFile;
      file->Release();
    }
    link->Release();
  }
  if (com) CoUninitialize();
}

std::string Win32Target::ExitingProgram(uint32_t exitCode) {
  std::string commandLine = TestHelperExe();
  commandLine.insert(commandLine.begin(), '"');
  return commandLine + "\" exit " + std::to_string(exitCode);
}

std::string Win32Target::LingeringProgram() {
  std::string commandLine = "\"";
  return commandLine.append(TestHelperExe()).append("\" sleep 60000");
}

}  // namespace tw::testing
