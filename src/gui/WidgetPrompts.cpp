/*
 * Shows the operator's questions and messages as modal QMessageBox windows over the parent window,
 * or answers them from a process-wide script once the script is switched on. Both modes record
 * every text in the script's shown list, and TakeShown drains that list. The script lives in a
 * function-local static, so the static hooks and every instance share one state.
 */
#include "gui/WidgetPrompts.h"

#include <QMessageBox>

namespace {

// on suppresses every box; answers is a first-in first-out queue that AskYesNo consumes; shown
// keeps growing until TakeShown empties it.
struct CScript {
  bool on = false;
  std::deque<bool> answers;
  std::vector<std::string> shown;
};

// Built on first use and shared by all instances, which is why the static test hooks need no
// object.
CScript& Script() {
  static CScript script;
  return script;
}

QMessageBox::Icon BoxIcon(EPromptIcon icon) {
  switch (icon) {
    case EPromptIcon::kInformation:
      return QMessageBox::Information;
    case EPromptIcon::kExclamation:
      return QMessageBox::Warning;
    case EPromptIcon::kQuestion:
      return QMessageBox::Question;
    case EPromptIcon::kStop:
      return QMessageBox::Critical;
  }
  // Reached only when the value matches none of the four enumerators, for example an integer cast
  // to EPromptIcon.
  return QMessageBox::NoIcon;
}

}  // namespace

bool CWidgetPrompts::AskYesNo(const std::string& text, EPromptIcon icon, bool defaultNo) {
  Script().shown.push_back(text);
  if (Script().on) {
    // An empty queue gives No instead of waiting for a box that will never appear.
    if (Script().answers.empty()) return false;
    const bool answer = Script().answers.front();
    Script().answers.pop_front();
    return answer;
  }
  QMessageBox box(BoxIcon(icon), QStringLiteral("Lumetra"), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No, m_parent);
  // defaultNo picks the button that Return presses.
  box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
  // Any result other than Yes, including a box closed without a choice, counts as No.
  return box.exec() == QMessageBox::Yes;
}

void CWidgetPrompts::ShowMessage(const std::string& text, EPromptIcon icon) {
  Script().shown.push_back(text);
  if (Script().on) return;
  QMessageBox box(BoxIcon(icon), QStringLiteral("Lumetra"), QString::fromStdString(text),
                  QMessageBox::Ok, m_parent);
  box.exec();
}

void CWidgetPrompts::UseScriptedAnswers(bool on) {
  Script().on = on;
  // Clears answers left over from earlier use when the script is switched on and when it is
  // switched off; the shown list is kept.
  Script().answers.clear();
}

void CWidgetPrompts::QueueAnswer(bool yes) {
  Script().answers.push_back(yes);
}

std::vector<std::string> CWidgetPrompts::TakeShown() {
  // Hands back the collected texts and leaves an empty list behind.
  return std::exchange(Script().shown, {});
}
