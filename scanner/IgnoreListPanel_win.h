#pragma once
// The Ignore Manager panel of the options page: the list IgList and the
// button "Remove Item" (Button9). The options page makes both windows; this
// view shows TIgnoreList's rows in the list and handles the panel's events.
// The highlighted row is read from the list itself when it matters.
#include <windows.h>
#include <commctrl.h>

#include "common/Prompter.h"
#include "pagekit/IgnoreList.h"
#include "platform/ProfileFile.h"
#include "signatures/SignatureTables.h"

namespace tw {

class TIgnorePanel {
 public:
  TIgnorePanel(TIgnoreList& list, IniFile& ini, const SignatureTable& processDb, Prompter& prompter)
      : list_(list), ini_(ini), processDb_(processDb), prompter_(prompter) {}

  void Attach(HWND igList, HWND removeButton);
  // Empties the list and loads section "Ignore" again.
  void Reload();
  // Shows the model's rows again (after rows came from the results page).
  void Refresh();

  void Button9Click();
  void IgListClick();
  // The list's notifications; true when handled.
  bool Notify(const NMHDR& header);

 private:
  TIgnoreList& list_;
  IniFile& ini_;
  const SignatureTable& processDb_;
  Prompter& prompter_;
  HWND igList_ = nullptr;
  HWND button9_ = nullptr;
};

}  // namespace tw
