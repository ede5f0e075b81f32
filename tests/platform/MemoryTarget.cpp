#include "tests/platform/MemoryTarget.h"

namespace tw::testing {

MemoryTarget::MemoryTarget() {
  // What every Windows installation has.
  memory_.files.CreateFolder("C:\\WINDOWS");
  memory_.files.CreateFolder("C:\\WINDOWS\\system32");
  memory_.files.PutFile(memory_.system.exePath, "MZ");
  memory_.files.CreateFolder("C:\\Temp");
  memory_.shell.SetSpecialFolder(Csidl::Startup,
                                 "C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup");
}

std::string MemoryTarget::ScratchFolder() {
  const std::string folder = "C:\\Temp\\scratch" + std::to_string(++scratchCount_);
  memory_.files.CreateFolder(folder);
  return folder + "\\";
}

std::string MemoryTarget::OtherVolumeFolder() {
  // Set-up makes the drive with its first file.
  const std::string folder = "D:\\Scratch" + std::to_string(++scratchCount_);
  memory_.files.PutFile(folder + "\\made", "");
  memory_.files.RemoveFile(folder + "\\made");
  return folder + "\\";
}

std::shared_ptr<void> MemoryTarget::HoldOpen(const std::string& path) {
  memory_.files.HoldOpen(path);
  auto* files = &memory_.files;
  return std::shared_ptr<void>(nullptr, [files, path](void*) { files->Release(path); });
}

std::shared_ptr<void> MemoryTarget::AnswerShellQuestion() {
  memory_.files.SetRecycleAnswer(true);
  return nullptr;
}

bool MemoryTarget::DenyAccess(RegRoot root, const std::string& path) {
  memory_.registry.DenyAccess(root, path);
  return true;
}

std::string MemoryTarget::ExitingProgram(uint32_t exitCode) {
  const std::string program = "\"C:\\Tools\\exit" + std::to_string(exitCode) + ".exe\"";
  memory_.shell.SetProgram(program, exitCode);
  return program + " --now";
}

std::string MemoryTarget::LingeringProgram() {
  const std::string program = "\"C:\\Tools\\linger.exe\"";
  memory_.shell.SetHangingProgram(program);
  return program;
}

void MemoryTarget::MakeShortcut(const std::string& linkFile, const std::string& target,
                                const std::string& arguments) {
  memory_.files.PutFile(linkFile, "L");
  memory_.shell.SetShortcut(linkFile, {target, arguments, 0});
}

std::string MemoryTarget::VersionedFile() {
  const std::string file = "C:\\Tools\\tw_testhelper.exe";
  memory_.files.PutFile(file, "MZ");
  // VS_FIXEDFILEINFO of version 1.2.3.4, product 5.6.7.8, as windres stores it.
  const uint32_t fixed[13] = {0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, 0x00050006, 0x00070008, 0x3F, 0,
                              0x00040004, 0x1, 0, 0, 0};
  const std::string block = "\\StringFileInfo\\040904B0\\";
  memory_.shell.SetVersionResource(
      file, {{"\\VarFileInfo\\Translation", std::string("\x09\x04\xB0\x04", 4)},
             {"\\", std::string(reinterpret_cast<const char*>(fixed), sizeof fixed)},
             {block + "FileDescription", "Tidewall test helper"},
             {block + "FileVersion", "1.2.3.4"},
             {block + "InternalName", "tw_testhelper"},
             {block + "LegalCopyright", "Tidewall developers"},
             {block + "OriginalFileName", "tw_testhelper.exe"},
             {block + "ProductName", "Tidewall tests"},
             {block + "ProductVersion", "5.6.7.8"},
             {block + "Comments", "Holds files and exits with a given code"},
             {block + "WOW Version", "wow-42"}});
  return file;
}

}  // namespace tw::testing
