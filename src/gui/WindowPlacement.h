#pragma once

#include <string>

class QWidget;

// The placement of a resizable window kept between runs, in the settings: "<name>.rect" as
// "[left,top,right,bottom]", "<name>.zoomed" (maximized) and "<name>.save_state", section
// "WindowState". Restore shows the window; a saved rectangle that no screen shows any more is
// not used.
void RestoreWindowPlacement(QWidget& window, const std::string& name);
void SaveWindowPlacement(const QWidget& window, const std::string& name);
