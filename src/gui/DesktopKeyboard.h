#pragma once

#include "platform/KeyboardState.h"

// The keyboard as the window sees it: Ctrl from Qt's modifiers at the moment of asking;
// Scroll Lock from the X11 keyboard indicator when an X11 display is in use, else off.
class CDesktopKeyboard : public IKeyboardState {
 public:
  bool ScrollLockOn() const override;
  bool CtrlHeld() const override;
};
