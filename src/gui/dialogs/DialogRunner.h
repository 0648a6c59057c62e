#pragma once

#include <QDialog>
#include <functional>

// Runs a dialog modally over its parent window without a nested event loop: it is shown with
// open() and the call returns at once; `finished` runs with true for OK once the dialog ends,
// and the dialog deletes itself afterwards. Tests reach the dialog with LastOpenedDialog, fill
// its fields and press its buttons, all from the one event loop.
void RunDialog(QDialog* dialog, std::function<void(bool accepted)> finished = {});

// The dialog RunDialog opened last, while it is open; null otherwise.
QDialog* LastOpenedDialog();
