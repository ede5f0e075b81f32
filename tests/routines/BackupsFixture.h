#pragma once
// What the backup tests share: a key tree holding every value type, the
// default value, names with quotes, backslashes, "=" and non-ASCII text, and
// two levels of subkeys; planting it and checking it came back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "common/Utf16.h"
#include "routines/Backups.h"
#include "tests/platform/PlatformTarget.h"

namespace tw::testing {

inline constexpr char kTree[] = "Software\\TwBak Test";

struct PlantedKey {
  std::string path;  // below kTree, "" for kTree itself
  std::vector<TRegFileValue> values;
};

inline const std::vector<PlantedKey>& PlantedTree() {
  using namespace std::string_literals;
  static const std::vector<PlantedKey> tree = {
      {"",
       {{"", {RegType::String, "default \"value\"\0"s}},
        {"sz", {RegType::String, "C:\\Program Files\\App\\\0"s}},
        {"q\"u\\o=te", {RegType::String, "x=\"y\"\0"s}},
        {"\xE5\x90\x8D\xE5\x89\x8D \xC3\xA9", {RegType::String, "\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9\0"s}},
        {"no NUL", {RegType::String, "abc"s}},
        {"expand", {RegType::ExpandString, "%SystemRoot%\\x \xC3\xA9\0"s}},
        {"multi", {RegType::MultiString, "one\0two \xC3\xA9\0\0"s}},
        {"dword", {RegType::DWord, "\x78\x56\x34\x12"s}},
        {"qword", {RegType::QWord, "\x01\x02\x03\x04\x05\x06\x07\x88"s}},
        {"binary", {RegType::Binary, std::string(100, '\x5a') + "\x00\xff"s}},
        {"none", {RegType::None, "\x01\x02"s}},
        {"odd type", {static_cast<RegType>(0x100), "\x7f"s}}}},
      {"Sub", {{"x", {RegType::String, "y\0"s}}}},
      {"Sub\\Deeper", {{"z", {RegType::DWord, "\x01\x00\x00\x00"s}}}},
  };
  return tree;
}

class BackupsFixture : public ContractTest {
 protected:
  void TearDown() override {
    for (const char* key : {kTree, "Software\\TwBakOther"}) Reg().DeleteKey(RegRoot::CurrentUser, key);
    for (const RegView view : {RegView::Bits32, RegView::Bits64})
      for (const char* key : {"Software\\TwBak View", "Software\\TwBak Machine"})
        Reg().DeleteKey(RegRoot::LocalMachine, key, view);
    ContractTest::TearDown();
  }

  Registry& Reg() { return P().registry; }

  // A store in a scratch program folder whose clock always says
  // 2024-01-31 09:05:02.
  TBackups& Store() {
    if (!store_) {
      appPath_ = Target().ScratchFolder();
      store_ = std::make_unique<TBackups>(Reg(), P().files, P().profiles, appPath_,
                                          [] { return LocalTime{2024, 1, 31, 9, 5, 2}; });
    }
    return *store_;
  }
  // The program folder of Store().
  const std::string& AppPath() {
    Store();
    return appPath_;
  }

  static std::string Below(const std::string& root, const std::string& sub) {
    return sub.empty() ? root : root + "\\" + sub;
  }

  // Plants the tree and keeps what the registry then holds: a system may
  // store a value a little differently from how it was written (Wine ends a
  // REG_SZ written without its NUL with one).
  void PlantTree(const std::string& at) {
    held_.clear();
    for (const PlantedKey& planted : PlantedTree()) {
      auto key = Reg().CreateKey(RegRoot::CurrentUser, Below(at, planted.path));
      ASSERT_TRUE(key) << planted.path;
      PlantedKey held{planted.path, {}};
      for (const TRegFileValue& value : planted.values) {
        key->WriteValue(value.name, value.value);
        const auto read = key->ReadValue(value.name);
        ASSERT_TRUE(read) << value.name;
        held.values.push_back({value.name, *read});
      }
      held_.push_back(std::move(held));
    }
  }

  // Every planted key holds exactly what it held after planting, each value
  // with its type and bytes, and no other value.
  void ExpectTree(const std::string& at) {
    for (const PlantedKey& planted : held_) {
      SCOPED_TRACE(Below(at, planted.path));
      auto key = Reg().OpenKey(RegRoot::CurrentUser, Below(at, planted.path), RegAccess::Read);
      ASSERT_TRUE(key);
      std::vector<std::string> want;
      for (const TRegFileValue& value : planted.values) {
        want.push_back(value.name);
        const auto read = key->ReadValue(value.name);
        ASSERT_TRUE(read) << value.name;
        EXPECT_EQ(static_cast<uint32_t>(read->type), static_cast<uint32_t>(value.value.type)) << value.name;
        EXPECT_EQ(read->data, value.value.data) << value.name;
      }
      std::vector<std::string> names = key->ValueNames();
      // Values the test adds after the backup are checked by the test itself.
      names.erase(std::remove(names.begin(), names.end(), "came later"), names.end());
      std::sort(names.begin(), names.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(names, want);
    }
  }

  void ExpectRefused(const std::function<void()>& action, const std::string& part) {
    try {
      action();
      ADD_FAILURE() << "not refused; expected: " << part;
    } catch (const BackupError& e) {
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  }

 private:
  std::unique_ptr<TBackups> store_;
  std::string appPath_;
  std::vector<PlantedKey> held_;
};

}  // namespace tw::testing
