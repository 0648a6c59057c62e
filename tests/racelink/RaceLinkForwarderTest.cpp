// Forwarding recorded detections to a race-management program that comes and goes.
#include "racelink/RaceLinkForwarder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "PostLog.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "racelink/DirectConnection.h"
#include "racelink/Requests.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using Clock = CRaceLinkForwarder::Clock;
using ::testing::Contains;

// Builds the detection that Line(bib, detector) expects on the wire; every detection gets the same
// time text, so only bib and detector tell them apart.
CZidResult Detection(int bib, const std::string& detector = "Finish") {
  CZidResult result;
  result.detectorId = detector;
  result.bib = std::to_string(bib);
  result.timeText = "10:00:00.00";
  return result;
}

// The exact bytes one forwarded detection puts on the wire, ended by CR LF; Line(7) is
// "AddZidClock(1\tFinish\t7\t1\t10:00:00.00)\r\n".
std::string Line(int bib, const std::string& detector = "Finish") {
  return "AddZidClock(1\t" + detector + "\t" + std::to_string(bib) + "\t1\t10:00:00.00)\r\n";
}

// Covers the half-open range of bibs: Lines(2, 8) holds bibs 2 to 7, and Lines(5, 5) is empty.
std::string Lines(int from, int to, const std::string& detector = "Finish") {
  std::string lines;
  for (int bib = from; bib < to; ++bib) lines += Line(bib, detector);
  return lines;
}

// Each opening query, in the order of kOpeningQueries, ended by CR LF as it goes out on a new
// connection.
std::string OpeningSeries() {
  std::string lines;
  for (const char* query : kOpeningQueries) lines += std::string(query) + "\r\n";
  return lines;
}

// Counts whole messages equal to text, so a message that only contains it does not count.
long Count(const std::vector<std::string>& messages, const std::string& text) {
  return std::count(messages.begin(), messages.end(), text);
}

class RaceLinkForwarderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Waits for reader threads left by an earlier test to end and clears the commands they
    // returned, so no state leaks in; the backlog is switched on for each test.
    ASSERT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
    TakeReturnedDirectCommands();
    AppSettings().ForwardBacklog = 1;
    AttachLogWindow(nullptr);
    SetDirectConnectionHost(&m_posts);
  }
  void TearDown() override {
    // Stops the link and waits for its reader thread to end, and resets the send limits and
    // backlog flag a test may have changed, so the next test starts from the same state.
    StopDirectConnection();
    SetDirectConnectionHost(nullptr);
    SetDirectSendLimits({});
    EXPECT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
    TakeReturnedDirectCommands();
    AppSettings().ForwardBacklog = 1;
    DetachLogWindow();
  }
  void Connect(CLoopbackServer& korvan) {
    // Accept must come before the wait, as the link only counts as connected once the server has
    // taken it.
    StartDirectConnection("127.0.0.1", korvan.Port(), 15);
    ASSERT_TRUE(korvan.Accept());
    ASSERT_TRUE(WaitFor([] { return IsDirectConnected(); }));
  }
  void Lose(CLoopbackServer& korvan) {
    // Closing the server side is how a loss is made; the wait covers both the link noticing it and
    // its reader thread ending.
    korvan.CloseClient();
    ASSERT_TRUE(WaitFor([] { return !IsDirectConnected() && DirectReaderThreads() == 0; }));
  }
  // Ticks, as the main window's timer does, until the backlog is empty.
  bool TickUntilCaughtUp() {
    // Each try ticks once more; after 60 seconds it gives up with false, which the tests assert.
    return WaitFor(
        [this] {
          m_forwarder.ForwardingTick(Clock::now());
          return m_forwarder.Counts().waiting == 0;
        },
        60s);
  }
  CDataDirScope m_data;
  CPostLog m_posts;
  // Declared last, so it is destroyed first, before m_posts and m_data.
  CRaceLinkForwarder m_forwarder;
};

