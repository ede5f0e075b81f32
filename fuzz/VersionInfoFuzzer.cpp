// A file's version resource is the file's author's to write: the
// translation table, the fixed information and the strings may be of any
// size and hold anything. Whatever the resource answers, the record holds
// the strings of the block its first translation names (or nothing), the
// fixed information only when the resource gives all of it, and nothing is
// read past what was given. The input is cut at "\x01" into the translation
// bytes, the fixed information bytes, and strings "BLOCK\NAME=TEXT", one a
// line.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Text.h"
#include "platform/Shell.h"
#include "platform/memory/MemoryShell.h"
#include "platform/memory/MemoryFileSystem.h"
#include "routines/VersionInfo.h"

namespace {

// As the resource looks a name up: letter case aside, the first that fits.
std::optional<std::string> Lookup(const tw::MemoryShell::VersionValues& values, const std::string& name) {
  for (const auto& [key, value] : values)
    if (tw::AsciiEqualsNoCase(key, name)) return value;
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t end = input.find('\x01', start);
    parts.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  tw::MemoryShell::VersionValues values;
  if (parts.size() > 0 && !parts[0].empty()) values["\\VarFileInfo\\Translation"] = parts[0];
  if (parts.size() > 1 && !parts[1].empty()) values["\\"] = parts[1];
  if (parts.size() > 2) {
    for (size_t start = 0; start < parts[2].size();) {
      size_t end = parts[2].find('\n', start);
      if (end == std::string::npos) end = parts[2].size();
      const std::string line = parts[2].substr(start, end - start);
      const size_t equals = line.find('=');
      if (equals != std::string::npos) values["\\StringFileInfo\\" + line.substr(0, equals)] = line.substr(equals + 1);
      start = end + 1;
    }
  }
  // What the record should hold, from what was given.
  std::string block = "\\StringFileInfo\\00000000\\";
  const std::optional<std::string> translation = Lookup(values, "\\VarFileInfo\\Translation");
  if (translation && translation->size() >= 4) {
    const auto* b = reinterpret_cast<const unsigned char*>(translation->data());
    char name[40];
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%04X%04X\\", b[0] | (b[1] << 8), b[2] | (b[3] << 8));
    block = name;
  }
  const std::string company = Lookup(values, block + "CompanyName").value_or("");
  const std::string version = Lookup(values, block + "FileVersion").value_or("");
  const std::optional<std::string> fixed = Lookup(values, "\\");

  tw::MemoryFileSystem files;
  files.PutFile("C:\\x.exe", "MZ");
  tw::MemoryShell shell(files);
  shell.SetVersionResource("C:\\x.exe", values);
  tw::TVersionInfoRec info;
  if (!tw::ReadVersionInfo(shell, "C:\\x.exe", info, "")) std::abort();
  if (info.CompanyName != company || info.FileVersion != version) std::abort();
  std::array<uint32_t, 13> expected{};
  if (fixed && fixed->size() >= sizeof expected) std::memcpy(expected.data(), fixed->data(), sizeof expected);
  if (info.FixedInfo != expected) std::abort();
  return 0;
}
