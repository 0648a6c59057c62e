#include "app/HeadlessMode.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>

#include "app/HeadlessPrompts.h"
#include "app/HeadlessSetupCheck.h"
#include "app/HeadlessSupervisor.h"
#include "app/MainController.h"
#include "app/SoundPlayer.h"
#include "app/Startup.h"
#include "app/StopSignals.h"
#include "base/Log.h"
#include "detections/DetectionForwarder.h"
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
  // Nothing to acquire from: say which keys to set, instead of waiting for ever.
  if (const std::string problem = HeadlessSetupProblem(ReadHeadlessSetup(direct));
      !problem.empty()) {
    SetLogStdoutEcho(false);  // one line, on standard error; the log file keeps it too
    LogMessage(0, problem);
    std::fprintf(stderr, "%s\n", problem.c_str());
    DetachLogWindow();
    return 2;
  }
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
    CHeadlessSupervisor supervisor(controller, direct);
    QObject::connect(&controller, &CMainController::ExitFinished, &app, [&] {
      echoDetections();
      std::fprintf(stdout, "%s\n", supervisor.ExitSummary().c_str());
      std::fflush(stdout);
      app.quit();
    });
    controller.Open();
    // Without the race-management link nothing is forwarded in this run: nothing waits.
    if (!direct) SetDetectionForwarder(nullptr);
    supervisor.Start();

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
