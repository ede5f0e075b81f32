#include "pagekit/Elevation.h"

#include <algorithm>
#include <charconv>

#include "pagekit/Navigation.h"
#include "platform/Shell.h"
#include "platform/SystemInfo.h"

namespace tw {
namespace {

// Decided by what each action writes. Actions whose rows may be the user's
// own or the machine's (the Startup page's Save and Delete Item, a HKCU or a
// HKLM Run value, the user's or the common Startup folder; a browser
// shortcut on the user's or the public desktop) are marked, as
// Windows marks a control that may ask for consent; actions on the user's
// own keys (add-on switches, Add Program, cookies) and those whose program
// asks for consent itself (an uninstaller) are not.
constexpr TAdministratorAction kActions[] = {
    {kStartupPage, "Save", "HKLM Run values and the common Startup folder, for machine-wide items"},
    {kStartupPage, "Delete Item", "HKLM Run values and the common Startup folder, for machine-wide items"},
    {kServicePage, "Start Service", "the service control manager"},
    {kServicePage, "Stop Service", "the service control manager"},
    {kServicePage, "Remove Service", "the service control manager"},
    {kServicePage, "Auto_Start", "the service's start type"},
    {kServicePage, "Manual_Start", "the service's start type"},
    {kServicePage, "Disabled", "the service's start type"},
    {kAssociationPage, "Restore Default", "HKEY_CLASSES_ROOT (HKLM\\Software\\Classes)"},
    {kAssociationPage, "Restore Defaults", "HKEY_CLASSES_ROOT (HKLM\\Software\\Classes)"},
    {kAssociationPage, "Custom Set", "HKEY_CLASSES_ROOT (HKLM\\Software\\Classes)"},
    {kExtensionPage, "Remove Item", "HKLM Internet Explorer extensions and tool bars"},
    {kExtensionPage, "Delete Items", "HKLM Internet Explorer extensions and tool bars"},
    {kHelperObjectPage, "Remove Item", "HKLM class keys and downloaded controls"},
    {kHelperObjectPage, "Remove", "HKLM class keys and downloaded controls"},
    {kSoftwarePage, "Remove Entry", "HKLM uninstall entries"},
    {kShellExtensionPage, "Remove", "HKEY_CLASSES_ROOT shell verbs and handlers"},
    {kBrowserSettingsPage, "Save Settings", "the machine-wide Internet Explorer pages (HKLM)"},
    {kBrowserAddOnsPage, "Remove Item", "the browsers' policies (HKLM and the user's Software\\Policies)"},
    {kBrowserAddOnsPage, "Remove", "the browsers' policies (HKLM and the user's Software\\Policies)"},
    {kScheduledTasksPage, "Disable", "the Task Scheduler, for Windows' own and the machine's tasks"},
    {kScheduledTasksPage, "Enable", "the Task Scheduler, for Windows' own and the machine's tasks"},
    {kScheduledTasksPage, "Delete", "the Task Scheduler, for Windows' own and the machine's tasks"},
    {kHijackPage, "Clear Arguments", "the public desktop and every user's Start menu, for their browser shortcuts"},
    {kHijackPage, "Repair",
     "the browsers' and Explorer's policies (HKLM and the user's Software\\Policies), the hosts file, the machine's "
     "proxy"},
    {kBrowserStartPage, "Repair", "the browsers' policies (HKLM and the user's Software\\Policies), for a policy's page"},
};

// The caption as the table holds it: no '&' marks, no closing "...".
std::string PlainCaption(std::string_view caption) {
  std::string plain;
  for (char c : caption)
    if (c != '&') plain.push_back(c);
  if (plain.size() >= 3 && plain.compare(plain.size() - 3, 3, "...") == 0) plain.resize(plain.size() - 3);
  return plain;
}

std::optional<int> PageNumber(std::string_view text) {
  int page = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
  if (error != std::errc() || end != text.data() + text.size() || page < 0 || page >= kPageCount) return std::nullopt;
  return page;
}

}  // namespace

std::span<const TAdministratorAction> AdministratorActions() { return kActions; }

bool NeedsAdministrator(int page, std::string_view caption) {
  const std::string plain = PlainCaption(caption);
  return std::any_of(std::begin(kActions), std::end(kActions),
                     [&](const TAdministratorAction& action) { return action.page == page && plain == action.caption; });
}

TStartArguments ParseStartArguments(std::string_view commandLine) {
  TStartArguments arguments;
  bool pageNext = false;
  size_t at = 0;
  while (at < commandLine.size()) {
    if (commandLine[at] == ' ' || commandLine[at] == '\t') {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < commandLine.size() && commandLine[end] != ' ' && commandLine[end] != '\t') ++end;
    const std::string_view word = commandLine.substr(at, end - at);
    at = end;
    if (pageNext) {
      arguments.page = PageNumber(word);
      pageNext = false;
    } else if (word == "/page") {
      pageNext = true;
    } else if (word == "/handover") {
      arguments.handOver = true;
    }
  }
  return arguments;
}

std::string RestartArguments(int page) { return "/handover /page " + std::to_string(page); }

std::string NeedsAdministratorText(const std::string& what, const std::string& path) {
  return "Can not " + what + ": changing \"" + path + "\" needs an administrator.";
}

bool TElevation::Elevated() {
  if (!elevated_) elevated_ = platform_.system.Elevated();
  return *elevated_;
}

bool TElevation::RestartAsAdministrator(int page) {
  const int64_t started = platform_.shell.StartAsAdministrator(platform_.system.ExePath(), RestartArguments(page));
  if (started == 0) {
    restarting_ = true;
    if (EndForRestart) EndForRestart();
    return true;
  }
  if (started == kRunCancelled)
    prompter_.Message(kRestartRefusedText, kRestartAsAdministratorCaption, PromptIcon::Information, PromptButtons::Ok);
  else
    prompter_.Message(kRestartFailedText, kRestartAsAdministratorCaption, PromptIcon::Warning, PromptButtons::Ok);
  return false;
}

void TElevation::TellRefused(const std::string& text, const std::string& caption) {
  ++refusals_;
  // The elevated instance runs and this one is ending: the rest of a
  // removal of many rows asks no more.
  if (restarting_) return;
  if (CanRestart()) {
    if (prompter_.Message(text + "\n\n" + kRestartQuestion, caption, PromptIcon::Warning, PromptButtons::YesNo) ==
        PromptAnswer::Yes)
      RestartAsAdministrator(CurrentPage ? CurrentPage() : kHomePage);
    return;
  }
  // An elevated run refused all the same (a key locked by its own rights)
  // has nothing to be told about elevation.
  prompter_.Message(EndForRestart || Elevated() ? text : text + "\n" + kConsoleElevationHint, caption,
                    PromptIcon::Warning, PromptButtons::Ok);
}

}  // namespace tw
