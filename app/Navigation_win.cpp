// The navigation bar's items and the hidden Help menu's short-cuts. Each item
// does what its line of the page table says; a page's own item enters it, and
// the page decides what its entry does (fill when empty, a message when there
// is nothing to show).
#include <windows.h>

#include "app/MainWindow_win.h"
#include "app/PageTable.h"

namespace tw {

TPage& TForm1::BuiltPage(int index) {
  TPage& page = *pages_.at(index);
  if (!page.Built()) {
    // Every page but the home page, which the window shows first, is made of common controls.
    if (index != kHomePage) EnsureCommonControls();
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
  // A page may fill itself its own way when another asks (without the
  // window waiting for it); the rest fill as for the user.
  if (page->RunAction(action)) return true;
  if (action != PageAction::Refresh) return false;
  page->Refresh();
  return true;
}

bool TForm1::Navigate(int command) {
  const NavigationLine* item = FindNavigation(command);
  if (!item) return false;
  switch (item->verb) {
    case NavigationVerb::EnterPage: EnterPage(item->page); break;
    case NavigationVerb::ShowPage: ShowPage(item->page); break;
    case NavigationVerb::PageAction: RunPageAction(item->page, item->action); break;
    case NavigationVerb::OpenFile: OpenOutsideProgram(item->file, item->caption); break;
  }
  return true;
}

// F1: the help at the topic of the page on screen.
void TForm1::Help2Click() { OpenHelp(HelpTopicOfPage(ActivePageIndex())); }

// F3 is "Process Online Search"'s short-cut.
void TForm1::Dictionary1Click() { Navigate(NavigationCommand("RzGroup2Items4Click")); }

}  // namespace tw
