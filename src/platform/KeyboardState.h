#pragma once

// The keyboard keys the program looks at. The window asks the display; without a display
// (headless, tests) every key reads as up and Scroll Lock as off.
class IKeyboardState {
 public:
  virtual ~IKeyboardState() = default;
  virtual bool ScrollLockOn() const = 0;
  virtual bool CtrlHeld() const = 0;
};

class CNoKeyboard : public IKeyboardState {
 public:
  bool ScrollLockOn() const override { return false; }
  bool CtrlHeld() const override { return false; }
};
