#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/OperatorPrompts.h"

// Answers questions from a script (no answer left: "no") and keeps every text shown.
class CScriptedPrompts : public IOperatorPrompts {
 public:
  bool AskYesNo(const std::string& text, EPromptIcon /*icon*/, bool /*defaultNo*/) override {
    questions.push_back(text);
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowMessage(const std::string& text, EPromptIcon /*icon*/) override {
    messages.push_back(text);
  }

  std::deque<bool> answers;
  std::vector<std::string> questions;
  std::vector<std::string> messages;
};
