// Commands to a race-management program that reads slowly, stops reading, or is not there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <thread>

#include "PostLog.h"
#include "base/Log.h"
#include "racelink/DirectConnection.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;

// An AddZidClock line with a long detector id, numbered so order and gaps show.
std::string Command(int number) {
  return "AddZidClock(1\t" + std::string(250, 'D') + "\t" + std::to_string(number) +
         "\t1\t10:00:00.00)";
}

// The numbers of the received lines; fails on any line that is not a whole command.
std::vector<int> ReceivedNumbers(const std::string& received) {
  std::vector<int> numbers;
  std::size_t start = 0;
  while (start < received.size()) {
    const std::size_t end = received.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without its end";
    if (end == std::string::npos) break;
    const std::string line = received.substr(start, end - start);
    const std::size_t number = 14 + 250 + 1;
    const std::size_t tab = line.find('\t', number);
    EXPECT_TRUE(tab != std::string::npos && line.compare(0, number, Command(0), 0, number) == 0)
        << "torn line: " << line.substr(0, 40);
    if (tab == std::string::npos) break;
    const int n = std::stoi(line.substr(number, tab - number));
    EXPECT_EQ(line, Command(n));
    numbers.push_back(n);
    start = end + 2;
  }
  return numbers;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> numbers;
  for (int n = from; n < to; ++n) numbers.push_back(n);
  return numbers;
}

bool LogHas(const std::string& text) {
  const auto messages = LogFileMessages();
  return std::find(messages.begin(), messages.end(), text) != messages.end();
}

bool LogHasPrefix(const std::string& prefix) {
  for (const std::string& message : LogFileMessages()) {
    if (message.starts_with(prefix)) return true;
  }
  return false;
}

class DirectSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
    AttachLogWindow(nullptr);
    SetDirectConnectionHost(&m_posts);
  }
  void TearDown() override {
    StopDirectConnection();
    SetDirectConnectionHost(nullptr);
    SetDirectSendLimits({});
    EXPECT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
    TakeReturnedDirectCommands();
    DetachLogWindow();
  }
  void Connect(CLoopbackServer& korvan) {
    StartDirectConnection("127.0.0.1", korvan.Port(), 15);
    ASSERT_TRUE(korvan.Accept());
    ASSERT_TRUE(WaitFor([] { return IsDirectConnected(); }));
  }
  // Runs sends on a thread and waits for them, bounded: a send that waited for the peer would
  // fail the test instead of hanging it.
  template <typename Sends>
  bool SendWithoutWaiting(CLoopbackServer& korvan, Sends sends) {
    std::atomic<bool> done{false};
    std::thread sender([&] {
      sends();
      done = true;
    });
    const bool quick = WaitFor([&] { return done.load(); }, 10s);
    if (!quick) korvan.CloseClient();  // frees a sender that waits
    sender.join();
    return quick;
  }
  CDataDirScope m_data;
  CPostLog m_posts;
};

TEST_F(DirectSendTest, APeerThatStopsReadingGetsWholeLinesAndLaterCommandsAreDroppedAndCounted) {
  SetDirectSendLimits({4 * 1024 * 1024, 300ms});
  CLoopbackServer korvan(4096);
  Connect(korvan);
  const long long droppedBefore = DirectCommandCounts().dropped;
  // About 270 KB: more than the system buffers hold while the peer reads nothing.
  ASSERT_TRUE(SendWithoutWaiting(korvan, [] {
    for (int n = 0; n < 1000; ++n) EXPECT_TRUE(SendDirectCommand(Command(n))) << n;
  }));
  ASSERT_TRUE(WaitFor([] { return LogHasPrefix("## Korvan-Pro has read nothing for 1 s"); }));
  ASSERT_TRUE(SendWithoutWaiting(korvan, [] {
    for (int n = 1000; n < 1500; ++n) EXPECT_FALSE(SendDirectCommand(Command(n))) << n;
  }));
  EXPECT_EQ(DirectCommandCounts().dropped - droppedBefore, 500);

  // The peer reads again: every line queued before the stall arrives whole and in order.
  std::size_t bytes = 0;
  for (int n = 0; n < 1000; ++n) bytes += Command(n).size() + 2;
  EXPECT_EQ(ReceivedNumbers(korvan.Receive(bytes)), Range(0, 1000));
  ASSERT_TRUE(WaitFor([] {
    return LogHas("## Korvan-Pro has taken its waiting commands: 500 commands dropped meanwhile");
  }));
  EXPECT_TRUE(SendDirectCommand(Command(1500)));
  const std::string all = korvan.Receive(bytes + Command(1500).size() + 2);
  std::vector<int> expected = Range(0, 1000);
  expected.push_back(1500);
  EXPECT_EQ(ReceivedNumbers(all), expected);
  EXPECT_TRUE(IsDirectConnected());
}

