// korvan-sim: a stand-in for Korvan-Pro that tests and benchmarks run on 127.0.0.1. See --help.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "KorvanOptions.h"
#include "KorvanPeer.h"
#include "Listener.h"
#include "PeerServer.h"
#include "PeerSignals.h"
#include "ReceivedLog.h"
#include "RunnerTable.h"

namespace {

// Status 1 is a run-time failure and 2 a bad command line; main returns 0 after the help text or a
// normal stop.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Prints the message to standard error with the program's prefix and hands the status back, so
// each check can end main with a single return.
int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "korvan-sim: %s\n", message.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CKorvanOptions options;
  std::string error;
  if (!ParseKorvanOptions(argc, argv, options, error)) return Fail(kExitUsage, error);
  if (options.help) {
    std::fputs(KorvanHelpText(), stdout);
    return 0;
  }
  if (!InstallPeerSignals(options.closeOnSignal)) {
    return Fail(kExitFailure, "cannot install the signal handlers");
  }

  CRunnerTable runners;
  if (!options.runnersFile.empty() && !runners.LoadFile(options.runnersFile, error)) {
    return Fail(kExitFailure, error);
  }
  if (options.knownBibs) runners.SetKnownRange(options.firstKnownBib, options.lastKnownBib);

  CReceivedLog log;
  if (!options.recordFile.empty() && !log.Open(options.recordFile, error)) {
    return Fail(kExitFailure, error);
  }
  CListener listener;
  if (!listener.Open(options.port, options.receiveBuffer, error)) return Fail(kExitFailure, error);
  std::printf("listening on 127.0.0.1:%d\n", listener.Port());
  // Flushed at once because standard output is block-buffered when it is a pipe, and a process
  // reading this line to learn the port would otherwise not see it until exit.
  std::fflush(stdout);
  // alarm raises SIGALRM after that many seconds; when maxSeconds is 0 or less no alarm is armed.
  if (options.maxSeconds > 0) alarm(static_cast<unsigned>(options.maxSeconds));

  CKorvanPeer peer(options, runners);
  CPeerServer server(options, peer, listener, log);
  // Run blocks until the server stops; the totals are printed only after it returns.
  server.Run();
  std::printf("stopped: %lld lines received, %lld answers sent\n", server.LinesReceived(),
              server.AnswersSent());
  return 0;
}
