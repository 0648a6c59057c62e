#include "gui/DesktopKeyboard.h"

#include <QGuiApplication>

#include "gui/X11Indicators.h"

bool CDesktopKeyboard::CtrlHeld() const {
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

bool CDesktopKeyboard::ScrollLockOn() const {
  // Only an X11 display has the indicator to read; elsewhere Scroll Lock reads as off.
  return QGuiApplication::platformName() == QStringLiteral("xcb") && X11ScrollLockOn();
}