TEST_F(RaceLinkForwarderTest, TheOpeningSeriesGoesOutBeforeAnyDetectionOfTheConnection) {
  CLoopbackServer korvan;
  Connect(korvan);
  m_forwarder.Forward(Detection(1));
  m_forwarder.Forward(Detection(2));
  m_forwarder.ForwardingTick(Clock::now());
  // Being connected is not enough: until SendOpeningSeries, detections wait, and the 200 ms
  // receive must come back empty.
  EXPECT_EQ(korvan.Receive(1, 200ms), "") << "nothing before the opening series";
  EXPECT_EQ(m_forwarder.Counts().waiting, 2);

  ASSERT_TRUE(m_forwarder.SendOpeningSeries());
  m_forwarder.Forward(Detection(3));
  // No tick follows SendOpeningSeries, yet bibs 1 and 2, held before it, are expected right after
  // the series and ahead of bib 3.
  const std::string expected = OpeningSeries() + Lines(1, 4);
  EXPECT_EQ(korvan.Receive(expected.size()), expected);
  const CForwardingCounts counts = m_forwarder.Counts();
  EXPECT_EQ(counts.forwarded, 3);
  EXPECT_EQ(counts.waiting, 0);
  EXPECT_EQ(counts.dropped, 0);
}

TEST_F(RaceLinkForwarderTest, NoOpeningSeriesWithoutAConnection) {
  // Without a connection the series cannot go out; with the backlog on, the detection waits
  // instead of being dropped.
  EXPECT_FALSE(m_forwarder.SendOpeningSeries());
  m_forwarder.Forward(Detection(1));
  EXPECT_EQ(m_forwarder.Counts().waiting, 1);
}

TEST_F(RaceLinkForwarderTest, DetectionsOfALinkLossGoOutInRecordingOrderOnceTheLinkIsBack) {
  CLoopbackServer korvan;
  Connect(korvan);
  ASSERT_TRUE(m_forwarder.SendOpeningSeries());
  m_forwarder.Forward(Detection(1));
  const std::string first = OpeningSeries() + Line(1);
  ASSERT_EQ(korvan.Receive(first.size()), first);

  Lose(korvan);
  for (int bib = 2; bib < 6; ++bib) m_forwarder.Forward(Detection(bib));
  m_forwarder.ForwardingTick(Clock::now());
  // Bibs 2 to 5 wait while the link is down.
  EXPECT_EQ(m_forwarder.Counts().waiting, 4);

  Connect(korvan);
  m_forwarder.Forward(Detection(6));  // connected, but its opening series is not out yet
  m_forwarder.ForwardingTick(Clock::now());
  // Bib 6 is held too, as this connection has not had its series yet.
  EXPECT_EQ(korvan.Receive(1, 200ms), "");
  ASSERT_TRUE(m_forwarder.SendOpeningSeries());
  ASSERT_TRUE(TickUntilCaughtUp());
  m_forwarder.Forward(Detection(7));
  const std::string again = OpeningSeries() + Lines(2, 8);
  EXPECT_EQ(korvan.Receive(again.size()), again);
  // Five waiting detections, bibs 2 to 6, go out on catch-up; bib 7 follows them, for 7 forwarded
  // in all.
  EXPECT_THAT(LogFileMessages(), Contains("+ 5 waiting detections sent to Korvan-Pro"));
  EXPECT_EQ(m_forwarder.Counts().forwarded, 7);
  EXPECT_EQ(m_forwarder.Counts().dropped, 0);
}

