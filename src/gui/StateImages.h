#pragma once

#include <QIcon>
#include <QPixmap>

// The window's images, drawn here: the four box states (159 connected, 160 reconnecting,
// 161 undefined, 162 not connected), the three images of the direct-connection toggle (134 on,
// 135 off, 145 attempting), the mark of a removed detection and the program's icon.
QIcon StateIcon(int image);
QPixmap RemovedMark(int size);
QIcon ProgramIcon();
