/*
 * Tests the direct connection against a local loopback server, with a post log installed as its
 * host to record the lines and states it posts. Each test starts a connection, then checks what
 * was posted, what the server received, and how a stop or a peer close ends the reader thread.
 * SetUp waits for any earlier reader thread to end before installing the host. TearDown stops the
 * link and clears the host before waiting again, so no thread from one test posts into the next
 * test's log.
 */
#include "racelink/DirectConnection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "PostLog.h"
#include "support/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class DirectConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A reader thread can outlive the stop that ended its link, so a fresh test waits until none
    // is left.
    ASSERT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
    SetDirectConnectionHost(&m_posts);
  }
  void TearDown() override {
    StopDirectConnection();
    SetDirectConnectionHost(nullptr);
    EXPECT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
  }
  CPostLog m_posts;
};

// A port that a probe server bound and then released; connecting to it should fail as long as
// nothing else claims it in the meantime.
int FreePort() {
  CLoopbackServer probe;
  return probe.Port();  // nothing listens there once the probe is gone
}

TEST_F(DirectConnectionTest, LinesArriveWithTheirEndingAndEmptyOnesAreSkipped) {
  CLoopbackServer korvan;
  StartDirectConnection("127.0.0.1", korvan.Port(), 15);
  ASSERT_TRUE(korvan.Accept());
  ASSERT_TRUE(WaitFor([] { return IsDirectConnected(); }));
  EXPECT_FALSE(IsDirectConnecting());
  ASSERT_TRUE(korvan.Send("RES:1\r\n\nNFO:27 4,4,0,0\n"));
  ASSERT_TRUE(WaitFor([&] { return m_posts.Lines().size() == 2; }));
  // Each posted line keeps its bytes up to and including the LF and gets a CR appended, so
  // "RES:1\r\n" becomes "RES:1\r\n\r". The bare "\n" between the two lines gives no post at all.
  EXPECT_THAT(m_posts.Lines(), ElementsAre("RES:1\r\n\r", "NFO:27 4,4,0,0\n\r"));
  EXPECT_THAT(m_posts.States(), ElementsAre(kDirectAttempt, kDirectConnected));
}

TEST_F(DirectConnectionTest, CommandsGoOutWithCarriageReturnAndLineFeed) {
  EXPECT_FALSE(SendDirectCommand("Ping()"));  // no link: nothing is sent
  CLoopbackServer korvan;
  StartDirectConnection("127.0.0.1", korvan.Port(), 15);
  ASSERT_TRUE(korvan.Accept());
  ASSERT_TRUE(WaitFor([] { return IsDirectConnected(); }));
  std::vector<std::thread> senders;
  // Four threads send 50 commands each, 200 in all. The loop below checks every line-sized slice,
  // so bytes of two commands mixed on the wire would show as a mismatch.
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([] {
      for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(SendDirectCommand("AddZidClock(1\t1\t123\t1\t10:15:02.37)"));
    });
  }
  for (auto& sender : senders) sender.join();
  const std::string line = "AddZidClock(1\t1\t123\t1\t10:15:02.37)\r\n";
  const std::string received = korvan.Receive(200 * line.size());
  ASSERT_EQ(received.size(), 200 * line.size());
  for (std::size_t at = 0; at < received.size(); at += line.size()) {
    ASSERT_EQ(received.substr(at, line.size()), line) << "commands interleaved at " << at;
  }
}

TEST_F(DirectConnectionTest, PeerClosingEndsTheThread) {
  CLoopbackServer korvan;
  StartDirectConnection("127.0.0.1", korvan.Port(), 15);
  ASSERT_TRUE(korvan.Accept());
  ASSERT_TRUE(WaitFor([] { return IsDirectConnected(); }));
  korvan.CloseClient();
  ASSERT_TRUE(WaitFor([&] { return m_posts.States().size() == 3; }));
  EXPECT_THAT(m_posts.States(), ElementsAre(kDirectAttempt, kDirectConnected, kDirectNotConnected));
  ASSERT_TRUE(WaitFor([] { return !IsDirectConnecting() && !IsDirectConnected(); }));
  EXPECT_FALSE(korvan.Accept(500ms)) << "the link never reconnects by itself";
}

