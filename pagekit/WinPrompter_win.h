#pragma once
// The program's Prompter: real message boxes, dialogs and the input box,
// owned by the main window.
#include <windows.h>

#include "common/Prompter.h"

namespace tw {

class WinPrompter : public Prompter {
 public:
  void SetOwner(HWND owner) { owner_ = owner; }
  PromptAnswer Message(const std::string& text, const std::string& caption, PromptIcon icon,
                       PromptButtons buttons) override;
  std::optional<std::string> PickFolder(const std::string& caption) override;
  std::optional<std::string> PickSaveFile(const std::string& defaultName, const std::string& filter) override;
  std::optional<std::string> PickOpenFile(const std::string& filter) override;
  std::optional<std::string> InputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& initial) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace tw
