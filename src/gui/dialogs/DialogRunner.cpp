/*
 * Runs dialogs either through exec() or through scripts that tests queue in one process-wide
 * first-in-first-out list, and remembers the dialog RunDialog opened last. Run takes one script
 * per dialog run, in queue order; RunDialog opens the dialog window-modally, lets it delete itself
 * on close and forgets it once it finishes.
 */
#include "gui/dialogs/DialogRunner.h"

#include <QPointer>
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
  // The script leaves the queue before it runs, so a dialog it opens takes the next script.
  std::function<void(QDialog&)> script = std::move(Scripts().front());
  Scripts().pop_front();
  // If the script neither accepts nor rejects, the result stays Rejected.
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

namespace {

// QPointer becomes null by itself once the dialog, deleted on close, is destroyed.
QPointer<QDialog>& LastOpened() {
  static QPointer<QDialog> last;
  return last;
}

}  // namespace

void RunDialog(QDialog* dialog, std::function<void(bool accepted)> finished) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, finished = std::move(finished)](int result) {
                     // Only cleared if no other dialog was opened since.
                     if (LastOpened() == dialog) LastOpened() = nullptr;
                     if (finished) finished(result == QDialog::Accepted);
                   });
  LastOpened() = dialog;
  dialog->open();
}

QDialog* LastOpenedDialog() {
  return LastOpened().data();
}
