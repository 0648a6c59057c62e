#pragma once

// The Scroll Lock indicator of the X11 display named by $DISPLAY; false without one. Kept apart
// from Qt's headers, which X11's macros would break.
bool X11ScrollLockOn();
