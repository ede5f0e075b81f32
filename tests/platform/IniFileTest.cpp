// Reading numbers and switches from an INI file.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/memory/MemoryPlatform.h"

namespace tw {
namespace {

TEST(IniFile, ReadsIntegersAndSwitchesWithTheirDefaults) {
  const struct {
    const char* text;
    bool isNumber;
    int32_t value;
  } cases[] = {
      {"1", true, 1},          {"0", true, 0},           {" 42 ", true, 42},
      {"-7", true, -7},        {"0x1F", true, 31},       {"$ff", true, 255},
      {"0xFFFFFFFF", true, -1}, {"2147483647", true, 2147483647}, {"2147483648", false, 0},
      {"-2147483648", true, INT32_MIN}, {"", false, 0},  {"yes", false, 0},
      {"1a", false, 0},        {"0x", false, 0},         {"$", false, 0},
      {"0x100000000", false, 0},
  };
  MemoryPlatform memory;
  IniFile ini(memory.profiles, "C:\\Common.ini");
  for (const auto& c : cases) {
    ini.WriteString("Main", "Key", c.text);
    EXPECT_EQ(ini.ReadInteger("Main", "Key", 99), c.isNumber ? c.value : 99) << c.text;
    EXPECT_EQ(ini.ReadBool("Main", "Key", true), c.isNumber ? c.value != 0 : true) << c.text;
  }
  EXPECT_FALSE(ini.ReadBool("Main", "Missing", false));
  ini.WriteBool("Main", "Alarm", true);
  ini.WriteBool("Main", "MinToTray", false);
  EXPECT_EQ(ini.ReadSectionValues("Main"), (std::vector<std::string>{"Key=0x100000000", "Alarm=1", "MinToTray=0"}));
}

TEST(IniFile, WritesWaitForAnotherProgramsChange) {
  using namespace std::chrono_literals;
  MemoryPlatform memory;
  IniFile ini(memory.profiles, "C:\\Common.ini");
  ini.LockWait = 50ms;
  // The other program: another thread holding the file's lock.
  std::promise<void> taken, done;
  std::thread other([&] {
    const auto held = memory.profiles.Lock("C:\\Common.ini", 0ms);
    taken.set_value();
    done.get_future().wait();
  });
  taken.get_future().wait();
  EXPECT_THROW(ini.WriteString("Main", "Alarm", "1"), ProfileError);
  EXPECT_THROW(ini.DeleteKey("Main", "Alarm"), ProfileError);
  EXPECT_FALSE(memory.files.FileExists("C:\\Common.ini"));
  done.set_value();
  other.join();
  ini.WriteString("Main", "Alarm", "1");
  EXPECT_EQ(ini.ReadString("Main", "Alarm", ""), "1");
}

}  // namespace
}  // namespace tw
