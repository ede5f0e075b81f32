// Writes the backup fuzzer's seeds into the folder given: files made by our
// own writer (every value type, a subkey, long hex lines; a file of the
// program's own form), a REGEDIT4 file, and a value backup and a batch
// across roots with their index lines.
#include <fstream>
#include <iostream>
#include <string>

#include "routines/RegFile.h"

namespace {

using namespace std::string_literals;

void Put(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: backup_seeds FOLDER\n";
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<tw::TRegFileKey> keys = {
      {tw::RegRoot::CurrentUser,
       "Software\\Tw",
       {{"", {tw::RegType::String, "default\0"s}},
        {"q\"u\\o=te", {tw::RegType::String, "C:\\x \xC3\xA9\0"s}},
        {"no NUL", {tw::RegType::String, "abc"s}},
        {"expand", {tw::RegType::ExpandString, "%A%\\x\0"s}},
        {"multi", {tw::RegType::MultiString, "a\0b\0\0"s}},
        {"dword", {tw::RegType::DWord, "\x01\x02\x03\x04"s}},
        {"qword", {tw::RegType::QWord, "\x01\x02\x03\x04\x05\x06\x07\x08"s}},
        {"binary", {tw::RegType::Binary, std::string(60, '\x5a')}},
        {"odd", {static_cast<tw::RegType>(0x1234), "\x7f"s}}}},
      {tw::RegRoot::CurrentUser, "Software\\Tw\\Sub", {{"x", {tw::RegType::String, "y\0"s}}}},
  };
  Put(folder, "key.reg", tw::WriteRegFile(keys));
  // The program's own form, for names an export file cannot carry.
  Put(folder, "own.twreg",
      tw::WriteRegFile({{tw::RegRoot::CurrentUser,
                         "Software\\Tw\\line\nbreak",
                         {{"nul\0inside"s, {tw::RegType::String, "x\0"s}},
                          {"100%\r\n", {tw::RegType::DWord, "\1\0\0\0"s}}}}},
                       tw::RegFileForm::Own));
  Put(folder, "regedit4.reg",
      "REGEDIT4\r\n; comment\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tw]\r\n@=\"x\"\r\n\"e\"=hex(2):25,41,25,00\r\n"
      "\"b\"=hex:01,02,\\\r\n  03\r\n\"d\"=dword:1\r\n");
  Put(folder, "value.seed",
      "20240101-000000-001\t2024-01-01 00:00:00\tp\tw\tvalue\tHKEY_CURRENT_USER\\Software\\Tw\t32-bit\tmulti\x01"s +
          tw::WriteRegFile({{tw::RegRoot::CurrentUser, "Software\\Tw", {keys[0].values[4]}}}));
  // A batch across roots: a key of each, a value recorded as not there.
  Put(folder, "batch.seed",
      "20240101-000000-001\t2024-01-01 00:00:00\tp\tw\tvalues\tHKEY_CURRENT_USER\\Software\\Tw%0A"
      "HKEY_LOCAL_MACHINE\\Software\\Tw\t64-bit\t3\x01"s +
          tw::WriteRegFile({keys[1],
                            {tw::RegRoot::LocalMachine, "Software\\Tw\\Policy", {{"1", {}, true}}},
                            {tw::RegRoot::LocalMachine, "Software\\Tw", {keys[0].values[2]}}}));
  return 0;
}
