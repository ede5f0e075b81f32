// The navigation bar's handlers and the hidden Help menu's short-cuts. Each
// item enters its page through the page table; the page decides what its
// entry does (fill when empty, a message when there is nothing to show).
#include <windows.h>

#include "app/MainWindow_win.h"
#include "pagekit/ControlIds.h"

namespace tw {

TPage& TForm1::BuiltPage(int index) {
  TPage& page = *pages_.at(index);
  if (!page.Built()) {
    page.Build(PageControl1_.Page(index));
    page.FitToPanel(PageTitleHeight());
    PageControl1_.PagePanel(index).OnResize = [this, &page] { page.FitToPanel(PageTitleHeight()); };
  }
  return page;
}

void TForm1::ShowPage(int index) {
  TPage* page = pages_.at(index) ? &BuiltPage(index) : nullptr;
  PageControl1_.SetActivePageIndex(index);
  if (page) page->Shown();
}

void TForm1::EnterPage(int index) {
  // A page is filled from the whole start (another program's message can
  // come before the loop's first).
  FinishStart();
  if (TPage* page = pages_.at(index).get())
    page->Enter();
  else
    ShowPage(index);
}

bool TForm1::RunPageAction(int index, PageAction action) {
  FinishStart();
  TPage* page = pages_.at(index).get();
  if (!page) return false;
  if (action != PageAction::Refresh) return page->RunAction(action);
  page->Refresh();
  return true;
}

void TForm1::RzGroup1Items0Click() { ShowPage(kHomePage); }
void TForm1::RzGroup1Items1Click() { EnterPage(kOptionsPage); }
void TForm1::RzGroup6Items0Click() { EnterPage(kScanResultsPage); }
void TForm1::RzGroup6Items1Click() { EnterPage(kQuarantinePage); }
void TForm1::RzGroup4Items0Click() { EnterPage(kStartupPage); }
void TForm1::RzGroup4Items1Click() { EnterPage(kServicePage); }
void TForm1::RzGroup4Items2Click() { EnterPage(kAssociationPage); }
void TForm1::RzGroup4Items3Click() { EnterPage(kShellExtensionPage); }
void TForm1::RzGroup4Items4Click() { EnterPage(kBrowserSettingsPage); }
void TForm1::RzGroup4Items5Click() { EnterPage(kHelperObjectPage); }
void TForm1::RzGroup4Items6Click() { EnterPage(kExtensionPage); }
void TForm1::RzGroup2Items0Click() { EnterPage(kProcessPage); }
void TForm1::RzGroup2Items1Click() { EnterPage(kSoftwarePage); }
void TForm1::RzGroup2Items2Click() { EnterPage(kPortPage); }
void TForm1::RzGroup2Items3Click() { EnterPage(kSnifferPage); }
// The process dictionary belongs to the process manager.
void TForm1::RzGroup2Items4Click() { RunPageAction(kProcessPage, PageAction::ProcessDictionary); }
void TForm1::RzGroup2Items5Click() { EnterPage(kCookiePage); }
// The file sweeper has no page of its own: the installed software page, a
// system tool like it, hosts it.
void TForm1::RzGroup2Items6Click() { RunPageAction(kSoftwarePage, PageAction::FileSweeper); }
void TForm1::RzGroup2Items7Click() { OpenWithShell(context_->AppPath + "Popguard.exe"); }

void TForm1::Help2Click() { OpenWithShell(context_->AppPath + "Tdw.chm"); }

void TForm1::Dictionary1Click() { RzGroup2Items4Click(); }

}  // namespace tw
