// The tray icon's menu, the balloons and the links that leave the program:
// help file, home page, support and recommendation mails, the updater.
#include "app/MainWindow_win.h"
#include "pagekit/ControlIds.h"

namespace tw {
void TForm1::TrayIcon1Click() { TTrayIcon::ShowMainForm(hwnd_); }

void TForm1::TrayIcon1MinimizeToTray() {
  if (MinimizeHintShown_) return;
  TrayIcon1_.ShowBalloonHint("Hint", "Tidewall Pro is still running.", 3000);
  MinimizeHintShown_ = true;
}

void TForm1::MainForm1Click() { TTrayIcon::ShowMainForm(hwnd_); }

void TForm1::Recommendtofriend1Click() { OpenWithShell(TellToFriendLink()); }

void TForm1::HomePage1Click() { OpenWithShell(services_.links.HomePageAddress); }

void TForm1::ContactUs1Click() {
  // The version and the number of definitions as the home page shows them.
  OpenWithShell(SupportMailLink(services_.links, kProgramVersion, context_->DefinitionCountText()));
}

void TForm1::GetHelp1Click() { OpenHelp(); }

void TForm1::CheckUpdate1Click() { OpenOutsideProgram(kUpdaterFile, kUpdaterName); }

void TForm1::UserManual1Click() { OpenHelp(); }

void TForm1::HomePage2Click() { HomePage1Click(); }

void TForm1::ContactUs2Click() { ContactUs1Click(); }

}  // namespace tw
