// The Task Scheduler 2.0 through its COM interface (ITaskService): the
// service is connected on first use, on the calling thread's COM apartment
// (both programs start COM on their user-interface thread).
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <taskschd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/win32/WidePath_win.h"
#include "platform/win32/Win32Platform.h"

namespace tw {
namespace {

// The Task Scheduler's answers that MinGW's headers do not name.
constexpr HRESULT kTaskHasNotRun = 0x00041303;        // SCHED_S_TASK_HAS_NOT_RUN
constexpr HRESULT kFirstXmlError = 0x80041316;        // SCHED_E_UNSUPPORTEDVERSION ...
constexpr HRESULT kLastXmlError = 0x8004131A;         // ... SCHED_E_MALFORMEDXML
constexpr HRESULT kFileNotFound = 0x80070002;         // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
constexpr HRESULT kPathNotFound = 0x80070003;         // HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)

template <class T>
class Com {
 public:
  Com() = default;
  ~Com() { Reset(); }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T** Out() {
    Reset();
    return &p_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* operator->() const { return p_; }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::string_view text) {
    const std::wstring wide = Widened(text);
    b_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  ~Bstr() { SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR* Out() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }
  BSTR Get() const { return b_; }
  std::string Text() const { return b_ ? NarrowText(b_) : std::string(); }

 private:
  static std::wstring Widened(std::string_view text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
  }
  BSTR b_ = nullptr;
};

// Made by hand rather than by VariantInit, which is the one call of
// oleaut32 the program would need for nothing else.
VARIANT Empty() {
  VARIANT value;
  std::memset(&value, 0, sizeof value);
  return value;
}

VARIANT Index(LONG at) {
  VARIANT value = Empty();
  value.vt = VT_I4;
  value.lVal = at;
  return value;
}

std::string MessageOf(HRESULT hr) {
  char* buffer = nullptr;
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text;
  if (length) {
    text.assign(buffer, length);
  } else {
    char code[32];
    std::snprintf(code, sizeof code, "Error 0x%08lX.", static_cast<unsigned long>(hr));
    text = code;
  }
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

[[noreturn]] void Throw(HRESULT hr, const std::string& what) {
  TaskFault fault = TaskFault::Failed;
  if (hr == E_ACCESSDENIED) fault = TaskFault::Refused;
  else if (hr == kFileNotFound || hr == kPathNotFound) fault = TaskFault::Missing;
  // The task definition's own errors, and those of the XML reader beneath
  // (facility 0xCE5 of the XML parser).
  else if ((hr >= kFirstXmlError && hr <= kLastXmlError) || (static_cast<unsigned long>(hr) >> 16) == 0xC00C)
    fault = TaskFault::Invalid;
  throw TaskError(fault, what + ": " + MessageOf(hr));
}

void Check(HRESULT hr, const std::string& what) {
  if (FAILED(hr)) Throw(hr, what);
}

// A DATE (local time, days since 1899-12-30) as "YYYY-MM-DD HH:MM:SS".
std::string DateText(DATE date) {
  if (date <= 0) return {};
  const double whole = std::floor(date);
  long long seconds = std::llround((date - whole) * 86400.0);
  long long days = static_cast<long long>(whole) - 25569 + seconds / 86400;  // to days since 1970-01-01
  seconds %= 86400;
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", year, month, day, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return text;
}

class Win32ScheduledTasks final : public ScheduledTasks {
 public:
  std::vector<RegisteredTask> List() override {
    Com<ITaskFolder> root;
    Check(Service()->GetFolder(Bstr("\\").Get(), root.Out()), "The task folder \\ can not be read");
    std::vector<RegisteredTask> tasks;
    ListFolder(root.Get(), tasks, 0);
    return tasks;
  }

  void SetEnabled(std::string_view path, bool enabled) override {
    Com<IRegisteredTask> task;
    Open(path, task);
    Check(task->put_Enabled(enabled ? VARIANT_TRUE : VARIANT_FALSE), "The task " + std::string(path) + " was not changed");
    // Only what reads changed counts as done.
    Open(path, task);
    VARIANT_BOOL now = enabled ? VARIANT_FALSE : VARIANT_TRUE;
    task->get_Enabled(&now);
    if ((now != VARIANT_FALSE) != enabled)
      throw TaskError(TaskFault::Failed, "The task " + std::string(path) + " was not changed: the Task Scheduler "
                                         "accepted the change but still reads it " + (enabled ? "disabled." : "enabled."));
  }

  void Delete(std::string_view path) override {
    Com<ITaskFolder> folder;
    OpenFolder(TaskFolderOf(path), folder, "The task " + std::string(path) + " was not deleted");
    Check(folder->DeleteTask(Bstr(TaskNameOf(path)).Get(), 0), "The task " + std::string(path) + " was not deleted");
  }

  void Register(std::string_view path, std::string_view xml) override {
    Com<ITaskFolder> root;
    const std::string what = "The task " + std::string(path) + " was not registered";
    Check(Service()->GetFolder(Bstr("\\").Get(), root.Out()), what);
    VARIANT none = Empty();
    Com<IRegisteredTask> registered;
    // The root folder takes a full path and makes the folders on the way;
    // the principal and logon type are the definition's own.
    Check(root->RegisterTask(Bstr(path).Get(), Bstr(xml).Get(), TASK_CREATE_OR_UPDATE, none, none, TASK_LOGON_NONE,
                             none, registered.Out()),
          what);
  }

 private:
  ITaskService* Service() {
    if (!service_) {
      Check(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService, service_.OutVoid()),
            "The Task Scheduler can not be reached");
      VARIANT none = Empty();
      const HRESULT hr = service_->Connect(none, none, none, none);
      if (FAILED(hr)) {
        service_.Reset();
        Throw(hr, "The Task Scheduler can not be reached");
      }
    }
    return service_.Get();
  }

  void OpenFolder(const std::string& path, Com<ITaskFolder>& folder, const std::string& what) {
    Check(Service()->GetFolder(Bstr(path).Get(), folder.Out()), what);
  }

  void Open(std::string_view path, Com<IRegisteredTask>& task) {
    Com<ITaskFolder> root;
    const std::string what = "The task " + std::string(path) + " can not be opened";
    OpenFolder("\\", root, what);
    Check(root->GetTask(Bstr(path).Get(), task.Out()), what);
  }

  static RegisteredTask Read(IRegisteredTask* task) {
    RegisteredTask entry;
    Bstr text;
    if (SUCCEEDED(task->get_Path(text.Out()))) entry.path = text.Text();
    if (SUCCEEDED(task->get_Name(text.Out()))) entry.name = text.Text();
    // A task whose file the service can no longer read still lists, without
    // its definition.
    if (SUCCEEDED(task->get_Xml(text.Out()))) entry.xml = text.Text();
    VARIANT_BOOL enabled = VARIANT_TRUE;
    if (SUCCEEDED(task->get_Enabled(&enabled))) entry.enabled = enabled != VARIANT_FALSE;
    TASK_STATE state = TASK_STATE_UNKNOWN;
    if (SUCCEEDED(task->get_State(&state))) entry.state = static_cast<TaskState>(state);
    DATE date = 0;
    if (task->get_LastRunTime(&date) == S_OK) entry.lastRun = DateText(date);
    date = 0;
    if (task->get_NextRunTime(&date) == S_OK) entry.nextRun = DateText(date);
    return entry;
  }

  void ListFolder(ITaskFolder* folder, std::vector<RegisteredTask>& out, int depth) {
    if (depth > 64) return;
    Com<IRegisteredTaskCollection> tasks;
    if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, tasks.Out()))) {
      LONG count = 0;
      const HRESULT counted = tasks->get_Count(&count);
      if (counted == E_NOTIMPL) {
        ListStoredTasks(folder, out);
      } else if (SUCCEEDED(counted)) {
        for (LONG at = 1; at <= count; ++at) {
          VARIANT index = Index(at);
          Com<IRegisteredTask> task;
          if (SUCCEEDED(tasks->get_Item(index, task.Out()))) out.push_back(Read(task.Get()));
        }
      }
    }
    Com<ITaskFolderCollection> folders;
    if (FAILED(folder->GetFolders(0, folders.Out()))) return;
    LONG count = 0;
    if (FAILED(folders->get_Count(&count))) return;
    for (LONG at = 1; at <= count; ++at) {
      VARIANT index = Index(at);
      Com<ITaskFolder> sub;
      if (SUCCEEDED(folders->get_Item(index, sub.Out()))) ListFolder(sub.Get(), out, depth + 1);
    }
  }

  // A Task Scheduler that cannot count a folder's tasks (Wine's) still
  // opens each by its name: the names are those of the files in its store,
  // the folder's own under the system folder's "Tasks".
  void ListStoredTasks(ITaskFolder* folder, std::vector<RegisteredTask>& out) {
    Bstr folderPath;
    if (FAILED(folder->get_Path(folderPath.Out()))) return;
    wchar_t system[MAX_PATH] = {};
    if (!GetSystemDirectoryW(system, MAX_PATH)) return;
    std::wstring store = std::wstring(system) + L"\\Tasks";
    const std::wstring relative = folderPath.Get() ? folderPath.Get() : L"";
    if (relative != L"\\") store += relative;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((store + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      Com<IRegisteredTask> task;
      BSTR name = SysAllocString(found.cFileName);
      const HRESULT opened = folder->GetTask(name, task.Out());
      SysFreeString(name);
      if (SUCCEEDED(opened)) out.push_back(Read(task.Get()));
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  Com<ITaskService> service_;
};

}  // namespace

std::unique_ptr<ScheduledTasks> CreateWin32ScheduledTasks() { return std::make_unique<Win32ScheduledTasks>(); }

}  // namespace tw
