/*
 * Saves and restores a window's rectangle and maximized state under the "WindowState" settings
 * section. The rectangle is stored with exclusive right and bottom edges, taken from QRect's
 * inclusive edges plus one. It is read back by subtracting one.
 */
#include "gui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>

#include "base/FormatText.h"
#include "base/Settings.h"

namespace {

constexpr const char* kSection = "WindowState";

}  // namespace

void RestoreWindowPlacement(QWidget& window, const std::string& name) {
  const std::string rect = ReadTextSetting(kSection, name + ".rect", "");
  int left = 0, top = 0, right = 0, bottom = 0;
  // The saved rectangle is used only when save_state is set, all four numbers parse, and the size
  // is at least 200×150. For example, "[100,50,900,650]" becomes a QRect from (100,50) to
  // (899,649), which is 800×600.
  if (ReadFlagSetting(kSection, name + ".save_state", true) &&
      std::sscanf(rect.c_str(), "[%d,%d,%d,%d]", &left, &top, &right, &bottom) == 4 &&
      right - left >= 200 && bottom - top >= 150) {
    const QRect saved(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // The rectangle is applied only if it overlaps some screen's available area; otherwise the
    // window keeps Qt's default placement.
    for (const QScreen* screen : QGuiApplication::screens()) {
      if (screen->availableGeometry().intersects(saved)) {
        window.setGeometry(saved);
        break;
      }
    }
  }
  if (ReadFlagSetting(kSection, name + ".zoomed", false)) {
    window.showMaximized();
  } else {
    window.show();
  }
}

void SaveWindowPlacement(const QWidget& window, const std::string& name) {
  // normalGeometry gives the un-maximized rectangle, so a maximized window still saves its normal
  // size. Before the window has been shown that rectangle is invalid, and the current geometry is
  // used instead.
  const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  CSettingsBatch batch;
  batch.WriteText(kSection, name + ".rect",
                  FormatText("[%d,%d,%d,%d]", r.left(), r.top(), r.right() + 1, r.bottom() + 1));
  batch.WriteFlag(kSection, name + ".zoomed", window.isMaximized());
  batch.WriteFlag(kSection, name + ".save_state", true);
  // All three keys are written in one commit.
  batch.Commit();
}
