#pragma once

#include <QString>
#include <QStringList>

// Opens a folder in the desktop's file manager. Test hook: while recording, nothing is
// launched and the folders are kept for TakeOpenedFolders.
void OpenFolderInFileManager(const QString& folder);

void RecordFolderOpensForTests(bool on);
QStringList TakeOpenedFolders();
