// The race-management link under load: what a send costs the box thread that records a
// detection, and how long a live detection takes to reach Korvan-Pro, alone and while a
// catch-up of 100,000 waiting detections runs (ticks every 100 ms, as the main window's timer).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "racelink/DirectConnection.h"
#include "racelink/RaceLinkForwarder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kLiveBase = 900000000;

// A Korvan-Pro that reads everything at once and notes the last live detection it saw.
class CReadingPeer {
 public:
  CReadingPeer() {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listen, 1);
    socklen_t length = sizeof address;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
  }
  ~CReadingPeer() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }
  int Port() const { return m_port; }
  int LastLive() const { return m_lastLive; }
  long long Lines() const { return m_lines; }

 private:
  void Run() {
    int client = -1;
    std::string pending;
    char buffer[65536];
    while (!m_stop) {
      pollfd entry{client >= 0 ? client : m_listen, POLLIN, 0};
      if (poll(&entry, 1, 20) <= 0) continue;
      if (client < 0) {
        client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        continue;
      }
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t start = 0;
      for (std::size_t end; (end = pending.find("\r\n", start)) != std::string::npos;) {
        ++m_lines;
        const std::string_view line(pending.data() + start, end - start);
        if (line.starts_with("AddZidClock(1\tLive\t")) {
          m_lastLive = std::stoi(std::string(line.substr(19)));
        }
        start = end + 2;
      }
      pending.erase(0, start);
    }
    if (client >= 0) close(client);
  }
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_lastLive{0};
  std::atomic<long long> m_lines{0};
  std::thread m_thread;
};

CZidResult Detection(const std::string& detector, int bib) {
  CZidResult result;
  result.detectorId = detector;
  result.bib = std::to_string(bib);
  result.timeText = "10:00:00.00";
  return result;
}

bool Connect(const CReadingPeer& peer) {
  StartDirectConnection("127.0.0.1", peer.Port(), 15);
  const Clock::time_point end = Clock::now() + 10s;
  while (!IsDirectConnected()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void Disconnect() {
  StopDirectConnection();
  while (DirectReaderThreads() > 0) std::this_thread::sleep_for(1ms);
}

// One AddZidClock command handed to the link by the thread that recorded the detection.
void BM_SendDirectCommand(benchmark::State& state) {
  CBenchFolder folder;
  CReadingPeer peer;
  if (!Connect(peer)) state.SkipWithError("no connection");
  const std::string command = "AddZidClock(1\tFinish\t1234\t1\t10:00:00.00)";
  for (auto _ : state) benchmark::DoNotOptimize(SendDirectCommand(command));
  Disconnect();
}
BENCHMARK(BM_SendDirectCommand);

// Time from Forward on a box thread to the peer reading the line; arg 1: with a catch-up of
// 100,000 detections running meanwhile.
void BM_LiveDetectionLatency(benchmark::State& state) {
  CBenchFolder folder;
  AttachLogWindow(nullptr);
  AppSettings().ForwardBacklog = 1;
  CReadingPeer peer;
  CRaceLinkForwarder forwarder;
  const bool catchUp = state.range(0) == 1;
  if (catchUp) {
    for (int bib = 0; bib < 100000; ++bib) forwarder.Forward(Detection("Backlog", bib));
  }
  if (!Connect(peer)) state.SkipWithError("no connection");
  forwarder.SendOpeningSeries();
  std::atomic<bool> ticking{true};
  std::thread mainThread([&] {
    while (ticking) {
      forwarder.ForwardingTick(Clock::now());
      std::this_thread::sleep_for(100ms);
    }
  });
  int live = kLiveBase;
  long long waitingAtEnd = 0;
  std::vector<double> latencies;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    forwarder.Forward(Detection("Live", ++live));
    while (peer.LastLive() < live && Clock::now() - start < 5s) std::this_thread::yield();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    latencies.push_back(seconds * 1e6);
    std::this_thread::sleep_for(2ms);  // detections come apart, as from a box
  }
  waitingAtEnd = forwarder.Counts().waiting;
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    state.counters["p50_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  }
  ticking = false;
  mainThread.join();
  state.counters["waiting_at_end"] = static_cast<double>(waitingAtEnd);
  Disconnect();
  DetachLogWindow();
}
BENCHMARK(BM_LiveDetectionLatency)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
