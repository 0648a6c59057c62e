/*
 * Tests the output queue through a fake socket writer, passing every time explicitly so no test
 * sleeps. Push queues a command or refuses it as full or stalled. Flush hands queued bytes to the
 * writer and reports the lines it finished, whether any byte went out, and whether the writer
 * failed. Stalled and StallDeadline track how long queued data has waited with nothing taken.
 * Discard empties the queue, returning whole the lines pushed as returnable and counting the
 * others as dropped.
 */
#include "racelink/DirectOutputQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = CDirectOutputQueue::Clock;
using ::testing::ElementsAre;

// Stands for a socket: takes at most `chunk` bytes per call, and nothing once `room` is used.
struct CFakeSocket {
  std::string taken;
  // chunk caps the bytes taken per call, room caps the total ever taken, and fail makes every call
  // return -1.
  std::size_t chunk = SIZE_MAX;
  std::size_t room = SIZE_MAX;
  bool fail = false;

  CDirectOutputQueue::Writer Writer() {
    return [this](const char* bytes, std::size_t length) -> long {
      if (fail) return -1;
      // Takes the smallest of the request, the chunk and the room left. The inner min keeps the
      // subtraction from wrapping when room is lowered below what was already taken. For example,
      // room 5, nothing taken and an 11-byte request give 5.
      const std::size_t n = std::min({length, chunk, room - std::min(room, taken.size())});
      taken.append(bytes, n);
      return static_cast<long>(n);
    };
  }
};

// A fixed base time; every test states its times as offsets from it.
const Clock::time_point t0 = Clock::time_point{} + 1h;

struct CChunkCase {
  const char* name;
  std::size_t chunk;
};

class DirectOutputQueueChunks : public ::testing::TestWithParam<CChunkCase> {};

