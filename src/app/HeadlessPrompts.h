#pragma once

#include "base/OperatorPrompts.h"

// Without a window: every message goes to the log at level 0 and to standard output, and
// every question gets the answer that changes nothing.
class CHeadlessPrompts : public IOperatorPrompts {
 public:
  bool AskYesNo(const std::string& text, EPromptIcon icon, bool defaultNo) override;
  void ShowMessage(const std::string& text, EPromptIcon icon) override;
};
