#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/WakeFd.h"
#include "racelink/DirectChannel.h"
#include "racelink/DirectConnection.h"
#include "racelink/DirectTally.h"

// One start of the direct connection: its values and its reader thread's state. The link and
// the thread share it, so a thread that outlives its stop never touches a newer start.
struct CDirectRun {
  std::string host;
  int port = 0;
  int reconnectSeconds = 0;
  CDirectResolver resolver;
  CDirectSendLimits limits;
  std::shared_ptr<CWakeFd> wake = std::make_shared<CWakeFd>();
  std::atomic<bool> stopped{false};
  // Under the gate's mutex.
  bool threadRunning = true;
  bool connected = false;
  bool ending = false;  // the connection has ended; the thread is on its way out
  int lastPosted = 0;
  std::shared_ptr<CDirectChannel> channel;
};

// What the link and every reader thread share, held by shared_ptr so that a thread that ends
// late never touches a destroyed object. The host is reached only under the mutex.
struct CDirectGate {
  std::mutex mutex;
  IDirectConnectionHost* host = nullptr;
  std::shared_ptr<CDirectRun> current;
  CDirectResolver resolver;
  CDirectSendLimits limits;
  std::uint64_t lastId = 0;
  std::atomic<std::uint64_t> connectedId{0};
  std::atomic<int> threads{0};
  const std::shared_ptr<CDirectTally> tally = std::make_shared<CDirectTally>();
  // Commands dropped while no connection was there, since the last connection.
  bool downEpisode = false;
  long long downDropped = 0;

  // Posts a state of run only while run is the current start: a stopped run is silent.
  void PostLocked(CDirectRun& run, int state) {
    if (current.get() != &run) return;
    run.lastPosted = state;
    if (host) host->PostDirectStatus(state);
  }
  void Post(CDirectRun& run, int state) {
    std::lock_guard lock(mutex);
    PostLocked(run, state);
  }
  void PostText(const CDirectRun& run, std::string text) {
    std::lock_guard lock(mutex);
    if (current.get() == &run && host) host->PostDirectText(std::move(text));
  }
};

// The reader thread: connects with retries, then serves the connection until it ends or the
// run is stopped.
void RunDirectConnection(std::shared_ptr<CDirectGate> gate, std::shared_ptr<CDirectRun> run);