TEST_F(DirectSendTest, ASlowButSteadyReaderGetsEveryLineWholeAndInOrder) {
  CLoopbackServer korvan(4096);
  Connect(korvan);
  const CDirectCommandCounts before = DirectCommandCounts();
  std::size_t bytes = 0;
  for (int n = 0; n < 2000; ++n) bytes += Command(n).size() + 2;
  std::string received;
  std::thread reader([&] {
    // A few hundred bytes at a time, with pauses: far slower than the sender.
    while (received.size() < bytes) {
      const std::string got = korvan.Receive(received.size() + 300, 10s);
      if (got.size() == received.size()) break;
      received = got;
      std::this_thread::sleep_for(1ms);
    }
  });
  const bool quick = SendWithoutWaiting(korvan, [] {
    for (int n = 0; n < 2000; ++n) EXPECT_TRUE(SendDirectCommand(Command(n))) << n;
  });
  reader.join();
  ASSERT_TRUE(quick);
  EXPECT_EQ(ReceivedNumbers(received), Range(0, 2000));
  ASSERT_TRUE(WaitFor([&] { return DirectCommandCounts().sent - before.sent == 2000; }));
  EXPECT_EQ(DirectCommandCounts().dropped, before.dropped);
}

TEST_F(DirectSendTest, CommandsWithoutALinkAreCountedAndLoggedOncePerEpisode) {
  {
    // A connection ends any episode left by earlier tests.
    CLoopbackServer earlier;
    Connect(earlier);
    StopDirectConnection();
  }
  const long long before = DirectCommandCounts().dropped;
  EXPECT_FALSE(SendDirectCommand("Ping()"));
  EXPECT_FALSE(SendDirectCommand("Ping()"));
  EXPECT_EQ(DirectCommandCounts().dropped - before, 2);
  const auto messages = LogFileMessages();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "## Korvan-Pro not connected: commands to it are dropped"),
            1);
  ASSERT_TRUE(WaitFor([] { return DirectReaderThreads() == 0; }));
  CLoopbackServer korvan;
  Connect(korvan);
  ASSERT_TRUE(
      WaitFor([] { return LogHas("## 2 commands dropped while Korvan-Pro was not connected"); }));
}

TEST_F(DirectSendTest, ReturnableCommandsLeftUnsentByALostLinkComeBackWhole) {
  CLoopbackServer korvan(4096);
  Connect(korvan);
  const std::uint64_t id = DirectConnectionId();
  ASSERT_NE(id, 0u);
  const long long droppedBefore = DirectCommandCounts().dropped;
  for (int n = 0; n < 2000; ++n)
    ASSERT_EQ(QueueDirectCommand(id, Command(n)), EDirectPush::kQueued);
  EXPECT_GT(DirectQueuedBytes(), 0u);
  korvan.CloseClient();  // unread bytes: the peer resets the connection
  ASSERT_TRUE(WaitFor([] { return !IsDirectConnected() && DirectReaderThreads() == 0; }));
  const std::vector<std::string> returned = TakeReturnedDirectCommands();
  ASSERT_FALSE(returned.empty());
  // The last ones queued, in order, each whole.
  const int first = 2000 - static_cast<int>(returned.size());
  for (std::size_t i = 0; i < returned.size(); ++i) {
    EXPECT_EQ(returned[i], Command(first + static_cast<int>(i)));
  }
  EXPECT_TRUE(TakeReturnedDirectCommands().empty()) << "each is handed back once";
  EXPECT_EQ(DirectCommandCounts().dropped, droppedBefore);
  EXPECT_EQ(QueueDirectCommand(id, Command(0)), EDirectPush::kClosed);
}

TEST_F(DirectSendTest, CommandsLeftUnsentByAStopAreCountedAndLogged) {
  SetDirectSendLimits({4 * 1024 * 1024, 60s});
  CLoopbackServer korvan(4096);
  Connect(korvan);
  const long long droppedBefore = DirectCommandCounts().dropped;
  for (int n = 0; n < 1000; ++n) ASSERT_TRUE(SendDirectCommand(Command(n)));
  ASSERT_TRUE(WaitFor([] { return DirectQueuedBytes() > 0; }));
  StopDirectConnection();
  const long long dropped = DirectCommandCounts().dropped - droppedBefore;
  EXPECT_GT(dropped, 0);
  EXPECT_THAT(LogFileMessages(), Contains("## Connection to Korvan-Pro ended with " +
                                          std::to_string(dropped) + " commands not sent"));
  // What the peer got before the stop is whole lines, in order, from the first. The line
  // under way may end without its CR LF: the end of the stream follows it, never another line.
  std::string received = korvan.Receive(1000 * 300, 2s);
  const std::size_t end = received.rfind("\r\n");
  const std::string tail = received.substr(end == std::string::npos ? 0 : end + 2);
  received.resize(received.size() - tail.size());
  const std::vector<int> got = ReceivedNumbers(received);
  EXPECT_EQ(got, Range(0, static_cast<int>(got.size())));
  EXPECT_TRUE(Command(static_cast<int>(got.size())).starts_with(tail));
  EXPECT_LE(static_cast<long long>(got.size()), 1000 - dropped);
}

}  // namespace
