// Backup files are outside input: they lie in a folder anyone may write, and
// the user may hand-edit one. Whatever a file holds, reading it either gives
// sections or a RegFileError; what was read is written back to the same
// sections (or refused as a whole); and restoring it through the index
// either restores or says why, touching only the key the index names.
//
// Input: an index line, a byte 1, then the file; without the byte 1 the
// whole input is the file of a key backup of HKEY_CURRENT_USER\Software\Tw
// (named .twreg when it begins with the own form's header).
// The registry is an administrator's, so a refusal never hides a write.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/Utf16.h"
#include "platform/memory/MemoryPlatform.h"
#include "routines/Backups.h"

namespace {

constexpr char kApp[] = "C:\\Tidewall\\";
constexpr char kId[] = "20240101-000000-001";

bool SameSections(const std::vector<tw::TRegFileKey>& a, const std::vector<tw::TRegFileKey>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].root != b[i].root || a[i].path != b[i].path || a[i].values.size() != b[i].values.size()) return false;
    for (size_t k = 0; k < a[i].values.size(); ++k) {
      const auto& x = a[i].values[k];
      const auto& y = b[i].values[k];
      if (x.name != y.name || x.deleted != y.deleted || x.value.type != y.value.type || x.value.data != y.value.data)
        return false;
    }
  }
  return true;
}

void RoundTrip(std::string_view file) {
  std::vector<tw::TRegFileKey> sections;
  try {
    sections = tw::ReadRegFile(file);
  } catch (const tw::RegFileError&) {
    return;
  }
  std::string again;
  try {
    // In the form a backup of these sections takes.
    again = tw::WriteRegFile(sections, tw::ExportFileCarriesNames(sections) ? tw::RegFileForm::Export
                                                                              : tw::RegFileForm::Own);
  } catch (const tw::RegFileError&) {
    return;  // text our own files cannot carry, e.g. a REGEDIT4 name that is not UTF-8
  }
  if (!SameSections(tw::ReadRegFile(again), sections)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\x01');
  const std::string index =
      cut == std::string_view::npos
          ? std::string(kId) + "\t2024-01-01 00:00:00\tp\tw\tkey\tHKEY_CURRENT_USER\\Software\\Tw\t64-bit\t"
          : std::string(input.substr(0, cut));
  const std::string_view file = cut == std::string_view::npos ? input : input.substr(cut + 1);
  RoundTrip(file);

  tw::MemoryPlatform p(tw::MemoryRegistry::User::Administrator);
  p.registry.CreateKey(tw::RegRoot::LocalMachine, "Software\\Keep")->WriteString("k", "v");
  p.files.PutFile(std::string(kApp) + "Bak\\Backups.txt", index);
  // A file of the own form lies where the program puts it; restore reads
  // whichever file it finds.
  const std::string header = tw::kOwnRegFileHeader;
  const bool own = file.starts_with(header) || file.starts_with("\xFF\xFE" + tw::Utf8ToUtf16Le(header).value());
  p.files.PutFile(std::string(kApp) + "Bak\\" + kId + (own ? tw::kBackupOwnExtension : tw::kBackupExportExtension),
                  std::string(file));
  tw::TBackups backups(p.registry, p.files, p.profiles, kApp, [] { return tw::LocalTime{2024, 1, 1, 0, 0, 0}; });
  for (const tw::TBackupEntry& entry : backups.List()) {
    try {
      backups.Restore(entry.Id);
    } catch (const tw::BackupError&) {
    }
  }
  // Nothing outside the named key is ever written.
  auto keep = p.registry.OpenKey(tw::RegRoot::LocalMachine, "Software\\Keep", tw::RegAccess::Read);
  if (!keep || keep->ValueNames().size() != 1 || keep->ReadString("k") != "v") std::abort();
  return 0;
}
