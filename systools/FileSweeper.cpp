#include "systools/FileSweeper.h"

#include <stdexcept>

#include "routines/FileRoutines.h"

namespace tw {

void RzGroup2Items6Click(TAppContext& context) {
  context.prompter.Message("Please select a file that you want to delete.", kFileSweeperTitle,
                           PromptIcon::Information, PromptButtons::Ok);
  const auto file = context.prompter.PickOpenFile("All Files(*.*)|*.*");
  if (!file) return;
  if (context.platform.files.CheckedOpen(*file) == CheckedOutcome::Redirected) {
    context.prompter.Message(kSweepRedirectedText, kFileSweeperTitle, PromptIcon::Warning, PromptButtons::Ok);
    return;
  }
  bool scheduled = false;
  try {
    scheduled = MoveFileOnRestart(context.platform.files, context.platform.system, *file, "", 1);
  } catch (const std::runtime_error&) {
    // wininit.ini could not be written (Windows 95 to Me): not scheduled.
    scheduled = false;
  }
  if (scheduled)
    context.prompter.Message(kSweepDoneText, kFileSweeperTitle, PromptIcon::Information, PromptButtons::Ok);
  else
    context.prompter.Message(kSweepFailedText, kFileSweeperTitle, PromptIcon::Warning, PromptButtons::Ok);
}

}  // namespace tw
