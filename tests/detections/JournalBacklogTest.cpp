/*
 * Tests a queue of journal lines that holds at most a given number of lines and bytes. Each Push
 * adds one whole CRLF-terminated line and returns how many of the oldest lines it discarded to
 * stay within both bounds. TakeFront hands out whole lines from the front up to a byte budget.
 * PutBack returns taken lines ahead of any newer ones and applies the bounds again. The helpers
 * build "line n\r\n" text and sum the drop counts, so each test can check that nothing is lost or
 * reordered.
 */
#include "detections/JournalBacklog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds lines first to last, each "line n\r\n"; for n from 1 to 9 that is 8 bytes a line. Gives
// an empty string when first > last.
std::string Lines(int first, int last) {
  std::string text;
  for (int n = first; n <= last; ++n) text += "line " + std::to_string(n) + "\r\n";
  return text;
}

// Pushes one line per call so each Push can apply the bounds on its own. The drop counts are added
// to dropped, which the caller must start at zero.
void PushLines(CJournalBacklog& backlog, int first, int last, std::size_t& dropped) {
  for (int n = first; n <= last; ++n) dropped += backlog.Push(Lines(n, n));
}

TEST(JournalBacklog, PastABoundTheOldestLinesMakeRoom) {
  const struct {
    const char* name;
    std::size_t maxLines;
    std::size_t maxBytes;
    int pushed;
    std::size_t dropped;
    std::string left;
  } cases[] = {
      {"within bounds", 5, 1000, 5, 0, Lines(1, 5)},
      {"line bound", 3, 1000, 5, 2, Lines(3, 5)},
      {"byte bound", 100, 3 * 8, 5, 2, Lines(3, 5)},  // "line n\r\n" is 8 bytes
      {"bound of one", 1, 1000, 4, 3, Lines(4, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJournalBacklog backlog(c.maxLines, c.maxBytes);
    std::size_t dropped = 0;
    PushLines(backlog, 1, c.pushed, dropped);
    EXPECT_EQ(dropped, c.dropped);
    // Each push adds exactly one line, so the count left is the number pushed minus the number
    // dropped.
    EXPECT_EQ(backlog.Lines(), static_cast<std::size_t>(c.pushed) - c.dropped);
    EXPECT_EQ(backlog.Bytes(), c.left.size());
    // TakeAll returns the lines in push order and leaves the queue empty.
    EXPECT_EQ(backlog.TakeAll(), c.left);
    EXPECT_TRUE(backlog.Empty());
  }
}

// With 8-byte lines, 16 bytes take two lines and 23 bytes still take two, because the third would
// end at 24. A budget of 3 bytes still gives one line. A budget of 1 MiB takes all four.
TEST(JournalBacklog, TakeFrontGivesWholeLinesInOrder) {
  const struct {
    const char* name;
    std::size_t maxBytes;
    std::string taken;
  } cases[] = {
      {"two whole lines", 16, Lines(1, 2)},
      {"a line that does not fit whole stays", 23, Lines(1, 2)},
      {"at least one line", 3, Lines(1, 1)},
      {"everything", 1 << 20, Lines(1, 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CJournalBacklog backlog(100, 1000);
    std::size_t dropped = 0;
    PushLines(backlog, 1, 4, dropped);
    const std::string taken = backlog.TakeFront(c.maxBytes);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(backlog.Lines(), 4 - CountLines(taken));
    // The taken front followed by the rest must equal the original four lines, so TakeFront
    // neither loses nor reorders lines.
    EXPECT_EQ(taken + backlog.TakeAll(), Lines(1, 4));
  }
}

TEST(JournalBacklog, LinesPutBackComeFirstAndCountAgainstTheBound) {
  CJournalBacklog backlog(4, 1000);
  std::size_t dropped = 0;
  PushLines(backlog, 1, 3, dropped);
  const std::string taken = backlog.TakeFront(16);  // lines 1 and 2 on their way to the file
  PushLines(backlog, 4, 5, dropped);                // arrive meanwhile
  EXPECT_EQ(dropped, 0u);
  // The write failed: back in front, and the bound of 4 drops the oldest of them.
  EXPECT_EQ(backlog.PutBack(taken), 1u);
  EXPECT_EQ(backlog.Lines(), 4u);
  EXPECT_EQ(backlog.TakeAll(), Lines(2, 5));
}

TEST(JournalBacklog, PutBackAfterTheBufferWasCompacted) {
  // Large enough that taking the front reclaims the memory before the lines come back.
  CJournalBacklog backlog(1'000'000, 64 << 20);
  std::size_t dropped = 0;
  PushLines(backlog, 1, 300'000, dropped);
  const std::string taken = backlog.TakeFront(backlog.Bytes() - 9);
  EXPECT_EQ(backlog.Lines(), 1u);
  PushLines(backlog, 300'001, 300'002, dropped);
  backlog.PutBack(taken);
  EXPECT_EQ(backlog.Lines(), 300'002u);
  EXPECT_EQ(backlog.TakeAll(), Lines(1, 300'002));
  EXPECT_EQ(dropped, 0u);
}

}  // namespace
