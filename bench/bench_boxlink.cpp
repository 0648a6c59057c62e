// How soon a box link's connect attempt ends once its stop flag is set: the box thread's stop
// waits on it. The peer leaves the attempt unanswered (a full accept queue), so only the stop
// can end it before the 10 s time-out.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/TcpSocket.h"
#include "support/SocketProbe.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_ConnectEndsAfterStop(benchmark::State& state) {
  const CUnansweredPort unanswered;
  if (!unanswered.Ready()) {
    state.SkipWithError("the loopback accept queue never filled up");
    return;
  }
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    Clock::time_point stoppedAt;
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      stoppedAt = Clock::now();
      stop = true;
    });
    CTcpSocket socket;
    const ETcpConnectResult result = socket.Connect("127.0.0.1", unanswered.Port(), 10000, &stop);
    const Clock::time_point ended = Clock::now();
    stopper.join();
    if (result != ETcpConnectResult::kStopped) state.SkipWithError("the attempt was not stopped");
    state.SetIterationTime(std::chrono::duration<double>(ended - stoppedAt).count());
  }
}
BENCHMARK(BM_ConnectEndsAfterStop)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
