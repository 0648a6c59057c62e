/*
 * Wraps the QFileDialog choosers behind a shared script held in a function-local static: each
 * chooser first records its arguments as the last asked and, if a path was queued with
 * QueueChoice, returns the oldest one instead of opening a window.
 */
#include "gui/FileChooser.h"

#include <QFileDialog>
#include <deque>

namespace {

struct CChoices {
  std::deque<QString> queued;
  std::optional<FileChooser::CAsked> last;
};

CChoices& Choices() {
  static CChoices choices;
  return choices;
}

// The scripted answer, when one is queued.
std::optional<QString> Scripted(const QString& title, const QString& filter, const QString& start) {
  // Recorded even when nothing is queued, so a test can check what a real window was given.
  Choices().last = FileChooser::CAsked{title, filter, start};
  if (Choices().queued.empty()) return std::nullopt;
  QString choice = Choices().queued.front();
  Choices().queued.pop_front();
  return choice;
}

}  // namespace

namespace FileChooser {

QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& proposed) {
  if (auto scripted = Scripted(title, filter, proposed)) return *scripted;
  // DontConfirmOverwrite: QFileDialog asks no overwrite question before returning the path.
  return QFileDialog::getSaveFileName(parent, title, proposed, filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& folder) {
  if (auto scripted = Scripted(title, filter, folder)) return *scripted;
  return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString Folder(QWidget* parent, const QString& title, const QString& folder) {
  if (auto scripted = Scripted(title, QString(), folder)) return *scripted;
  return QFileDialog::getExistingDirectory(parent, title, folder);
}

void QueueChoice(const QString& path) {
  Choices().queued.push_back(path);
}

std::optional<CAsked> TakeLastAsked() {
  // Hands back the record and clears it, so a second call with no chooser in between gives
  // nullopt.
  return std::exchange(Choices().last, std::nullopt);
}

}  // namespace FileChooser
