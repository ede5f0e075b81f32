#include "pagekit/Options.h"

namespace tw {
namespace {

std::optional<Preference> PartnerOf(Preference p) {
  switch (p) {
    case Preference::Run_QuickScan: return Preference::Run_NoAction;
    case Preference::Run_NoAction: return Preference::Run_QuickScan;
    case Preference::MoveToQua: return Preference::MoveToDel;
    case Preference::MoveToDel: return Preference::MoveToQua;
    default: return std::nullopt;
  }
}

// The order in which Apply Settings writes the keys (new keys are appended to
// the section in this order).
constexpr Preference kWriteOrder[kPreferenceCount] = {
    Preference::Autorun,  Preference::Run_NoAction, Preference::Run_QuickScan, Preference::AutoUpdate,
    Preference::Alarm,    Preference::MinToTray,    Preference::StartupMin,    Preference::ReConfirm,
    Preference::MoveToQua, Preference::MoveToDel,    Preference::HideMicrosoft,
};

}  // namespace

const std::array<PreferenceInfo, kPreferenceCount>& Preferences() {
  static const std::array<PreferenceInfo, kPreferenceCount> table = {{
      {Preference::AutoUpdate, "AutoUpdate", false, "CH_AutoUpdate", "Launch Live Updater when program starts up"},
      {Preference::Autorun, "Autorun", false, "CH_Autorun", "Run at Windows Startup"},
      {Preference::StartupMin, "StartupMin", true, "CH_StartUpMin", "Minimize to system trayicon at startup"},
      {Preference::MinToTray, "MinToTray", true, "CH_Min", "Minimize to system trayicon when close program"},
      {Preference::Alarm, "Alarm", true, "CH_Alarm", "Play a alarm sound when infections found"},
      {Preference::ReConfirm, "ReConfirm", true, "CH_Confirm", "Show confirmation before remove infections"},
      {Preference::Run_QuickScan, "Run_QuickScan", false, "CH_QScan", "Perform Quick Scan"},
      {Preference::Run_NoAction, "Run_NoAction", true, "CH_NoAction", "No Action"},
      {Preference::MoveToQua, "MoveToQua", false, "CH_Mtq", "Move to quarantine(Recommended)"},
      {Preference::MoveToDel, "MoveToDel", false, "CH_Mtd", "Delete completely"},
      {Preference::HideMicrosoft, "HideMicrosoft", false, "CH_HideMicrosoft", "Hide entries signed by Microsoft"},
  }};
  return table;
}

const PreferenceInfo& InfoOf(Preference preference) { return Preferences()[static_cast<int>(preference)]; }

OptionControls::OptionControls() {
  checked_[Index(Preference::Run_NoAction)] = true;
  checked_[Index(Preference::MoveToQua)] = true;
}

void OptionControls::SetChecked(Preference preference, bool checked) {
  checked_[Index(preference)] = checked;
  if (checked) {
    if (const auto partner = PartnerOf(preference)) checked_[Index(*partner)] = false;
  }
  if (preference == Preference::Autorun) CH_AutorunClick();
}

void DeriveFileRemovalMode(const OptionControls& controls, int& fileRemovalMode) {
  if (controls.Checked(Preference::MoveToQua)) fileRemovalMode = kRemoveToQuarantine;
  if (controls.Checked(Preference::MoveToDel)) fileRemovalMode = kRemoveDelete;
}

void LoadSettings(const IniFile& ini, OptionControls& controls, int& fileRemovalMode) {
  // One read of the section for all eleven keys (each read is a trip to the file).
  const std::vector<std::string> section = ini.ReadSectionValues(kMainSection);
  for (const PreferenceInfo& info : Preferences()) {
    const std::optional<std::string> text = SectionValue(section, info.key);
    int32_t value = 0;
    controls.SetChecked(info.preference, text && ParseIniInteger(*text, value) ? value != 0 : info.defaultValue);
  }
  DeriveFileRemovalMode(controls, fileRemovalMode);
}

void ApplySettings(IniFile& ini, Registry& registry, const std::string& exePath, const OptionControls& controls,
                   int& fileRemovalMode) {
  for (const Preference preference : kWriteOrder)
    ini.WriteBool(kMainSection, InfoOf(preference).key, controls.Checked(preference));
  DeriveFileRemovalMode(controls, fileRemovalMode);

  // The key is made only to hold the value; a value that is not there needs
  // no right to change the key.
  const auto refused = [](RegStatus status) {
    return RegistryError(RegistryChangeFailure(FullKeyName(RegRoot::CurrentUser, kAutostartKey), status), status);
  };
  if (controls.Checked(Preference::Autorun)) {
    auto run = registry.CreateKey(RegRoot::CurrentUser, kAutostartKey);
    if (!run) throw refused(run.status);
    // Quoted: at logon Windows reads an unquoted path with blanks as the
    // shorter names first ("C:\Program.exe" for "C:\Program Files\...").
    run->WriteString(kAutostartValue, "\"" + exePath + "\"");
    return;
  }
  auto reader = registry.OpenKey(RegRoot::CurrentUser, kAutostartKey, RegAccess::Read);
  if (!reader && reader.status != RegStatus::Missing) throw refused(reader.status);
  if (!reader || !reader->ValueExists(kAutostartValue)) return;
  auto run = registry.OpenKey(RegRoot::CurrentUser, kAutostartKey, RegAccess::Change);
  const RegStatus status = run ? run->DeleteValue(kAutostartValue) : run.status;
  if (status != RegStatus::Ok && status != RegStatus::Missing) throw refused(status);
}

}  // namespace tw
