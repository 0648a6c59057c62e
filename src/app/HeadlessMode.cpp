#include "app/HeadlessMode.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>

#include "app/HeadlessPrompts.h"
#include "app/MainController.h"
#include "app/SoundPlayer.h"
#include "app/Startup.h"
#include "app/StopSignals.h"
#include "base/Log.h"
#include "platform/KeyboardState.h"
#include "platform/SingleInstance.h"
#include "platform/SystemdNotify.h"

int RunHeadless(int argc, char** argv, bool direct) {
  QCoreApplication app(argc, argv);
  CHeadlessPrompts prompts;
  CSilentSoundPlayer sounds;
  CSingleInstance instance;
  std::string journalPath;
  const CNoKeyboard keyboard;
  if (!RunStartup(prompts, instance, keyboard, journalPath)) return 1;

  // The log goes to standard output as it is written; there is no pane to show it in.
  SetLogStdoutEcho(true);
  AttachLogWindow(nullptr);
  ShowStartupNotices(prompts);
  int status = 0;
  {
    CMainController controller(prompts, sounds, journalPath);
    // The detections pane of the window, as lines on standard output.
    std::uint64_t shown = controller.DetectionsPane().AppendedCount();
    const auto echoDetections = [&] {
      for (const CDetectionItem& item : controller.DetectionsPane().ItemsAppendedSince(shown)) {
        std::fprintf(stdout, "%s\n", item.text.c_str());
      }
      std::fflush(stdout);
    };
    QObject::connect(&controller, &CMainController::PaneChanged, [&](EPane pane) {
      if (pane == EPane::kDetections) echoDetections();
    });
    // The detection-information fields of the window, as a line each time they change.
    QObject::connect(&controller, &CMainController::RunnerInfoChanged, [&] {
      const CRunnerInfo& info = controller.RunnerInfo();
      std::fprintf(stdout, "Runner: %s | %s | %s\n", info.runner.c_str(), info.time.c_str(),
                   info.rank.c_str());
      std::fflush(stdout);
    });
    QObject::connect(&controller, &CMainController::ExitFinished, &app, [&] {
      echoDetections();
      app.quit();
    });
    controller.Open();
    controller.BoxMenuConnect();  // the box thread connects, and reconnects after a loss
    if (direct) controller.DirectToggle(true);

    // A signal runs the exit sequence without a question; it ends with ExitFinished.
    if (!InstallStopSignals(&controller, [&] {
          NotifyServiceManager("STOPPING=1");
          controller.Exit(true);
        })) {
      std::fprintf(stderr, "lumetra: cannot install the stop signals\n");
      return 1;
    }
    // The journal is open and the box connects: a Type=notify service counts as started.
    NotifyServiceManager("READY=1");
    status = app.exec();
  }
  DetachLogWindow();
  return status;
}