TEST_F(DirectConnectionTest, NoPeerGivesAttemptAndFailureUntilStopped) {
  const int port = FreePort();
  // With nothing listening, every attempt fails and another follows. Waiting for four states means
  // at least two attempt and failure pairs were posted.
  StartDirectConnection("127.0.0.1", port, 1);
  ASSERT_TRUE(WaitFor([&] { return m_posts.States().size() >= 4; }));
  EXPECT_TRUE(IsDirectConnecting());
  const auto start = std::chrono::steady_clock::now();
  StopDirectConnection();
  // A stop must end the retry loop promptly, not wait out a pending attempt.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_FALSE(IsDirectConnecting());
  const auto states = m_posts.States();
  // States strictly alternate: even indexes are attempts, odd ones are failures.
  for (std::size_t i = 0; i < states.size(); ++i) {
    EXPECT_EQ(states[i], i % 2 == 0 ? kDirectAttempt : kDirectNotConnected) << i;
  }
}

TEST_F(DirectConnectionTest, StartWhileRunningIsIgnored) {
  CLoopbackServer korvan;
  CLoopbackServer other;
  StartDirectConnection("127.0.0.1", korvan.Port(), 15);
  ASSERT_TRUE(korvan.Accept());
  // The first link is still up, so this start is ignored and the other server never sees a
  // connect.
  StartDirectConnection("127.0.0.1", other.Port(), 15);
  EXPECT_FALSE(other.Accept(500ms));
  EXPECT_TRUE(WaitFor([] { return IsDirectConnected(); }));
}

TEST_F(DirectConnectionTest, StopWhileConnectedClosesTheSocket) {
  CLoopbackServer korvan;
  StartDirectConnection("127.0.0.1", korvan.Port(), 15);
  ASSERT_TRUE(korvan.Accept());
  ASSERT_TRUE(WaitFor([] { return IsDirectConnected(); }));
  StopDirectConnection();
  EXPECT_TRUE(korvan.WaitClientClosed(2s));
  EXPECT_FALSE(IsDirectConnected());
  EXPECT_THAT(m_posts.States(), ElementsAre(kDirectAttempt, kDirectConnected, kDirectNotConnected));
  // After a stop there is no link, so the command is refused.
  EXPECT_FALSE(SendDirectCommand("Ping()"));
}

TEST_F(DirectConnectionTest, UnresolvableHostKeepsTrying) {
  // A name in the .invalid domain never resolves; the failed look-up is posted as NotConnected,
  // like a refused connect.
  StartDirectConnection("no-such-host.invalid", 8283, 1);
  ASSERT_TRUE(WaitFor([&] { return m_posts.States().size() >= 2; }));
  const auto states = m_posts.States();
  EXPECT_EQ(states[0], kDirectAttempt);
  EXPECT_EQ(states[1], kDirectNotConnected);
}

TEST_F(DirectConnectionTest, LongAnswersAreCutAt2047Bytes) {
  CLoopbackServer korvan;
  StartDirectConnection("127.0.0.1", korvan.Port(), 15);
  ASSERT_TRUE(korvan.Accept());
  // The 5000-byte line is posted cut to its first 2047 bytes plus "\n\r". The rest of it is not
  // posted as a line of its own, so the NFO line comes second.
  ASSERT_TRUE(korvan.Send(std::string(5000, 'x') + "\nNFO:5 Race\n"));
  ASSERT_TRUE(WaitFor([&] { return m_posts.Lines().size() == 2; }));
  EXPECT_EQ(m_posts.Lines()[0], std::string(2047, 'x') + "\n\r");
  EXPECT_EQ(m_posts.Lines()[1], "NFO:5 Race\n\r");
}

}  // namespace
