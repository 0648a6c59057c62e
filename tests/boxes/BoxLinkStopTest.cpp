// A box's stop request cuts short a connect attempt of its link, on every link the box holds,
// and a box thread stopped while its link connects ends long before the attempt's time-out.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "boxes/BoxThread.h"
#include "boxes/IpicoBox.h"
#include "boxes/TcpComBox.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"
#include "support/SocketProbe.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kLongTimeoutSeconds = 10;

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

class BoxLinkStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(100);
    SetFrenchLanguage(false);
    AppSettings().GTSenseConnectionTimeout = kLongTimeoutSeconds;
    AppSettings().GBoxReconnectSeconds = 30;
  }

  CDataDirScope m_data;
};

TEST_F(BoxLinkStopTest, AStopSetDuringAnUnansweredAttemptGivesItUpSoon) {
  const CUnansweredPort unanswered;
  if (!unanswered.Ready()) GTEST_SKIP() << "the loopback accept queue never filled up";
  std::atomic<bool> stop{false};
  CTcpComBox link;
  link.SetStopFlag(&stop);
  link.SetParameters("7", "127.0.0.1", unanswered.Port());
  std::thread stopper([&stop] {
    std::this_thread::sleep_for(milliseconds(200));
    stop = true;
  });
  std::string error;
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(link.Connect(error));
  const milliseconds waited = Since(start);
  stopper.join();
  EXPECT_EQ(error, "Unable to Connect");
  EXPECT_FALSE(link.IsConnected());
  EXPECT_LT(waited, milliseconds(3000));  // the time-out is 10 s

  // Once the flag is cleared the link connects as before.
  stop = false;
  CLoopbackListener listener;
  link.SetParameters("7", "127.0.0.1", listener.Port());
  EXPECT_TRUE(link.Connect(error)) << error;
  EXPECT_TRUE(listener.Accept().Valid());
}

// The box gives its stop flag to the link it starts with and to every link that replaces it.
TEST_F(BoxLinkStopTest, EveryLinkOfTheBoxHonoursItsStopWhileItsThreadRuns) {
  CLoopbackListener listener;
  struct CCase {
    const char* what;
    std::function<void(CIpicoBox&)> prepare;
  };
  const std::vector<CCase> cases = {
      {"first link", [](CIpicoBox&) {}},
      {"link replaced through a serial one",
       [](CIpicoBox& box) {
         ApplyLinkKind(box, "31", "COM3", 9600);
         ASSERT_TRUE(box.Link().IsSerial());
         ApplyLinkKind(box, "31", "127.0.0.1", 1);
         ASSERT_FALSE(box.Link().IsSerial());
       }},
      {"link replaced directly",
       [](CIpicoBox& box) { ASSERT_TRUE(box.ReplaceLink(std::make_unique<CTcpComBox>())); }},
  };
  for (const CCase& c : cases) {
    CIpicoBox box;
    c.prepare(box);
    box.SetParameters("31", "127.0.0.1", listener.Port());
    box.SetThreadRunning(true);  // as the box thread connects
    box.SetStopRequested(true);
    std::string error;
    EXPECT_FALSE(box.Connect(error)) << c.what;
    EXPECT_EQ(error, "Unable to Connect") << c.what;
    EXPECT_FALSE(listener.Accept(200).Valid()) << c.what << ": no attempt was to be made";
    EXPECT_TRUE(box.IsStopRequested()) << c.what;
    box.SetThreadRunning(false);
  }
}

TEST_F(BoxLinkStopTest, TheOperatorsConnectAfterAStoppedThreadIsNotRefused) {
  CLoopbackListener listener;
  CIpicoBox box;
  box.SetParameters("31", "127.0.0.1", listener.Port());
  box.SetStopRequested(true);  // left by the thread stopped at the last disconnection
  std::string error;
  EXPECT_TRUE(box.Connect(error)) << error;
  EXPECT_TRUE(listener.Accept().Valid());
  EXPECT_TRUE(box.IsConnected());
  EXPECT_FALSE(box.IsStopRequested());
}

class CQuietHost : public IBoxThreadHost {
 public:
  void PostBoxState(int /*boxNumber*/, int /*lost*/) override {}
  void PostConnectAttempt(int /*boxNumber*/, bool /*connected*/, std::string /*text*/) override {}
  void PostBoxThreadEnded(int /*boxNumber*/) override {}
  void PostSound(int /*resource*/) override {}
  std::unique_ptr<IBoxLineSink> MakeLineSink(CTSensePendingQueue& /*queue*/,
                                             CLastBoxDetectionList& /*cache*/,
                                             const std::string& /*logLabel*/,
                                             const std::string& /*linkLabel*/) override {
    return nullptr;
  }
};

TEST_F(BoxLinkStopTest, AThreadStoppedDuringAnUnansweredAttemptEndsSoon) {
  const CUnansweredPort unanswered;
  if (!unanswered.Ready()) GTEST_SKIP() << "the loopback accept queue never filled up";
  CQuietHost host;
  CIpicoBox box;
  box.Load(0);
  box.SetParameters("31", "127.0.0.1", unanswered.Port());
  ASSERT_TRUE(StartBoxThread(box, host));
  ASSERT_TRUE(WaitFor([&] { return box.IsConnecting(); }));
  std::this_thread::sleep_for(milliseconds(100));  // well inside the attempt

  const Clock::time_point start = Clock::now();
  RequestBoxThreadStop(box);
  ASSERT_TRUE(WaitFor([&] { return !box.IsThreadRunning(); }));
  EXPECT_LT(Since(start), milliseconds(2000));  // the attempt alone would take 10 s
  ReapBoxThread(box);
  EXPECT_FALSE(box.IsConnected());
  const std::vector<std::string> log = LogFileMessages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "+ Box 1 [1:" + std::to_string(unanswered.Port()) +
                            " 31] : Thread stopped. Could not connect");
}

}  // namespace
