#pragma once
// A process no program may open, for the Windows tests: Wine runs every
// program as root, so no process refuses another for want of rights, but one
// whose own security lets no one in refuses them all, as Windows' elevated
// and other users' processes refuse a program not run as administrator.
// (Windows lets an administrator with the debug privilege on open it all the
// same; Wine does not.)
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace tw::test {

// Security attributes with a present but empty access list: they grant no one
// anything. The handle a creation with them gives stays whole.
class ShutOutSecurity {
 public:
  ShutOutSecurity() {
    InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
    InitializeAcl(&none_, sizeof none_, ACL_REVISION);
    SetSecurityDescriptorDacl(&descriptor_, TRUE, &none_, FALSE);
  }
  ShutOutSecurity(const ShutOutSecurity&) = delete;
  ShutOutSecurity& operator=(const ShutOutSecurity&) = delete;
  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

 private:
  SECURITY_DESCRIPTOR descriptor_{};
  ACL none_{};
  SECURITY_ATTRIBUTES attributes_{sizeof attributes_, &descriptor_, FALSE};
};

// `program` (a copy of tw_testhelper.exe) started "idle" with that security,
// waited for until it has loaded; ended through its creation's handle when
// this goes.
class ShutOutProcess {
 public:
  explicit ShutOutProcess(const std::string& program) {
    static std::atomic<int> counter{0};
    const std::string base = "Local\\tw-shutout-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(counter++);
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, (base + "-ready").c_str());
    ShutOutSecurity security;
    std::string command = "\"" + program + "\" idle " + base;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (CreateProcessA(program.c_str(), command.data(), security.Attributes(), nullptr, FALSE, CREATE_NO_WINDOW,
                       nullptr, nullptr, &startup, &info_)) {
      const HANDLE waitFor[] = {ready, info_.hProcess};
      if (WaitForMultipleObjects(2, waitFor, FALSE, 20000) == WAIT_OBJECT_0) id_ = info_.dwProcessId;
    }
    CloseHandle(ready);
  }
  ~ShutOutProcess() {
    if (!info_.hProcess) return;
    TerminateProcess(info_.hProcess, 0);
    WaitForSingleObject(info_.hProcess, 5000);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  ShutOutProcess(const ShutOutProcess&) = delete;
  ShutOutProcess& operator=(const ShutOutProcess&) = delete;

  // Its identifier; 0 when it did not start.
  uint32_t Id() const { return id_; }
  bool Running() const { return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

 private:
  PROCESS_INFORMATION info_{};
  uint32_t id_ = 0;
};

}  // namespace tw::test
