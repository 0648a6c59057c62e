/*
 * Opens a local folder through QDesktopServices, unless a test has turned recording on; then the
 * folder is appended to a static list that TakeOpenedFolders hands back and empties.
 */
#include "gui/DesktopFolder.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace {

struct CRecorded {
  bool on = false;
  QStringList folders;
};

CRecorded& Recorded() {
  static CRecorded recorded;
  return recorded;
}

}  // namespace

void OpenFolderInFileManager(const QString& folder) {
  if (Recorded().on) {
    Recorded().folders.push_back(folder);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void RecordFolderOpensForTests(bool on) {
  Recorded().on = on;
}

QStringList TakeOpenedFolders() {
  return std::exchange(Recorded().folders, {});
}
