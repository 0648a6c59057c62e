#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/OperatorPrompts.h"

// The operator's messages of a worker thread, kept until the main thread shows them: message
// boxes belong to the main thread. A question cannot wait for an answer here; it is kept as a
// message and answered No, the choice that changes nothing.
class CDeferredPrompts : public IOperatorPrompts {
 public:
  bool AskYesNo(const std::string& text, EPromptIcon icon, bool defaultNo) override;
  void ShowMessage(const std::string& text, EPromptIcon icon) override;
  // Main thread: shows what was kept, in order, and forgets it.
  void ShowTo(IOperatorPrompts& prompts);

 private:
  std::mutex m_mutex;
  std::vector<std::pair<std::string, EPromptIcon>> m_kept;
};
