#pragma once

#include <QString>
#include <QWidget>
#include <optional>

// The file and folder choosers of the dialogs (QFileDialog), with a test hook in the manner of
// a "next file name": while a scripted choice is queued, no window opens and the chooser
// returns it (an empty text stands for Cancel).
namespace FileChooser {

// A file to write: title, the filter text (e.g. "Detection file (*.zid)"), the proposed path.
// Empty when the operator cancelled.
QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& proposed);
// A file to read, starting in folder.
QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                 const QString& folder);
// An existing folder, starting in folder.
QString Folder(QWidget* parent, const QString& title, const QString& folder);

// --- Test hooks (main thread) ---
void QueueChoice(const QString& path);
// What the last chooser was opened with: title, filter, start path.
struct CAsked {
  QString title;
  QString filter;
  QString start;
};
std::optional<CAsked> TakeLastAsked();

}  // namespace FileChooser