TEST_F(RaceLinkForwarderTest, WhileDownTheWaitingCountIsLoggedOnceAMinute) {
  const Clock::time_point t0 = Clock::now();
  m_forwarder.Forward(Detection(1));
  m_forwarder.Forward(Detection(2));
  // Ticks at t0 and t0 + 59 s log nothing; t0 + 60 s logs the count of 2 once and t0 + 61 s does
  // not repeat it; the next line comes at t0 + 120 s with the new count of 3, not at t0 + 119 s.
  m_forwarder.ForwardingTick(t0);
  m_forwarder.ForwardingTick(t0 + 59s);
  EXPECT_EQ(Count(LogFileMessages(), "## 2 detections waiting for Korvan-Pro"), 0);
  m_forwarder.ForwardingTick(t0 + 60s);
  m_forwarder.ForwardingTick(t0 + 61s);
  EXPECT_EQ(Count(LogFileMessages(), "## 2 detections waiting for Korvan-Pro"), 1);
  m_forwarder.Forward(Detection(3));
  m_forwarder.ForwardingTick(t0 + 119s);
  EXPECT_EQ(Count(LogFileMessages(), "## 3 detections waiting for Korvan-Pro"), 0);
  m_forwarder.ForwardingTick(t0 + 120s);
  EXPECT_EQ(Count(LogFileMessages(), "## 3 detections waiting for Korvan-Pro"), 1);
}

TEST_F(RaceLinkForwarderTest, TheBacklogKeepsTheNewestAndLogsHowManyOfTheOldestWereDropped) {
  // Five more than the backlog holds: bibs 0 to 4, the oldest, are dropped, so the expected bytes
  // start at bib 5.
  const int total = static_cast<int>(kForwardBacklogMax) + 5;
  for (int bib = 0; bib < total; ++bib) m_forwarder.Forward(Detection(bib));
  CForwardingCounts counts = m_forwarder.Counts();
  EXPECT_EQ(counts.waiting, static_cast<long long>(kForwardBacklogMax));
  EXPECT_EQ(counts.dropped, 5);

  CLoopbackServer korvan;
  Connect(korvan);
  const std::string expected = OpeningSeries() + Lines(5, total);
  std::string received;
  // Reads on its own thread while this one ticks, so the peer drains the socket as the backlog
  // goes out.
  std::thread reader([&] { received = korvan.Receive(expected.size(), 60s); });
  const bool sent = m_forwarder.SendOpeningSeries() && TickUntilCaughtUp();
  reader.join();
  ASSERT_TRUE(sent);
  EXPECT_TRUE(received == expected)
      << "received " << received.size() << " bytes of " << expected.size();
  const auto messages = LogFileMessages();
  // The expected texts put kForwardBacklogMax at 100000; each log line appears once, not once per
  // dropped detection.
  EXPECT_EQ(Count(messages, "## Korvan-Pro backlog full (100000): 5 oldest detections dropped"), 1);
  EXPECT_EQ(Count(messages, "+ 100000 waiting detections sent to Korvan-Pro"), 1);
  counts = m_forwarder.Counts();
  EXPECT_EQ(counts.forwarded, static_cast<long long>(kForwardBacklogMax));
  EXPECT_EQ(counts.dropped, 5);
}

TEST_F(RaceLinkForwarderTest, WithTheBacklogOffDetectionsOfALinkDownAreDroppedAndCounted) {
  // Backlog off: detections while the link is down are dropped at once and counted.
  AppSettings().ForwardBacklog = 0;
  m_forwarder.Forward(Detection(1));
  m_forwarder.Forward(Detection(2));
  EXPECT_EQ(m_forwarder.Counts().dropped, 2);
  EXPECT_EQ(m_forwarder.Counts().waiting, 0);

  // A connection still holds detections back until its opening series is out.
  CLoopbackServer korvan;
  Connect(korvan);
  m_forwarder.Forward(Detection(3));
  EXPECT_EQ(m_forwarder.Counts().waiting, 1);
  ASSERT_TRUE(m_forwarder.SendOpeningSeries());
  const std::string expected = OpeningSeries() + Line(3);
  EXPECT_EQ(korvan.Receive(expected.size()), expected);
  // The two dropped detections, bibs 1 and 2, are reported together in one log line.
  EXPECT_THAT(LogFileMessages(),
              Contains("## 2 detections not forwarded: Korvan-Pro was not connected"));

  // Held for a series that never came: dropped once that connection is gone.
  Lose(korvan);
  Connect(korvan);
  m_forwarder.Forward(Detection(4));
  EXPECT_EQ(m_forwarder.Counts().waiting, 1);
  Lose(korvan);
  m_forwarder.ForwardingTick(Clock::now());
  const CForwardingCounts counts = m_forwarder.Counts();
  EXPECT_EQ(counts.waiting, 0);
  // Dropped: bibs 1, 2 and 4; forwarded: only bib 3.
  EXPECT_EQ(counts.dropped, 3);
  EXPECT_EQ(counts.forwarded, 1);
}

