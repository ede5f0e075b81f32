#pragma once
// The console's Prompter: nobody is there to answer, so every question gets
// the answer the command line decided before the work began (`--remove` is
// the yes to "remove all"), a dialog gets the file or folder the command
// named, and nothing ever waits for a key. What the logic tells the user is
// printed: information on standard output (or kept for the JSON document),
// warnings on standard error, each line of a message a line of its own.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/Prompter.h"

namespace tw {

class TConsolePrompter final : public Prompter {
 public:
  TConsolePrompter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // The answers, set by the command before it calls the logic.
  PromptAnswer QuestionAnswer = PromptAnswer::No;
  std::optional<std::string> Folder;
  std::optional<std::string> SaveFile;
  // Information kept here instead of printed (the JSON document holds it).
  bool KeepInformation = false;

  // The information kept, a line each.
  const std::vector<std::string>& Kept() const { return kept_; }
  // Whether a warning or error was printed since the last Reset, and the
  // messages printed so.
  bool WarningShown() const { return warned_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }
  void Reset() {
    warned_ = false;
    kept_.clear();
    warnings_.clear();
  }

  PromptAnswer Message(const std::string& text, const std::string& caption, PromptIcon icon,
                       PromptButtons buttons) override;
  std::optional<std::string> PickFolder(const std::string&) override { return Folder; }
  std::optional<std::string> PickSaveFile(const std::string&, const std::string&) override { return SaveFile; }
  std::optional<std::string> PickOpenFile(const std::string&) override { return std::nullopt; }
  std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::vector<std::string> kept_;
  std::vector<std::string> warnings_;
  bool warned_ = false;
};

}  // namespace tw
