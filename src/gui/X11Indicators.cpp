/*
 * Opens a fresh connection to the X display on every call and asks XKB for the indicator named
 * "Scroll Lock". It gives false when there is no display or no such indicator.
 */
#include "gui/X11Indicators.h"

#include <X11/XKBlib.h>

bool X11ScrollLockOn() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  Bool on = False;
  const Atom name = XInternAtom(display, "Scroll Lock", False);
  const bool found = XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr) == True;
  XCloseDisplay(display);
  return found && on == True;
}
