// The immunizer's record of its own protection over arbitrary bytes: besides
// memory errors, checks that what it reads is written back and read again
// the same, with one place added on top.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "immunizer/ImmunityRecord.h"
#include "platform/memory/MemoryPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::MemoryPlatform p;
  const std::string file = "C:\\Tidewall\\Immunized.txt";
  p.files.CreateFolder("C:\\Tidewall");
  if (!p.files.PutFile(file, std::string(reinterpret_cast<const char*>(data), size))) return 0;
  tw::TImmunityRecord record(p.files, p.profiles, file);
  record.Load();
  const tw::TProtectionPlace added{"website", "", "Added.Example"};
  record.Add(added, "4:02000000");
  record.Save();

  tw::TImmunityRecord again(p.files, p.profiles, file);
  again.Load();
  if (again.Previous(added) != std::optional<std::string>("4:02000000")) std::abort();
  const auto first = tw::ParseImmunityRecord(p.files.ReadLines(file));
  record.Save();  // nothing changed: nothing is written
  if (tw::ParseImmunityRecord(p.files.ReadLines(file)) != first) std::abort();
  return 0;
}
