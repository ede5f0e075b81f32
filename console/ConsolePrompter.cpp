#include "console/ConsolePrompter.h"

#include <sstream>

namespace tw {

PromptAnswer TConsolePrompter::Message(const std::string& text, const std::string&, PromptIcon icon,
                                       PromptButtons buttons) {
  if (buttons == PromptButtons::YesNo) return QuestionAnswer;
  // A box without an icon tells of a failure ("Can not delete file"), as
  // warnings and errors do.
  const bool information = icon == PromptIcon::Information;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!information) {
      err_ << "TidewallCmd: " << line << "\n";
    } else if (KeepInformation) {
      kept_.push_back(line);
    } else {
      out_ << line << "\n";
    }
  }
  if (!information) {
    warned_ = true;
    warnings_.push_back(text);
  }
  return PromptAnswer::Ok;
}

}  // namespace tw
