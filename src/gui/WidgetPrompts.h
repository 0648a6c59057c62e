#pragma once

#include <QPointer>
#include <QWidget>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/OperatorPrompts.h"

// The operator's message boxes and questions as QMessageBox, with the icon and the default
// button each one asks for, over the window given (null: no parent).
//
// Tests answer through hooks instead of a box on screen: queued answers are taken first (a
// question with no queued answer is an error the test sees in Asked()), every text is kept.
class CWidgetPrompts : public IOperatorPrompts {
 public:
  explicit CWidgetPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
  void SetParent(QWidget* parent) { m_parent = parent; }

  bool AskYesNo(const std::string& text, EPromptIcon icon, bool defaultNo) override;
  void ShowMessage(const std::string& text, EPromptIcon icon) override;

  // --- Test hooks (process-wide, main thread) ---
  // From now on no box is shown: questions take the queued answers (none left: No).
  static void UseScriptedAnswers(bool on);
  static void QueueAnswer(bool yes);
  // Every question and message shown (or answered by script) since the last call.
  static std::vector<std::string> TakeShown();

 private:
  QPointer<QWidget> m_parent;
};
