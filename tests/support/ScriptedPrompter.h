#pragma once
// A Prompter for tests: records every box shown and answers from a script.
// A question or dialog the test did not script fails the test and gets the
// cautious answer (No, or cancel), so a forgotten question cannot go unseen.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Prompter.h"

namespace tw::test {

class ScriptedPrompter final : public Prompter {
 public:
  struct Box {
    std::string text;
    std::string caption;
    PromptIcon icon;
    PromptButtons buttons;
  };

  // Script.
  void Answer(PromptAnswer answer) { answers_.push_back(answer); }
  void SaveFile(std::optional<std::string> file) { saveFiles_.push_back(std::move(file)); }
  void Folder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }
  void OpenFile(std::optional<std::string> file) { openFiles_.push_back(std::move(file)); }
  void Input(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }

  // Runs while each message box is up (what the user or the system does
  // meanwhile: a real box serves the thread's messages).
  std::function<void(const std::string& text)> whileShown;

  // What was shown.
  std::vector<Box> boxes;
  struct SaveRequest {
    std::string defaultName;
    std::string filter;
  };
  std::vector<SaveRequest> saveRequests;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Box& box : boxes) texts.push_back(box.text);
    return texts;
  }
  // Every scripted answer was used.
  bool Spent() const {
    return answers_.empty() && saveFiles_.empty() && folders_.empty() && openFiles_.empty() && inputs_.empty();
  }

  PromptAnswer Message(const std::string& text, const std::string& caption, PromptIcon icon,
                       PromptButtons buttons) override {
    boxes.push_back({text, caption, icon, buttons});
    if (whileShown) whileShown(text);
    if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;
    if (answers_.empty()) {
      ADD_FAILURE() << "unscripted question: " << text;
      return PromptAnswer::No;
    }
    const PromptAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  std::optional<std::string> PickFolder(const std::string& caption) override { return Next(folders_, caption); }
  std::optional<std::string> PickSaveFile(const std::string& defaultName, const std::string& filter) override {
    saveRequests.push_back({defaultName, filter});
    return Next(saveFiles_, defaultName);
  }
  std::optional<std::string> PickOpenFile(const std::string& filter) override { return Next(openFiles_, filter); }
  std::optional<std::string> InputBox(const std::string& caption, const std::string&, const std::string&) override {
    return Next(inputs_, caption);
  }

 private:
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& script, const std::string& what) {
    if (script.empty()) {
      ADD_FAILURE() << "unscripted dialog: " << what;
      return std::nullopt;
    }
    auto answer = std::move(script.front());
    script.pop_front();
    return answer;
  }

  std::deque<PromptAnswer> answers_;
  std::deque<std::optional<std::string>> saveFiles_, folders_, openFiles_, inputs_;
};

}  // namespace tw::test
