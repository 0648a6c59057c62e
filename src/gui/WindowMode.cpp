/*
 * Runs the windowed program. It first checks that a display can be reached, then creates the
 * QApplication and runs the startup checks. Next it builds the controller and the main window,
 * with the log and pop-front listeners, inside an inner scope so they are destroyed before the
 * QApplication. The program ends when the controller's ExitFinished quits the event loop, not when
 * the last window closes, and the status from exec is returned.
 */
#include "gui/WindowMode.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/MainController.h"
#include "app/Startup.h"
#include "app/StopSignals.h"
#include "base/Log.h"
#include "gui/DesktopKeyboard.h"
#include "gui/MainWindow.h"
#include "gui/PopFront.h"
#include "gui/QtSoundPlayer.h"
#include "gui/StateImages.h"
#include "gui/WidgetPrompts.h"
#include "platform/SingleInstance.h"
#include "platform/Speech.h"

// The offscreen and minimal Qt platforms need no display server, so they count as available. An
// empty DISPLAY or WAYLAND_DISPLAY counts as unset.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr &&
      (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0)) {
    return true;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

int RunWindow(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "lumetra: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "lumetra --headless runs without a window\n");
    // Status 2 tells a missing display apart from a failed startup, which returns 1.
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumetra"));
  QApplication::setDesktopFileName(QStringLiteral("com.veltrix.Lumetra"));
  QApplication::setWindowIcon(ProgramIcon());
  QApplication::setQuitOnLastWindowClosed(false);  // the exit sequence ends the program

  CWidgetPrompts prompts;
  CDesktopKeyboard keyboard;
  CSingleInstance instance;
  std::string journalPath;
  // When the startup checks fail, the program ends with status 1 before any window exists.
  if (!RunStartup(prompts, instance, keyboard, journalPath, [] { CPopFrontListener::Send(); })) {
    return 1;
  }

  CQtSoundPlayer sounds;
  int status = 0;
  {
    // This scope makes the controller, the window and the listeners go before app, and
    // DetachLogWindow runs while the controller's log pane still exists.
    CMainController controller(prompts, sounds, journalPath);
    controller.SetKeyboard(&keyboard);
    controller.SetVoiceFactory([] { return CreateEspeakVoice(); });
    CMainWindow window(controller, prompts, keyboard);
    // prompts was created before the window, so it is re-parented here; from now on the boxes open
    // over the main window.
    prompts.SetParent(&window);
    AttachLogWindow(&controller.LogPane());
    CPopFrontListener popFront([&window] { window.BringToFront(); });

    // This connection is the only way out of app.exec, because closing the last window no longer
    // quits.
    QObject::connect(&controller, &CMainController::ExitFinished, &app, &QApplication::quit);
    // A desktop logout or a kill runs the exit sequence without a question.
    if (!InstallStopSignals(&controller, [&controller] { controller.Exit(true); })) {
      std::fprintf(stderr, "lumetra: cannot install the stop signals\n");
    }
    // The order is: show the window, open the controller, show the startup notices, then enter the
    // event loop.
    window.RestorePlacementAndShow();
    controller.Open();
    ShowStartupNotices(prompts);
    status = app.exec();
    DetachLogWindow();
  }
  return status;
}
