// ts-connector-sim: a stand-in for a TimingSense TS Connector that tests and benchmarks run on
// 127.0.0.1. See --help.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BoxFile.h"
#include "ListenSocket.h"
#include "ReplaySource.h"
#include "SendLog.h"
#include "SimOptions.h"
#include "SimServer.h"
#include "StopSignals.h"
#include "SyntheticRace.h"

namespace {

// Usage errors exit with 2 and setup failures with 1, while a run that was stopped still exits 0.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "ts-connector-sim: %s\n", message.c_str());
  return status;
}

std::unique_ptr<CDetectionSource> MakeReplay(const CSimOptions& options, std::string& error) {
  CBoxFileContents contents;
  if (!ReadBoxFile(options.replayFile, contents, error)) return nullptr;
  // The counts are printed before the empty check, so they appear even when the file is refused.
  std::fprintf(stderr,
               "ts-connector-sim: %s: %zu detections; lines skipped: %d markers, %d with an "
               "unreadable date or time, %d with a chip that is not a number, %d invalid\n",
               options.replayFile.c_str(), contents.detections.size(), contents.markers,
               contents.badMoments, contents.badChips, contents.invalid);
  // A file without any detection is refused.
  if (contents.detections.empty()) {
    error = "no detection to replay in " + options.replayFile;
    return nullptr;
  }
  return std::make_unique<CReplaySource>(std::move(contents.detections), options.loop);
}

}  // namespace

int main(int argc, char** argv) {
  CSimOptions options;
  std::string error;
  if (!ParseSimOptions(argc, argv, options, error)) return Fail(kExitUsage, error);
  if (options.help) {
    std::fputs(SimHelpText(), stdout);
    return 0;
  }
  // Installed before any setup, so a stop signal that comes later is held blocked instead of
  // ending the process by its default action.
  if (!InstallStopSignals()) return Fail(kExitFailure, "cannot install the signal handlers");

  std::unique_ptr<CDetectionSource> source;
  if (options.replayFile.empty()) {
    source = std::make_unique<CSyntheticRace>(options);
  } else if (source = MakeReplay(options, error); source == nullptr) {
    return Fail(kExitFailure, error);
  }

  CSendLog log;
  // A log file is opened only when one was named.
  if (!options.logFile.empty() && !log.Open(options.logFile, error)) {
    return Fail(kExitFailure, error);
  }
  CListenSocket listener;
  if (!listener.Open(options.port, error)) return Fail(kExitFailure, error);
  // The printed port comes from the listener, not from options.port.
  std::printf("listening on 127.0.0.1:%d\n", listener.Port());
  std::fflush(stdout);
  // SIGALRM after maxSeconds counts as a stop; the alarm is set after setup, so it limits the
  // serving time.
  if (options.maxSeconds > 0) alarm(static_cast<unsigned>(options.maxSeconds));

  CSimServer server(options, *source, listener, log);
  const bool finished = server.Run();
  // Run returns false on a stop and on an accept failure, and both print "stopped".
  std::printf("%s: %lld detections in %lld lines\n", finished ? "done" : "stopped",
              static_cast<long long>(server.DetectionsSent()),
              static_cast<long long>(server.LinesSent()));
  return 0;
}
