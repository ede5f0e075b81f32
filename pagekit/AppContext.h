#pragma once
// What the pages share for the whole run, owned by the frame (the main
// window, or the console program) and handed to every page by reference:
// the system, the prompter, the program folder, the data folder and its
// settings file, the
// signature tables, the live settings, the sort state, the association
// tables, the report header, the hijack list and the spyware models that
// several pages show (the findings, the ignore list, the quarantine), the
// registry backups every fix saves into, and the entries the run leaves in
// the event log.
//
// Start-up runs the steps below in order; each may throw, and the caller
// runs each on its own, so a damaged archive still leaves the settings, the
// ignore list and the quarantine working.
#include <exception>
#include <memory>
#include <string>
#include <thread>

#include "common/ListSort.h"
#include "common/Prompter.h"
#include "common/Version.h"
#include "pagekit/AssociationTables.h"
#include "pagekit/DataFolder.h"
#include "pagekit/Elevation.h"
#include "pagekit/EventJournal.h"
#include "pagekit/Findings.h"
#include "pagekit/HijackList.h"
#include "pagekit/IgnoreList.h"
#include "pagekit/Options.h"
#include "pagekit/OutsideLinks.h"
#include "pagekit/Quarantine.h"
#include "pagekit/ScanReport.h"
#include "pagekit/UOperateProcess.h"
#include "platform/AppSystem.h"
#include "routines/Backups.h"
#include "routines/SignerCache.h"
#include "signatures/ClassifyIndex.h"
#include "signatures/SignatureSet.h"

namespace tw {

inline constexpr const char kProgramVersion[] = TIDEWALL_VERSION_TEXT;
inline constexpr const char kApplicationTitle[] = "Tidewall Pro";
inline constexpr const char kArchiveFileName[] = "Ref.dbd";
inline constexpr const char kApplySettingsTitle[] = "Apply Settings";

// The system's interfaces are the context's own members (context.platform,
// context.processes, ...), copied from the TAppSystem it was made over.
class TAppContext : public TAppSystem {
 public:
  // `appPath` is the program folder ending in "\"; "" for the running
  // executable's folder. Chooses the data folder (making it when missing),
  // makes MyIni there and the association tables. DataFolderError when no
  // folder may be trusted (pagekit/DataFolder.h).
  TAppContext(TAppSystem system, Prompter& prompter, LinkSettings links = DefaultLinkSettings(),
              std::string appPath = {});
  ~TAppContext();
  TAppContext(const TAppContext&) = delete;
  TAppContext& operator=(const TAppContext&) = delete;

  // Start-up steps.
  // Section "Main" into Options and FileRemovalMode.
  void LoadSettings();
  // "Apply Settings": section "Main" and the autostart value from Options. A
  // refused change of the autostart entry is shown to the user (titled
  // kApplySettingsTitle), then thrown on like any refused write.
  void ApplySettings();
  std::string ArchivePath() const { return AppPath + kArchiveFileName; }
  // Starts reading the seven members on a worker, so that the archive is read
  // while the window first paints; LoadSignatures then takes what it read.
  void StartLoadingSignatures();
  // The seven members, from the worker when one was started (waiting for
  // it), else read now; the tables loaded before a failure keep their lines,
  // Signatures.Unreadable says why ("Ref.dbd: " and the archive's message)
  // and the failure is thrown on. ProcessIndex is made over what was loaded.
  void LoadSignatures();
  // ProcessIndex over Signatures.ProcessDb as it stands (tables set by hand).
  void IndexSignatures() { ProcessIndex = TClassifyIndex(Signatures.ProcessDb); }
  // Section "Ignore" into the ignore list.
  void LoadIgnoreList();

  // The home page's values from "Main.db": "" while it is not loaded.
  std::string DefinitionCountText() const;
  std::string DatabaseDateText() const;

  Prompter& prompter;
  LinkSettings Links;

  // The program folder: the signature archive, the help, the updater.
  std::string ExePath;
  std::string AppPath;  // ends in "\"
  // Where the settings, the quarantine and the registry backups are.
  TDataFolder DataFolder;
  const std::string& DataPath() const { return DataFolder.Path; }  // ends in "\"
  IniFile MyIni;
  AssociationTables Associations;

  // The signature tables and "Main.db".
  SignatureSet Signatures;
  SignatureTable MainDb;
  // Signatures.ProcessDb as the file scan searches it.
  TClassifyIndex ProcessIndex;

  // Text of the item under the mouse and of running stages: RGB(49,106,197) as a COLORREF.
  unsigned HighlightColor = 0xC56A31;
  // The live settings (the options page's controls) and what derives from them.
  OptionControls Options;
  int FileRemovalMode = kRemoveToQuarantine;
  // SortColumn / SortDescending: one state for every report list.
  TListSortState SortState;
  TScanReportHeader ReportHeader;

  THijackList HijackList;
  // The spyware scan's models, shared by the scan, results, Quarantine
  // Manager and Ignore Manager pages.
  TScanList ScanList;
  TIgnoreList IgnoreList;
  TQuarantine Quarantine;
  TOperateProcess OperateProcess;
  // What every registry fix saves before it deletes or overwrites (Bak\ in
  // the data folder).
  TBackups Backups;
  // Whether the run is elevated, and its restart as administrator.
  TElevation Elevation{platform, prompter};
  // The entries each scan and change leaves in the event log.
  TEventJournal Events{eventLog, platform};
  // Who signed the files the pages list, verified once per file on a worker.
  TSignerCache Signers{signatures, platform.files};

 private:
  bool signaturesTaken_ = false;  // LoadSignatures ran
  // A load started by StartLoadingSignatures, into tables of its own until taken.
  struct SignatureLoad {
    SignatureSet set;
    SignatureTable mainDb;
    std::exception_ptr failure;
    std::thread worker;
  };
  std::unique_ptr<SignatureLoad> signatureLoad_;
};

}  // namespace tw
