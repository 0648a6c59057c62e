#pragma once

// lumetra with no argument: the operator's window. Returns the exit status.
int RunWindow(int argc, char** argv);

// True when a display server can be reached (X11 or Wayland); checked before Qt, which would
// abort without one.
bool DisplayAvailable();
