#include "gui/dialogs/DialogRunner.h"

#include <deque>

namespace {

std::deque<std::function<void(QDialog&)>>& Scripts() {
  static std::deque<std::function<void(QDialog&)>> scripts;
  return scripts;
}

}  // namespace

namespace DialogRunner {

int Run(QDialog& dialog) {
  if (Scripts().empty()) return dialog.exec();
  std::function<void(QDialog&)> script = std::move(Scripts().front());
  Scripts().pop_front();
  dialog.setResult(QDialog::Rejected);
  dialog.show();
  script(dialog);
  if (dialog.isVisible()) dialog.reject();  // a script that did not close it cancels it
  return dialog.result();
}

void QueueScript(std::function<void(QDialog&)> script) {
  Scripts().push_back(std::move(script));
}

bool HasQueuedScripts() {
  return !Scripts().empty();
}

void ClearScripts() {
  Scripts().clear();
}

}  // namespace DialogRunner