TEST_F(RaceLinkForwarderTest, APeerThatStopsReadingLosesNoDetection) {
  SetDirectSendLimits({4 * 1024 * 1024, 300ms});
  // A 4096-byte receive buffer keeps the peer's window small, so the link fills up after few
  // lines.
  CLoopbackServer korvan(4096);
  Connect(korvan);
  ASSERT_TRUE(m_forwarder.SendOpeningSeries());
  // A 250-byte detector name makes each line long, so fewer detections fill the socket.
  const std::string detector(250, 'D');
  // Detections keep coming while the peer reads nothing, until the link holds them back.
  int total = 0;
  // Forwards one detection per try until one is held back rather than sent, the point where the
  // link stops taking more.
  ASSERT_TRUE(WaitFor([&] {
    m_forwarder.Forward(Detection(total++, detector));
    m_forwarder.ForwardingTick(Clock::now());
    return m_forwarder.Counts().waiting > 0;
  }));
  // Twenty more arrive while the link holds back; all must still go out, after the earlier ones.
  for (int i = 0; i < 20; ++i) m_forwarder.Forward(Detection(total++, detector));

  const std::string expected = OpeningSeries() + Lines(0, total, detector);
  std::string received;
  std::thread reader([&] { received = korvan.Receive(expected.size(), 60s); });
  const bool caughtUp = TickUntilCaughtUp();
  reader.join();
  ASSERT_TRUE(caughtUp);
  EXPECT_TRUE(received == expected)
      << "received " << received.size() << " bytes of " << expected.size();
  EXPECT_EQ(m_forwarder.Counts().dropped, 0);
  EXPECT_EQ(m_forwarder.Counts().forwarded, total);
}

TEST_F(RaceLinkForwarderTest, DetectionsALostLinkLeftUnsentComeBackFirst) {
  CLoopbackServer korvan(4096);
  Connect(korvan);
  ASSERT_TRUE(m_forwarder.SendOpeningSeries());
  const std::string detector(250, 'D');
  for (int bib = 0; bib < 2000; ++bib) m_forwarder.Forward(Detection(bib, detector));
  // The peer reads nothing, so some of the 2000 lines must still be queued when the link is lost.
  ASSERT_GT(DirectQueuedBytes(), 0u);
  Lose(korvan);  // the peer read nothing: what the system held is lost with the connection
  m_forwarder.Forward(Detection(2000, detector));
  m_forwarder.ForwardingTick(Clock::now());
  const long long waiting = m_forwarder.Counts().waiting;
  ASSERT_GT(waiting, 1);
  // Waiting holds bib 2000 plus the lines that came back from the lost connection: with waiting at
  // 300, 299 came back and 1701 count as forwarded.
  EXPECT_EQ(m_forwarder.Counts().forwarded, 2000 - (waiting - 1));

  Connect(korvan);
  // The lines that come back are the newest ones sent: with waiting at 300, bibs 1701 to 2000 are
  // expected after the series.
  const int first = 2001 - static_cast<int>(waiting);
  const std::string expected = OpeningSeries() + Lines(first, 2001, detector);
  std::string received;
  std::thread reader([&] { received = korvan.Receive(expected.size(), 60s); });
  const bool sent = m_forwarder.SendOpeningSeries() && TickUntilCaughtUp();
  reader.join();
  ASSERT_TRUE(sent);
  EXPECT_TRUE(received == expected)
      << "received " << received.size() << " bytes of " << expected.size();
}

}  // namespace
