#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QAbstractButton;
class QWidget;

// How the dialogs of the window are run: QDialog::exec, or, for tests, a queued script that
// drives the dialog while it is shown (set fields, press buttons) and returns without a nested
// event loop. The dialog's result is what its buttons made it.
namespace DialogRunner {

// exec(), or the next queued script. Main thread.
int Run(QDialog& dialog);

// --- Test hooks (main thread) ---
// The next dialog run calls the script instead of exec(); scripts are taken in order, so a
// dialog opened from another one (realignment, FTP servers) takes the next script.
void QueueScript(std::function<void(QDialog&)> script);
bool HasQueuedScripts();
void ClearScripts();

}  // namespace DialogRunner

// Runs a dialog modally over its parent window without a nested event loop: it is shown with
// open() and the call returns at once; `finished` runs with true for OK once the dialog ends,
// and the dialog deletes itself afterwards. Tests reach the dialog with LastOpenedDialog, fill
// its fields and press its buttons, all from the one event loop.
void RunDialog(QDialog* dialog, std::function<void(bool accepted)> finished = {});

// The dialog RunDialog opened last, while it is open; null otherwise.
QDialog* LastOpenedDialog();

// Small helpers the dialogs share.
inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}
inline std::string S(const QString& text) {
  return text.toStdString();
}
// Object name and accessible name at once, so tests and screen readers find the control.
template <typename W>
W* Named(W* widget, const QString& name) {
  widget->setObjectName(name);
  widget->setAccessibleName(name);
  return widget;
}
