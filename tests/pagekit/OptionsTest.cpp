// The settings rules of section "Main" and the autostart value, against the
// in-memory file system, INI files and registry.
#include <gtest/gtest.h>

#include "pagekit/Options.h"
#include "platform/memory/MemoryPlatform.h"
#include "tests/support/TestApp.h"

namespace tw {
namespace {

constexpr char kIni[] = "C:\\Program Files\\Tidewall\\Common.ini";
constexpr char kExe[] = "C:\\Program Files\\Tidewall\\Tidewall.exe";

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform.files.CreateFolder("C:\\Program Files\\Tidewall")); }

  void WriteIni(const std::string& text) { ASSERT_TRUE(platform.files.PutFile(kIni, text)); }
  std::vector<std::string> IniLines() { return platform.files.ReadLines(kIni); }
  std::optional<RegValue> AutostartValue() {
    auto key = platform.registry.OpenKey(RegRoot::CurrentUser, kAutostartKey, RegAccess::Read);
    return key ? key->ReadValue(kAutostartValue) : std::nullopt;
  }
  void Load() { LoadSettings(ini, controls, removalMode); }
  void Apply() { ApplySettings(ini, platform.registry, kExe, controls, removalMode); }

  MemoryPlatform platform;
  IniFile ini{platform.profiles, kIni};
  OptionControls controls;
  int removalMode = kRemoveToQuarantine;
};

TEST_F(OptionsTest, FirstStartLoadsDefaultsAndApplyWritesTheTenKeysInOrder) {
  Load();
  EXPECT_TRUE(controls.Checked(Preference::MinToTray));
  EXPECT_TRUE(controls.Checked(Preference::Alarm));
  EXPECT_TRUE(controls.Checked(Preference::ReConfirm));
  EXPECT_TRUE(controls.Checked(Preference::StartupMin));
  EXPECT_TRUE(controls.Checked(Preference::Run_NoAction));
  EXPECT_FALSE(controls.Checked(Preference::Run_QuickScan));
  EXPECT_FALSE(controls.Checked(Preference::Autorun));
  EXPECT_FALSE(controls.Checked(Preference::AutoUpdate));
  EXPECT_FALSE(controls.Checked(Preference::HideMicrosoft));
  // A fresh page selects "Move to quarantine"; the missing key clears it and nothing selects it again.
  EXPECT_FALSE(controls.Checked(Preference::MoveToQua));
  EXPECT_FALSE(controls.Checked(Preference::MoveToDel));
  EXPECT_FALSE(controls.StartupActionEnabled());
  EXPECT_EQ(removalMode, kRemoveToQuarantine);

  Apply();
  EXPECT_EQ(IniLines(), (std::vector<std::string>{"[Main]", "Autorun=0", "Run_NoAction=1", "Run_QuickScan=0",
                                                  "AutoUpdate=0", "Alarm=1", "MinToTray=1", "StartupMin=1",
                                                  "ReConfirm=1", "MoveToQua=0", "MoveToDel=0", "HideMicrosoft=0"}));
  EXPECT_FALSE(AutostartValue());
}

TEST_F(OptionsTest, HidingMicrosoftsEntriesIsRememberedAcrossAnApplyAndALoad) {
  Load();
  controls.SetChecked(Preference::HideMicrosoft, true);
  Apply();
  OptionControls again;
  LoadSettings(ini, again, removalMode);
  EXPECT_TRUE(again.Checked(Preference::HideMicrosoft));
}

TEST_F(OptionsTest, ValuesReadAsDecimalOrHexAndFallBackToTheDefault) {
  struct Case {
    const char* text;
    bool expected;  // for a key whose default is false; "default" cases flip with it
    bool isDefault;
  };
  const Case cases[] = {
      {"1", true, false},     {"0", false, false},      {"7", true, false},    {"-1", true, false},
      {"0x10", true, false},  {"0x0", false, false},    {"$FF", true, false},  {"$0", false, false},
      {"yes", false, true},   {"", false, true},        {"0x", false, true},   {"1.0", false, true},
      {"12ab", false, true},  {"99999999999", false, true},
  };
  for (const Case& c : cases) {
    // AutoUpdate defaults to false, Alarm to true.
    WriteIni(std::string("[Main]\r\nAutoUpdate=") + c.text + "\r\nAlarm=" + c.text + "\r\n");
    Load();
    EXPECT_EQ(controls.Checked(Preference::AutoUpdate), c.isDefault ? false : c.expected) << c.text;
    EXPECT_EQ(controls.Checked(Preference::Alarm), c.isDefault ? true : c.expected) << c.text;
  }
}

