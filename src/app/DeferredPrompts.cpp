/*
 * Messages from any thread are queued under one mutex and replayed in order later.
 */
#include "app/DeferredPrompts.h"

bool CDeferredPrompts::AskYesNo(const std::string& text, EPromptIcon icon, bool /*defaultNo*/) {
  ShowMessage(text, icon);
  return false;
}

void CDeferredPrompts::ShowMessage(const std::string& text, EPromptIcon icon) {
  std::lock_guard lock(m_mutex);
  m_kept.emplace_back(text, icon);
}

void CDeferredPrompts::ShowTo(IOperatorPrompts& prompts) {
  std::vector<std::pair<std::string, EPromptIcon>> kept;
  {
    std::lock_guard lock(m_mutex);
    // Empties the queue while locked; the prompts run unlocked, so new messages wait for the next
    // call.
    kept.swap(m_kept);
  }
  for (const auto& [text, icon] : kept) prompts.ShowMessage(text, icon);
}
