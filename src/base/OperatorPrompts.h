#pragma once

#include <string>

// Every message box and question of the program goes through this interface: the window
// answers with real dialogs, the headless mode logs and answers "no", tests script answers.
enum class EPromptIcon { kInformation, kExclamation, kQuestion, kStop };

class IOperatorPrompts {
 public:
  virtual ~IOperatorPrompts() = default;
  // A yes/no question; true for yes. defaultNo makes "no" the default button.
  virtual bool AskYesNo(const std::string& text, EPromptIcon icon, bool defaultNo) = 0;
  // A message box with an OK button.
  virtual void ShowMessage(const std::string& text, EPromptIcon icon) = 0;
};