TEST_F(OptionsTest, RadioPairsLetTheLaterKeyWinAndKeepTheModeWhenNeitherIsSet) {
  WriteIni("[Main]\r\nRun_QuickScan=1\r\nRun_NoAction=1\r\nMoveToQua=1\r\nMoveToDel=1\r\n");
  Load();
  EXPECT_FALSE(controls.Checked(Preference::Run_QuickScan));
  EXPECT_TRUE(controls.Checked(Preference::Run_NoAction));
  EXPECT_FALSE(controls.Checked(Preference::MoveToQua));
  EXPECT_TRUE(controls.Checked(Preference::MoveToDel));
  EXPECT_EQ(removalMode, kRemoveDelete);

  // Neither removal key set: no button selected, the mode stays as it was.
  WriteIni("[Main]\r\nRun_QuickScan=1\r\nRun_NoAction=0\r\nMoveToQua=0\r\nMoveToDel=0\r\n");
  Load();
  EXPECT_TRUE(controls.Checked(Preference::Run_QuickScan));
  EXPECT_FALSE(controls.Checked(Preference::Run_NoAction));
  EXPECT_FALSE(controls.Checked(Preference::MoveToQua));
  EXPECT_FALSE(controls.Checked(Preference::MoveToDel));
  EXPECT_EQ(removalMode, kRemoveDelete);
}

TEST_F(OptionsTest, RemovalModeChangesOnlyWhenLoadedOrApplied) {
  Load();
  controls.SetChecked(Preference::MoveToDel, true);
  EXPECT_FALSE(controls.Checked(Preference::MoveToQua));
  EXPECT_EQ(removalMode, kRemoveToQuarantine) << "selecting without applying";
  Apply();
  EXPECT_EQ(removalMode, kRemoveDelete);
  controls.SetChecked(Preference::MoveToQua, true);
  Apply();
  EXPECT_EQ(removalMode, kRemoveToQuarantine);
}

TEST_F(OptionsTest, ApplyKeepsOtherSectionsAndPlacesOfExistingKeys) {
  WriteIni("[Ignore]\r\nc:\\a.exe=\r\n[Main]\r\nMoveToDel=1\r\nAlarm=0\r\n");
  Load();
  Apply();
  EXPECT_EQ(IniLines(), (std::vector<std::string>{"[Ignore]", "c:\\a.exe=", "[Main]", "MoveToDel=1", "Alarm=0",
                                                  "Autorun=0", "Run_NoAction=1", "Run_QuickScan=0", "AutoUpdate=0",
                                                  "MinToTray=1", "StartupMin=1", "ReConfirm=1", "MoveToQua=0", "HideMicrosoft=0"}));
}

TEST_F(OptionsTest, AutostartValueFollowsAutorunOnEveryApply) {
  Load();
  controls.SetChecked(Preference::Autorun, true);
  Apply();
  ASSERT_TRUE(AutostartValue());
  EXPECT_EQ(AutostartValue()->type, RegType::String);
  auto key = platform.registry.OpenKey(RegRoot::CurrentUser, kAutostartKey, RegAccess::Read);
  EXPECT_EQ(key->ReadString(kAutostartValue), std::string("\"") + kExe + "\"");

  // The program moved: the next apply writes the new path over an older,
  // unquoted one.
  key = platform.registry.OpenKey(RegRoot::CurrentUser, kAutostartKey, RegAccess::Change);
  key->WriteString(kAutostartValue, kExe);
  ApplySettings(ini, platform.registry, "D:\\Tools\\Tidewall.exe", controls, removalMode);
  EXPECT_EQ(platform.registry.OpenKey(RegRoot::CurrentUser, kAutostartKey, RegAccess::Read)->ReadString(kAutostartValue),
            "\"D:\\Tools\\Tidewall.exe\"");

  controls.SetChecked(Preference::Autorun, false);
  Apply();
  EXPECT_FALSE(AutostartValue());
  // Nothing to delete is no error either.
  EXPECT_NO_THROW(Apply());
  EXPECT_FALSE(AutostartValue());
}

