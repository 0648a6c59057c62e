// The TCP client socket against real peers on 127.0.0.1: keep-alive where asked, and connect
// attempts that a stop flag cuts short.

#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/SocketProbe.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Elapsed time since start, truncated to whole milliseconds.
milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(TcpSocketKeepAliveTest, ProbesAndUserTimeOutAreSetOnlyWhereAsked) {
  struct CCase {
    const char* what;
    std::optional<CTcpKeepAlive> asked;
    CSocketKeepAlive expected;  // idle, interval and count are read only when enabled
  };
  // The expected values are enabled, idle, interval, probes and user time-out in that order, so
  // CTcpKeepAlive{5, 2, 3, 11000} should read back as {1, 5, 2, 3, 11000}. With nothing asked,
  // only enabled 0 and a user time-out of 0 are compared, and the -1 values are never read.
  const std::vector<CCase> cases = {
      {"none asked", std::nullopt, {0, -1, -1, -1, 0}},
      {"the box's", CTcpKeepAlive{5, 2, 3, 11000}, {1, 5, 2, 3, 11000}},
      {"others", CTcpKeepAlive{7, 3, 4, 20000}, {1, 7, 3, 4, 20000}},
  };
  for (const CCase& c : cases) {
    CLoopbackServer server;
    CTcpSocket socket;
    // Keep-alive is asked before Connect, so the options must already be in place on the socket
    // that Connect opens.
    if (c.asked) socket.SetKeepAlive(*c.asked);
    ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 2000), ETcpConnectResult::kConnected)
        << c.what;
    // The options are read back from the descriptor that FindSocketConnectedTo returns for the
    // server's port, not from what CTcpSocket remembers.
    const int fd = FindSocketConnectedTo(server.Port());
    ASSERT_GE(fd, 0) << c.what;
    CSocketKeepAlive in;
    ASSERT_TRUE(ReadKeepAlive(fd, in)) << c.what;
    EXPECT_EQ(in.enabled, c.expected.enabled) << c.what;
    EXPECT_EQ(in.userTimeoutMs, c.expected.userTimeoutMs) << c.what;
    if (c.expected.enabled == 1) {
      EXPECT_EQ(in.idleSeconds, c.expected.idleSeconds) << c.what;
      EXPECT_EQ(in.intervalSeconds, c.expected.intervalSeconds) << c.what;
      EXPECT_EQ(in.probes, c.expected.probes) << c.what;
    }
  }
}

// Keep-alive options must not disturb ordinary traffic in either direction.
TEST(TcpSocketKeepAliveTest, AConnectionWithKeepAliveStillCarriesData) {
  CLoopbackServer server;
  CTcpSocket socket;
  socket.SetKeepAlive(CTcpKeepAlive{5, 2, 3, 11000});
  ASSERT_EQ(socket.Connect("127.0.0.1", server.Port(), 2000), ETcpConnectResult::kConnected);
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(server.Send("abc\r"));
  char buffer[16] = {};
  ASSERT_EQ(socket.WaitReadable(5000), 1);
  // The four bytes, including the '\r', are expected in a single Receive once WaitReadable has
  // reported 1.
  EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "abc\r");
  EXPECT_EQ(socket.Send("xy", 2), 2);
  EXPECT_EQ(server.Receive(2), "xy");
}

TEST(TcpSocketStopTest, AStopSetDuringAnUnansweredAttemptEndsItSoon) {
  const CUnansweredPort unanswered;
  // CUnansweredPort's accept queue must be full, so an attempt is neither accepted nor refused;
  // when that cannot be arranged, the timing tests are skipped.
  if (!unanswered.Ready()) GTEST_SKIP() << "the loopback accept queue never filled up";
  std::atomic<bool> stop{false};
  CTcpSocket socket;
  // The flag goes up 200 ms into a 10 s attempt. The lower bound of 150 ms allows for timer slack,
  // and the upper bound of 3 s shows the stop, not the time-out, ended the wait.
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(milliseconds(200));
    stop = true;
  });
  const Clock::time_point start = Clock::now();
  const ETcpConnectResult result = socket.Connect("127.0.0.1", unanswered.Port(), 10000, &stop);
  const milliseconds waited = Since(start);
  // The thread is joined before any check can return, so it never outlives the flag it writes.
  stopper.join();
  EXPECT_EQ(result, ETcpConnectResult::kStopped);
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_GE(waited, milliseconds(150));   // it did wait for the connection until the stop
  EXPECT_LT(waited, milliseconds(3000));  // far from the 10 s time-out
}

TEST(TcpSocketStopTest, AStopAlreadySetMakesNoAttempt) {
  CLoopbackServer server;
  // The flag is const, so Connect only reads it; with it set from the start, nothing should reach
  // the server within 200 ms.
  const std::atomic<bool> stop{true};
  CTcpSocket socket;
  EXPECT_EQ(socket.Connect("127.0.0.1", server.Port(), 2000, &stop), ETcpConnectResult::kStopped);
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_FALSE(server.Accept(std::chrono::milliseconds(200)));
}

TEST(TcpSocketStopTest, AClearStopFlagLeavesEveryOutcomeAsItWas) {
  const CUnansweredPort unanswered;
  if (!unanswered.Ready()) GTEST_SKIP() << "the loopback accept queue never filled up";
  CLoopbackServer listening;
  CLoopbackServer refusing;
  // The refusing server's port is no longer listening, so connecting there is refused at once and
  // ends as kFailed.
  refusing.StopListening();
  struct CCase {
    const char* what;
    std::string host;
    int port;
    int timeoutMs;
    ETcpConnectResult expected;
    milliseconds atLeast;
  };
  const std::vector<CCase> cases = {
      {"listening", "127.0.0.1", listening.Port(), 2000, ETcpConnectResult::kConnected, {}},
      {"refused", "127.0.0.1", refusing.Port(), 5000, ETcpConnectResult::kFailed, {}},
      {"unresolved", "no-such-host.invalid", 10000, 2000, ETcpConnectResult::kUnresolved, {}},
      // Cut in slices to look at the flag, the wait still lasts its whole time-out.
      {"unanswered", "127.0.0.1", unanswered.Port(), 300, ETcpConnectResult::kFailed,
       milliseconds(290)},
  };
  for (const CCase& c : cases) {
    const std::atomic<bool> stop{false};
    CTcpSocket socket;
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(socket.Connect(c.host, c.port, c.timeoutMs, &stop), c.expected) << c.what;
    const milliseconds waited = Since(start);
    EXPECT_GE(waited, c.atLeast) << c.what;
    // The 4 s ceiling is below the refused case's 5 s time-out, so a refusal must be reported when
    // it happens, not when the time-out runs out.
    EXPECT_LT(waited, milliseconds(4000)) << c.what;
    // Only a successful connection leaves the socket open; every other outcome closes it.
    EXPECT_EQ(socket.IsOpen(), c.expected == ETcpConnectResult::kConnected) << c.what;
  }
}

}  // namespace
