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

// The lock lives in the file's folder: a user who may not write there cannot
// take it (nor hold up an administrator's program by it), and a write there
// says why it failed.
TEST(IniFile, AFolderTheUserMayNotWriteRefusesTheLockAndSaysWhy) {
  MemoryPlatform memory(MemoryPlatform::User::Standard);
  const std::string file = "C:\\Program Files\\Tidewall\\Common.ini";
  ASSERT_TRUE(memory.files.Administrator().CreateFolder("C:\\Program Files\\Tidewall"));
  IniFile ini(memory.profiles, file);
  try {
    ini.WriteString("Main", "Alarm", "1");
    ADD_FAILURE() << "wrote where the user may not";
  } catch (const ProfileError& e) {
    EXPECT_EQ(e.what(), LockFileRefusedMessage(file));
  }
  IniFile asAdministrator(memory.Elevated().profiles, file);
  asAdministrator.WriteString("Main", "Alarm", "1");
  EXPECT_EQ(ini.ReadString("Main", "Alarm", ""), "1");
  EXPECT_FALSE(memory.files.Attributes(LockFileName(file)).has_value());
}

}  // namespace
}  // namespace tw
