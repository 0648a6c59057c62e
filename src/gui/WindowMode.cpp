#include "gui/WindowMode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && std::strcmp(platform, "offscreen") == 0) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

int RunWindow(int /*argc*/, char** /*argv*/) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "lumetra: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "lumetra --headless runs without a window\n");
    return 2;
  }
  std::fprintf(stderr, "lumetra: the window is not built yet; run lumetra --headless\n");
  return 2;
}
