// Stopping the direct connection while its thread hangs in a host-name look-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "PostLog.h"
#include "racelink/DirectConnection.h"
#include "support/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// A look-up of "stuck.invalid" that hangs as one sent to a name server that never answers,
// until the test releases it; then it gives 127.0.0.1. Every other name is looked up as usual.
// Bounded: it gives up by itself after 30 s.
class CHangingResolver {
 public:
  bool Resolve(const std::string& host, CIPv4Address& address) {
    if (host != "stuck.invalid") return ResolveIPv4(host, address);
    ++m_calls;
    std::unique_lock lock(m_mutex);
    m_released.wait_for(lock, 30s, [this] { return m_release; });
    return m_answer && ResolveIPv4("127.0.0.1", address);
  }
  void Release(bool answer) {
    {
      std::lock_guard lock(m_mutex);
      m_release = true;
      m_answer = answer;
    }
    m_released.notify_all();
  }
  int Calls() const { return m_calls; }

 private:
  std::atomic<int> m_calls{0};
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_release = false;
  bool m_answer = false;
};

class DirectStopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
    SetDirectConnectionHost(&m_posts);
    // The thread keeps its copy of the function, and so the resolver, alive.
    SetDirectResolver([hang = m_hang](const std::string& host, CIPv4Address& address) {
      return hang->Resolve(host, address);
    });
  }
  void TearDown() override {
    m_hang->Release(false);
    StopDirectConnection();
    SetDirectConnectionHost(nullptr);
    SetDirectResolver(nullptr);
    EXPECT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
  }
  // Stops on another thread, so that a stop that waited for the look-up could not hang the
  // test: true when it returned while the look-up still hangs.
  bool StopReturnsAtOnce() {
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
      StopDirectConnection();
      returned = true;
    });
    const bool quick = WaitFor([&] { return returned.load(); }, 5s);
    if (!quick) m_hang->Release(false);
    stopper.join();
    return quick;
  }
  std::shared_ptr<CHangingResolver> m_hang = std::make_shared<CHangingResolver>();
  CPostLog m_posts;
};

TEST_F(DirectStopTest, AStopReturnsAtOnceAndAStartRightAfterConnectsWhileTheOldThreadHangs) {
  CLoopbackServer stale;  // where the hung look-up would lead
  CLoopbackServer korvan;
  StartDirectConnection("stuck.invalid", stale.Port(), 15);
  ASSERT_TRUE(WaitFor([&] { return m_hang->Calls() == 1; }));
  EXPECT_TRUE(IsDirectConnecting());

  ASSERT_TRUE(StopReturnsAtOnce());
  EXPECT_FALSE(IsDirectConnecting());
  EXPECT_FALSE(IsDirectConnected());
  EXPECT_EQ(DirectReaderThreads(), 1) << "the old thread still hangs";

  StartDirectConnection("127.0.0.1", korvan.Port(), 15);
  ASSERT_TRUE(korvan.Accept());
  ASSERT_TRUE(WaitFor([] { return IsDirectConnected(); }));
  EXPECT_EQ(DirectReaderThreads(), 2);
  EXPECT_TRUE(SendDirectCommand("Ping()"));
  EXPECT_EQ(korvan.Receive(8), "Ping()\r\n");

  // The look-up ends, and succeeds: the old thread ends without connecting or posting.
  m_hang->Release(true);
  ASSERT_TRUE(WaitFor([] { return DirectReaderThreads() == 1; }));
  EXPECT_FALSE(stale.Accept(300ms));
  EXPECT_THAT(m_posts.States(),
              ElementsAre(kDirectAttempt, kDirectNotConnected, kDirectAttempt, kDirectConnected));
  EXPECT_TRUE(IsDirectConnected());
  EXPECT_TRUE(SendDirectCommand("GetMode()"));
  EXPECT_EQ(korvan.Receive(8 + 11), "Ping()\r\nGetMode()\r\n");
}

TEST_F(DirectStopTest, AStopDuringTheConnectWaitReturnsAtOnce) {
  // 192.0.2.1 (TEST-NET-1) is never routed: the connect waits its two seconds.
  StartDirectConnection("192.0.2.1", 8283, 15);
  ASSERT_TRUE(WaitFor([&] { return !m_posts.States().empty(); }));
  ASSERT_TRUE(StopReturnsAtOnce());
  EXPECT_THAT(m_posts.States(), ElementsAre(kDirectAttempt, kDirectNotConnected));
  EXPECT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
}

TEST_F(DirectStopTest, AHostGoneBeforeTheLookUpEndsIsNeverPosted) {
  auto host = std::make_unique<CPostLog>();
  SetDirectConnectionHost(host.get());
  StartDirectConnection("stuck.invalid", 8283, 0);
  ASSERT_TRUE(WaitFor([&] { return m_hang->Calls() == 1; }));
  SetDirectConnectionHost(nullptr);
  host.reset();
  // The look-up fails: the thread reports the failed attempt and tries again, to nobody.
  m_hang->Release(false);
  ASSERT_TRUE(WaitFor([&] { return m_hang->Calls() >= 3; }));
  EXPECT_TRUE(IsDirectConnecting());
  StopDirectConnection();
  EXPECT_TRUE(m_posts.States().empty());
}

}  // namespace