TEST_P(DirectOutputQueueChunks, EveryLineLeavesWholeAndInOrderWhateverTheSocketTakes) {
  CDirectOutputQueue queue;
  CFakeSocket socket;
  socket.chunk = GetParam().chunk;
  std::string expected;
  // Command lengths grow by 7 bytes, so line ends fall at shifting offsets relative to each chunk
  // size.
  for (int i = 0; i < 50; ++i) {
    const std::string command = "AddZidClock(1\t" + std::string(i * 7, 'D') + "\t" +
                                std::to_string(i) + "\t1\t10:00:00.00)";
    ASSERT_EQ(queue.Push(command, false, t0), EDirectPush::kQueued);
    expected += command + "\r\n";
  }
  std::size_t sent = 0;
  // The turn cap makes a queue that never drains fail the test instead of hanging it.
  for (int turn = 0; turn < 100000 && !queue.Empty(); ++turn) {
    sent += queue.Flush(socket.Writer(), t0).linesSent;
  }
  EXPECT_EQ(socket.taken, expected);
  EXPECT_EQ(sent, 50u);
  EXPECT_EQ(queue.QueuedBytes(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Chunks, DirectOutputQueueChunks,
                         ::testing::Values(CChunkCase{"all", SIZE_MAX}, CChunkCase{"one", 1},
                                           CChunkCase{"seven", 7}, CChunkCase{"page", 4096}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(DirectOutputQueueTest, APartlySentLineIsCompletedBeforeTheNextOne) {
  CDirectOutputQueue queue;
  CFakeSocket socket;
  // Room 5 lets only "GetMo" of "GetMode()\r\n" out: progress, but no line finished.
  socket.room = 5;
  queue.Push("GetMode()", false, t0);
  const CDirectFlush first = queue.Flush(socket.Writer(), t0);
  EXPECT_TRUE(first.progressed);
  EXPECT_EQ(first.linesSent, 0u);
  EXPECT_EQ(socket.taken, "GetMo");
  queue.Push("Ping()", false, t0);
  socket.room = SIZE_MAX;
  const CDirectFlush second = queue.Flush(socket.Writer(), t0);
  // The second flush first finishes the partial GetMode line, then sends Ping, so two lines count.
  EXPECT_EQ(second.linesSent, 2u);
  EXPECT_EQ(socket.taken, "GetMode()\r\nPing()\r\n");
}

TEST(DirectOutputQueueTest, APeerThatTakesNothingForTheBoundIsStalledUntilItReads) {
  // A 1 MiB byte cap and a 500 ms stall bound.
  CDirectOutputQueue queue({1024 * 1024, 500ms});
  CFakeSocket socket;
  socket.room = 0;
  ASSERT_EQ(queue.Push("a", false, t0), EDirectPush::kQueued);
  queue.Flush(socket.Writer(), t0 + 100ms);
  // The deadline runs from the push of "a" at t0, not from the flush at 100 ms.
  EXPECT_EQ(queue.StallDeadline(t0 + 100ms), t0 + 500ms);
  EXPECT_EQ(queue.Push("b", false, t0 + 499ms), EDirectPush::kQueued);
  EXPECT_FALSE(queue.Stalled(t0 + 499ms));
  EXPECT_TRUE(queue.Stalled(t0 + 500ms));
  EXPECT_EQ(queue.StallDeadline(t0 + 500ms), std::nullopt) << "a stalled queue waits for room";
  // Once stalled, new commands are refused, so "c" never reaches the socket.
  EXPECT_EQ(queue.Push("c", false, t0 + 500ms), EDirectPush::kStalled);
  // The commands queued before the stall stay; the first byte taken ends it.
  socket.room = 1;
  // A single byte taken ends the stall.
  EXPECT_TRUE(queue.Flush(socket.Writer(), t0 + 2s).progressed);
  EXPECT_FALSE(queue.Stalled(t0 + 2s));
  EXPECT_EQ(queue.Push("d", false, t0 + 2s), EDirectPush::kQueued);
  socket.room = SIZE_MAX;
  queue.Flush(socket.Writer(), t0 + 2s);
  EXPECT_EQ(socket.taken, "a\r\nb\r\nd\r\n");
}

TEST(DirectOutputQueueTest, AnEmptyQueueIsNeverStalledAndTheBoundStartsWithTheFirstLine) {
  CDirectOutputQueue queue({1024, 1s});
  CFakeSocket socket;
  queue.Push("a", false, t0);
  queue.Flush(socket.Writer(), t0);
  EXPECT_FALSE(queue.Stalled(t0 + 1h));
  EXPECT_EQ(queue.StallDeadline(t0 + 1h), std::nullopt);
  socket.room = 0;
  // The bound restarts with the first line pushed into the now empty queue, at t0 + 1h, so the
  // stall comes exactly 1 s later.
  queue.Push("b", false, t0 + 1h);
  EXPECT_FALSE(queue.Stalled(t0 + 1h + 999ms));
  EXPECT_TRUE(queue.Stalled(t0 + 1h + 1s));
}

TEST(DirectOutputQueueTest, ACommandThatDoesNotFitIsRefusedWhole) {
  CDirectOutputQueue queue({20, 10s});
  // Each command costs its length plus 2 for CR LF. "0123456789" costs 12, a further 9 would reach
  // 21 and is refused, and 8 brings the total to exactly 20, which still fits.
  EXPECT_EQ(queue.Push("0123456789", false, t0), EDirectPush::kQueued);  // 12 bytes
  EXPECT_EQ(queue.Push("0123456", false, t0), EDirectPush::kFull);       // 9 more: 21
  EXPECT_EQ(queue.Push("012345", false, t0), EDirectPush::kQueued);      // 8 more: 20
  EXPECT_EQ(queue.QueuedBytes(), 20u);
  EXPECT_EQ(queue.QueuedLines(), 2u);
}

TEST(DirectOutputQueueTest, AtTheEndReturnableLinesComeBackWholeAndOthersAreCounted) {
  CDirectOutputQueue queue;
  CFakeSocket socket;
  queue.Push("AddZidClock(first)", true, t0);
  queue.Push("Ping()", false, t0);
  queue.Push("AddZidClock(second)", true, t0);
  socket.room = 4;  // "AddZ" of the first line went out
  queue.Flush(socket.Writer(), t0);
  // The partly sent first line still comes back whole. Ping was not pushed as returnable, so it is
  // only counted as dropped.
  const CDirectLeftover left = queue.Discard();
  EXPECT_THAT(left.returned, ElementsAre("AddZidClock(first)", "AddZidClock(second)"));
  EXPECT_EQ(left.dropped, 1u);
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.QueuedBytes(), 0u);
}

TEST(DirectOutputQueueTest, ReturnedLinesAreWholeAfterTheQueueWasCompacted) {
  CDirectOutputQueue queue;
  CFakeSocket socket;
  const std::string filler(1000, 'x');
  std::size_t first150 = 0;
  for (int i = 0; i < 200; ++i) {
    const std::string command = filler + std::to_string(i);
    queue.Push(command, true, t0);
    if (i < 150) first150 += command.size() + 2;
  }
  socket.room = first150 + 10;  // 150 lines and 10 bytes of the next
  queue.Flush(socket.Writer(), t0);
  const CDirectLeftover left = queue.Discard();
  ASSERT_EQ(left.returned.size(), 50u);
  EXPECT_EQ(left.returned.front(), filler + "150");
  EXPECT_EQ(left.returned.back(), filler + "199");
}

TEST(DirectOutputQueueTest, ASocketErrorIsReported) {
  CDirectOutputQueue queue;
  CFakeSocket socket;
  socket.fail = true;
  queue.Push("Ping()", false, t0);
  const CDirectFlush done = queue.Flush(socket.Writer(), t0);
  // A failed write reports no progress and leaves the line queued.
  EXPECT_TRUE(done.failed);
  EXPECT_FALSE(done.progressed);
  EXPECT_EQ(queue.QueuedLines(), 1u);
}

}  // namespace