TEST_F(OptionsTest, RefusedWritesStopTheApplyAndKeepTheControls) {
  Load();
  controls.SetChecked(Preference::Autorun, true);
  controls.SetChecked(Preference::MoveToDel, true);
  // A read-only settings file: nothing further happens, the registry is untouched.
  WriteIni("[Main]\r\n");
  ASSERT_TRUE(platform.files.SetAttributes(kIni, FileAttr::ReadOnly));
  EXPECT_THROW(Apply(), ProfileError);
  EXPECT_EQ(removalMode, kRemoveToQuarantine);
  EXPECT_FALSE(AutostartValue());
  EXPECT_TRUE(controls.Checked(Preference::Autorun));
  EXPECT_TRUE(controls.Checked(Preference::MoveToDel));

  // A Run key the user may not write: the file is written, then the apply
  // stops with the text that tells the user, whether the value was to be
  // written or deleted.
  ASSERT_TRUE(platform.files.SetAttributes(kIni, 0));
  platform.registry.DenyAccess(RegRoot::CurrentUser, kAutostartKey);
  for (const bool autorun : {true, false}) {
    controls.SetChecked(Preference::Autorun, autorun);
    try {
      Apply();
      ADD_FAILURE() << "the refusal was not reported";
    } catch (const RegistryError& error) {
      EXPECT_EQ(error.Status(), RegStatus::Refused);
      EXPECT_EQ(error.what(), std::string("Can not change \"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\"
                                          "CurrentVersion\\Run\": access was denied. Run the program as "
                                          "administrator to change it."));
    }
    EXPECT_EQ(ini.ReadString(kMainSection, "Autorun", ""), autorun ? "1" : "0");
  }
  EXPECT_EQ(removalMode, kRemoveDelete);
}

// The program's apply (at start-up and on "Apply Settings") shows the user
// why the autostart entry could not be changed.
TEST(AppContextApplyTest, ARefusedAutostartChangeIsShownToTheUser) {
  test::TTestApp app;
  ASSERT_TRUE(app.platform.files.CreateFolder("C:\\Program Files\\Tidewall"));
  app.context.Options.SetChecked(Preference::Autorun, true);
  app.platform.registry.DenyAccess(RegRoot::CurrentUser, kAutostartKey);
  EXPECT_THROW(app.context.ApplySettings(), RegistryError);
  ASSERT_EQ(app.prompter.boxes.size(), 1u);
  EXPECT_EQ(app.prompter.boxes[0].caption, "Apply Settings");
  EXPECT_EQ(app.prompter.boxes[0].icon, PromptIcon::Warning);
  EXPECT_EQ(app.prompter.boxes[0].text,
            RegistryChangeFailure("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                  RegStatus::Refused));
}

TEST(OptionControlsTest, AutorunEnablesTheStartupActionsAndKeepsTheirSelection) {
  OptionControls controls;
  EXPECT_TRUE(controls.Checked(Preference::Run_NoAction));
  EXPECT_TRUE(controls.Checked(Preference::MoveToQua));
  EXPECT_FALSE(controls.StartupActionEnabled());
  controls.SetChecked(Preference::Run_QuickScan, true);
  controls.SetChecked(Preference::Autorun, true);
  EXPECT_TRUE(controls.StartupActionEnabled());
  controls.SetChecked(Preference::Autorun, false);
  EXPECT_FALSE(controls.StartupActionEnabled());
  EXPECT_TRUE(controls.Checked(Preference::Run_QuickScan));
  // Clearing one button of a pair leaves its partner alone.
  controls.SetChecked(Preference::Run_QuickScan, false);
  EXPECT_FALSE(controls.Checked(Preference::Run_NoAction));
}

}  // namespace
}  // namespace tw
