// lumetra: the chip acquisition program.
#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdint>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/HeadlessPrompts.h"
#include "app/ImportCommand.h"
#include "app/MainController.h"
#include "app/SoundPlayer.h"
#include "app/Startup.h"
#include "app/Version.h"
#include "app/WindowIds.h"
#include "base/Log.h"
#include "platform/SingleInstance.h"

namespace {

int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM reach the event loop through a pipe, so the exit sequence runs on the
// main thread like the window's close.
bool InstallStopSignals() {
  if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

int RunHeadless(int argc, char** argv, bool direct) {
  QCoreApplication app(argc, argv);
  if (!InstallStopSignals()) {
    std::fprintf(stderr, "lumetra: cannot install the stop signals\n");
    return 1;
  }
  CHeadlessPrompts prompts;
  CSilentSoundPlayer sounds;
  CSingleInstance instance;
  std::string journalPath;
  if (!RunStartup(prompts, instance, false, journalPath)) return 1;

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

    QSocketNotifier stopNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, [&] {
      char byte = 0;
      [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
      stopNotifier.setEnabled(false);
      controller.Exit(true);  // ends with ExitFinished
    });
    status = app.exec();
  }
  DetachLogWindow();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const CCommandLine line = ParseCommandLine(args);
  switch (line.mode) {
    case ERunMode::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case ERunMode::kVersion:
      std::printf("Lumetra %s\n", kVersionText);
      return 0;
    case ERunMode::kError:
      std::fprintf(stderr, "%s\n", line.error.c_str());
      return 2;
    case ERunMode::kWindow:
#ifdef LUMETRA_WITH_GUI
      std::fprintf(stderr,
                   "lumetra: this build has no window yet; run lumetra --headless (see --help)\n");
#else
      std::fprintf(stderr,
                   "lumetra: this build has no window; run lumetra --headless (see --help)\n");
#endif
      return 2;
    case ERunMode::kHeadless:
      return RunHeadless(argc, argv, line.direct);
    case ERunMode::kImport: {
      const CImportCommand command = ParseImportCommand(line.importArgs);
      if (!command.error.empty()) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return 2;
      }
      return RunImportCommand(command);
    }
  }
  return 2;
}
