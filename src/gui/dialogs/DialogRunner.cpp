#include "gui/dialogs/DialogRunner.h"

#include <QPointer>

namespace {

QPointer<QDialog>& LastOpened() {
  static QPointer<QDialog> last;
  return last;
}

}  // namespace

void RunDialog(QDialog* dialog, std::function<void(bool accepted)> finished) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, finished = std::move(finished)](int result) {
                     if (LastOpened() == dialog) LastOpened() = nullptr;
                     if (finished) finished(result == QDialog::Accepted);
                   });
  LastOpened() = dialog;
  dialog->open();
}

QDialog* LastOpenedDialog() {
  return LastOpened().data();
}
