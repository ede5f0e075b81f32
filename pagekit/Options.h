#pragma once
// The eleven preferences of section "Main" of Common.ini, the options page's
// controls that hold their live values, and the rules that load, apply and
// derive them. The Win32 view mirrors OptionControls onto real check boxes
// and radio buttons; everything that acts on a preference reads it here.
#include <array>
#include <string>

#include "platform/ProfileFile.h"
#include "platform/Registry.h"

namespace tw {

enum class Preference {
  AutoUpdate,
  Autorun,
  StartupMin,
  MinToTray,
  Alarm,
  ReConfirm,
  Run_QuickScan,
  Run_NoAction,
  MoveToQua,
  MoveToDel,
  // The list pages leave out the files whose verified signer is Microsoft.
  HideMicrosoft,
};
inline constexpr int kPreferenceCount = 11;

struct PreferenceInfo {
  Preference preference;
  const char* key;
  bool defaultValue;
  const char* control;  // CH_AutoUpdate ...
  const char* caption;
};
// In the order LoadSettings reads them.
const std::array<PreferenceInfo, kPreferenceCount>& Preferences();
const PreferenceInfo& InfoOf(Preference preference);

inline constexpr const char kSettingsFileName[] = "Common.ini";
inline constexpr const char kMainSection[] = "Main";

// The autostart value: HKCU\Software\Microsoft\Windows\CurrentVersion\Run, "Tidewall Pro".
inline constexpr const char kAutostartKey[] = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline constexpr const char kAutostartValue[] = "Tidewall Pro";

enum FileRemoval : int { kRemoveToQuarantine = 0, kRemoveDelete = 1 };

// The eleven controls of the options page. The check boxes are independent; the
// two radio pairs (start-up action, file removal) follow the radio rule:
// selecting one clears its partner, clearing one leaves the partner alone.
class OptionControls {
 public:
  // A freshly created page: "No Action" and "Move to quarantine" selected,
  // the start-up action buttons disabled, every check box clear.
  OptionControls();

  bool Checked(Preference preference) const { return checked_[Index(preference)]; }
  void SetChecked(Preference preference, bool checked);
  // CH_QScan and CH_NoAction are enabled exactly when CH_Autorun is checked.
  bool StartupActionEnabled() const { return startupActionEnabled_; }
  // CH_AutorunClick: runs on every change of CH_Autorun.
  void CH_AutorunClick() { startupActionEnabled_ = Checked(Preference::Autorun); }

 private:
  static int Index(Preference p) { return static_cast<int>(p); }
  std::array<bool, kPreferenceCount> checked_{};
  bool startupActionEnabled_ = false;
};

// FileRemovalMode from the removal radio buttons: quarantine when "Move to
// quarantine" is selected, then delete when "Delete completely" is; unchanged
// when neither is.
void DeriveFileRemovalMode(const OptionControls& controls, int& fileRemovalMode);

// Reads section "Main" into the controls in the fixed order (defaults for
// missing keys and for text that is no number), then derives FileRemovalMode.
void LoadSettings(const IniFile& ini, OptionControls& controls, int& fileRemovalMode);

// Apply Settings: writes the eleven keys in the fixed order, derives
// FileRemovalMode, then writes the autostart value (the executable's path, quoted)
// when "Autorun" is checked or deletes it when present. A refused write
// throws and ends the apply at that step; what was written stays written. A
// refused change of the autostart key throws a RegistryError whose message
// tells the user which key and why.
void ApplySettings(IniFile& ini, Registry& registry, const std::string& exePath, const OptionControls& controls,
                   int& fileRemovalMode);

}  // namespace tw
