#pragma once
// The scan page (page 17) as data: the scan type, the five stage boxes, the
// folder to scan, the labels and both progress bars. The driver changes it;
// the page's window only shows it.
#include <string>

namespace tw {

// Stages in scan order.
enum ScanStage : int {
  kProcessStage = 0,
  kRegistryStage = 1,
  kCookieStage = 2,
  kActivityStage = 3,
  kFileStage = 4,
  kStageCount = 5,
};

// The stage's bit in StageMask (1, 2, 4, 8, 16).
constexpr int StageBit(int stage) { return 1 << stage; }
// The stage's name, as "Scanning Entry:" shows it and "Skip Scan" reads it;
// also the caption of its box ("File Scanner" gains the folder).
const char* StageName(int stage);

// RB3, RB1, RB2.
enum class ScanType { Quick, Full, Custom };

inline constexpr const char* kFolderPrompt = "Select a directory to scan...";
inline constexpr const char* kNoStageMessage = "Please check a Scanner at least.";
inline constexpr const char* kNoStageCaption = "Spyware Scan";
// Before the reason the signature archive could not be read; a scan is then
// refused (with kNoStageCaption), since it could only report a clean system.
inline constexpr const char* kNoSignaturesMessage =
    "The scan needs the signature archive, which could not be read:\r\n";
// Box text colour when idle, RGB(166,202,240) as a COLORREF.
inline constexpr unsigned kIdleStageColor = 0xF0CAA6;

// A progress bar: the position stays within 0 .. Max, as the control keeps it.
struct TProgressBar {
  int Position = 0;
  int Max = 0;
  void SetPosition(int position) { Position = position < 0 ? 0 : (position > Max ? Max : position); }
};

struct TScanPageModel {
  ScanType Type = ScanType::Quick;
  bool Checked[kStageCount] = {true, true, true, true, false};
  // Shown in the highlight colour while the stage runs.
  bool Highlighted[kStageCount] = {};
  // CheckBox6's hint: the folder to scan, "" while none is chosen.
  std::string FileFolder;
  std::string FileCaption = "File Scanner";
  // Scan types, stage boxes and the folder link and button.
  bool ControlsEnabled = true;
  // "Skip Scan" shown over "Scan Now".
  bool SkipVisible = false;

  std::string CurrentL;
  std::string LEntry;
  std::string LPro = "0";
  std::string LFound = "0";
  std::string TL = "0%";
  TProgressBar CurrentP{0, 99};
  TProgressBar TotalP{0, 0};
};

}  // namespace tw
