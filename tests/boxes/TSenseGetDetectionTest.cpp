// Turning TimingSense JSON lines into detections, one at a time.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "boxes/TSensePendingQueue.h"
#include "boxes/TSenseProtocol.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"
#include "core/Chrono.h"
#include "core/RaceDays.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";  // summer: UTC+2
constexpr const char* kCaution = "### Caution: Box and Computer dates seem incompatible!";
constexpr const char* kParseFailed = "Could not parse JSON string!";
constexpr const char* kListFailed = "_GetDetectionList failed!";
constexpr const char* kQueueEmpty =
    "_GetDetection Internal error. _TSenseDetectionList should not be empty!";
constexpr const char* kNotJson =
    "_GetDetection Internal error. buffer does not look like a JSON string!";

// Seconds since 1970 of a local time in kZone during summer time.
int32_t SummerTime(int month, int day, int hour, int minute, int second) {
  // The fields are filled on a zeroed struct and read by timegm as UTC, so the weekday and
  // day-of-year fields need no value.
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Subtracting two hours turns summer local time into UTC seconds. For example, 10 June 12:00
  // local is 10:00 UTC. Only 2026 dates in summer time come out right.
  return static_cast<int32_t>(timegm(&tm) - 2 * 3600);
}

// Seconds, a dot, then the millisecond count with no padding. A zeroed time reads "0.0" and half a
// second reads "….500", so times are compared exactly, not by their formatted text.
std::string Raw(const CChrono& time) {
  return std::to_string(time.Seconds()) + "." + std::to_string(time.Millis());
}

// The chip is pasted in unquoted, so callers choose whether it is a JSON number or, by passing it
// already quoted, a string. The moment is always quoted, and the timing point and type default to
// a finish detection of type 2.
std::string Element(const std::string& chip, const std::string& moment,
                    const std::string& point = "Finish", int type = 2) {
  return "{\"Chip\":" + chip + ",\"Moment\":\"" + moment + "\",\"TimingPoint\":\"" + point +
         "\",\"Type\":" + std::to_string(type) + "}";
}

// Bundles the return value and every out-parameter of _GetDetection, so one call gives a value the
// tests can compare field by field.
struct CGot {
  bool ok = false;
  std::string chip;
  CChrono absoluteTime;
  CChrono dayTime;
  std::string timingPoint;
  int type = 0;
};

// Race days from 10 June 2026 (D0) to 13 June, English texts, default translation settings, an
// empty chip table and a log that takes every level.
class GetDetectionTest : public ::testing::Test {
 protected:
  // Level 100 lets every message reach the log file read by LogFileMessages, and English keeps the
  // expected texts valid. With send numbers on but an empty table, chips come back unchanged until
  // a test loads rows.
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(100);
    SetFrenchLanguage(false);
    AppSettings().GDaysToAdd = 0;
    AppSettings().GTSenseSendNumbers = 1;
    AppSettings().GTSenseIgnoreUnknownTags = 0;
    ClearChipTable();
    // Noon on 10 June is taken as the first race day; the Moment test shows 10 June as day 0 and
    // 13 June as day 3.
    SetReferenceDates(SummerTime(6, 10, 12, 0, 0));
  }
  // Settings and the chip table outlive the fixture, so the values tests change are put back for
  // the next test.
  void TearDown() override {
    ClearChipTable();
    SetFrenchLanguage(false);
    AppSettings().GTSenseSendNumbers = 1;
    AppSettings().GTSenseIgnoreUnknownTags = 0;
  }

  // Outputs start stale, so a failure shows which of them it resets.
  CGot Get(const std::string& line, CTSensePendingQueue& queue) {
    // The chip, the point, the type and both times start with values _GetDetection would never
    // give. Failure cases can then check that the times were reset to "0.0" and not left as they
    // were.
    CGot got{false, "stale", CChrono(1, 1), CChrono(2, 2), "stale", -7};
    got.ok = _GetDetection(line, queue, got.chip, got.absoluteTime, got.dayTime, got.timingPoint,
                           got.type);
    return got;
  }
  // Uses the fixture's queue, so detections left over by one call are returned by the next call
  // made with kBufferedDetection.
  CGot Get(const std::string& line) { return Get(line, m_queue); }

  // The rows go into a file under the temporary data directory. A failed ASSERT here ends only
  // this helper, not the calling test.
  void LoadTable(const std::string& rows) {
    const std::string path = m_data.File("chips.dtb");
    WriteWholeFile(path, rows);
    std::string reason;
    ASSERT_TRUE(LoadChipTable(path, reason)) << reason;
  }

  // Emptying the log file before a step means LogFileMessages afterwards holds only what that step
  // wrote.
  static void ClearLog() { WriteWholeFile(LogFile(), ""); }

  // Keeps kZone as the local zone while the fixture lives, so Moment strings are read as local
  // summer time.
  CTimeZoneScope m_zone{kZone};
  CDataDirScope m_data;
  // Holds the elements of an array that are not yet returned, one queue per box.
  CTSensePendingQueue m_queue;
};

TEST_F(GetDetectionTest, EmptyArrayGivesNoDetectionAndNoMessage) {
  // Each of these texts is accepted as an array with no element, even with a lone comma, trailing
  // text or a comment. Unlike the parse failures, they log nothing.
  for (const char* line : {"[]", "[ ]", "[,]", "[]tail", "[/* nothing */]"}) {
    SCOPED_TRACE(line);
    const CGot got = Get(line);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(Raw(got.absoluteTime), "0.0");
    EXPECT_EQ(Raw(got.dayTime), "0.0");
    EXPECT_TRUE(m_queue.Empty());
  }
  EXPECT_EQ(LogFileMessages(), std::vector<std::string>{});
}

TEST_F(GetDetectionTest, ArrayDetectionsComeOutInArrayOrder) {
  // The first call parses the whole line, returns its first element and queues the other two. The
  // later calls pass kBufferedDetection to take them from the queue in array order.
  const std::string line = "[" + Element("1001", "2026-06-10 10:23:45.120", "Start", 1) + "," +
                           Element("1002", "2026-06-10 10:23:46.5", "Finish", 2) + "," +
                           Element("1003", "2026-06-10 10:23:47", "Lap", 3) + "]";
  struct CExpected {
    std::string line;
    std::string chip;
    std::string point;
    int type;
    int32_t absoluteSeconds;
    int32_t daySeconds;
    uint16_t millis;
    std::size_t leftInQueue;
  };
  // 37425 is 10×3600 + 23×60 + 45, a time of day on race day 0, so no day offset is added. ".5"
  // gives 500 ms and a missing fraction gives 0.
  const CExpected expected[] = {
      {line, "1001", "Start", 1, SummerTime(6, 10, 10, 23, 45), 37425, 120, 2},
      {kBufferedDetection, "1002", "Finish", 2, SummerTime(6, 10, 10, 23, 46), 37426, 500, 1},
      {kBufferedDetection, "1003", "Lap", 3, SummerTime(6, 10, 10, 23, 47), 37427, 0, 0},
  };
  for (const CExpected& e : expected) {
    SCOPED_TRACE(e.chip);
    const CGot got = Get(e.line);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.chip, e.chip);
    EXPECT_EQ(got.timingPoint, e.point);
    EXPECT_EQ(got.type, e.type);
    EXPECT_EQ(Raw(got.absoluteTime), Raw(CChrono(e.absoluteSeconds, e.millis)));
    EXPECT_EQ(Raw(got.dayTime), Raw(CChrono(e.daySeconds, e.millis)));
    EXPECT_EQ(m_queue.Size(), e.leftInQueue);
  }
  EXPECT_EQ(LogFileMessages(), std::vector<std::string>{});

  // With the queue drained, a further buffered request fails with kQueueEmpty and zeroed times.
  const CGot after = Get(kBufferedDetection);
  EXPECT_FALSE(after.ok);
  EXPECT_EQ(Raw(after.absoluteTime), "0.0");
  EXPECT_EQ(Raw(after.dayTime), "0.0");
  EXPECT_EQ(LogFileMessages(), std::vector<std::string>{kQueueEmpty});
}

TEST_F(GetDetectionTest, EachBoxHasItsOwnQueue) {
  // A second queue stands for a second box. Asking it for a buffered detection fails while m_queue
  // still holds chip 1002.
  CTSensePendingQueue otherBox;
  const std::string line = "[" + Element("1001", "2026-06-10 10:23:45") + "," +
                           Element("1002", "2026-06-10 10:23:46") + "]";
  ASSERT_TRUE(Get(line).ok);
  EXPECT_FALSE(Get(kBufferedDetection, otherBox).ok);
  EXPECT_EQ(LogFileMessages(), std::vector<std::string>{kQueueEmpty});
  const CGot second = Get(kBufferedDetection);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.chip, "1002");
}

TEST_F(GetDetectionTest, BadLinesGiveNothingAndLeaveNothingQueued) {
  const std::string good = Element("1001", "2026-06-10 10:23:45");
  struct CCase {
    std::string line;
    std::vector<std::string> messages;
  };
  // A text whose first byte is not '[' is rejected before parsing, leading space included. Text
  // that starts as an array but does not parse logs two messages and queues nothing, not even the
  // good element read before the error.
  const CCase cases[] = {
      {"", {kNotJson}},
      {"{\"Chip\":1}", {kNotJson}},
      {" [" + good + "]", {kNotJson}},
      {kBufferedDetection, {kQueueEmpty}},
      {"[" + good, {kParseFailed, kListFailed}},
      {"[" + good + ",tru]", {kParseFailed, kListFailed}},
      {"[" + good + ",{\"Chip\":1,\"Moment\":\"x]", {kParseFailed, kListFailed}},
      // A chip beyond 32 bits is no number at all: the good element before it is lost too.
      {"[" + good + "," + Element("2147483648", "2026-06-10 10:23:46") + "]",
       {kParseFailed, kListFailed}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The log is cleared per case so each case's messages stand alone, and standard error is
    // captured to swallow the reader's own output.
    ClearLog();
    ::testing::internal::CaptureStderr();
    const CGot got = Get(c.line);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(Raw(got.absoluteTime), "0.0");
    EXPECT_EQ(Raw(got.dayTime), "0.0");
    EXPECT_TRUE(m_queue.Empty());
    EXPECT_EQ(LogFileMessages(), c.messages);
  }
}

TEST_F(GetDetectionTest, ReaderReportsItsOwnErrorOnStandardError) {
  ::testing::internal::CaptureStderr();
  // The JSON reader prints its own diagnostic to standard error, while the log still gets the two
  // usual lines.
  EXPECT_FALSE(Get("[{\"Chip\":2147483648}]").ok);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "NXJSON PARSE ERROR (288): invalid number at 2147483648}]\n");
  EXPECT_EQ(LogFileMessages(), (std::vector<std::string>{kParseFailed, kListFailed}));
}

// _GetDetectionList called directly logs only its own message. A text that parses but is no array
// gets "not an array"; text that does not parse gets only kParseFailed, without the list failure
// line.
TEST_F(GetDetectionTest, OnlyArraysAreDetectionLists) {
  struct CCase {
    std::string text;
    const char* message;
  };
  const CCase cases[] = {
      {"{\"Chip\":1}", "JSON string is not an array!"},
      {"\"[1]\"", "JSON string is not an array!"},
      {"12", "JSON string is not an array!"},
      {"null", "JSON string is not an array!"},
      {"", kParseFailed},
      {"]", kParseFailed},
      {"[1", kParseFailed},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.text);
    ClearLog();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(_GetDetectionList(c.text, m_queue));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m_queue.Empty());
    EXPECT_EQ(LogFileMessages(), std::vector<std::string>{c.message});
  }
}

// Each bad element is followed by a good chip 2001. The bad one is discarded with a message, chip
// 2001 is returned at once, and nothing is left queued.
TEST_F(GetDetectionTest, ElementsThatGiveNoDetectionAreDiscardedAndTheRestKept) {
  const std::string noTime = "### Invalid detection discarded: Moment gives no time [";
  struct CCase {
    std::string element;
    std::vector<std::string> messages;
  };
  // Keys are case-sensitive ("chip" is no Chip), and a quoted or boolean Chip counts as no number.
  // The caution line comes with the no-time message only when Moment gives no date at all; a valid
  // date with a bad fraction logs just the no-time message.
  const CCase cases[] = {
      {"5", {"### Invalid detection discarded: not an object"}},
      {"[" + Element("1001", "2026-06-10 10:23:45") + "]",
       {"### Invalid detection discarded: not an object"}},
      {"\"text\"", {"### Invalid detection discarded: not an object"}},
      {"null", {"### Invalid detection discarded: not an object"}},
      {Element("\"1001\"", "2026-06-10 10:23:45"),
       {"### Invalid detection discarded: Chip is not a number"}},
      {Element("true", "2026-06-10 10:23:45"),
       {"### Invalid detection discarded: Chip is not a number"}},
      {"{\"chip\":1001,\"Moment\":\"2026-06-10 10:23:45\"}",
       {"### Invalid detection discarded: Chip is not a number"}},
      {"{\"Moment\":\"2026-06-10 10:23:45\"}",
       {"### Invalid detection discarded: Chip is not a number"}},
      {"{\"Chip\":1001}", {kCaution, noTime + "]"}},
      {Element("1001", ""), {kCaution, noTime + "]"}},
      {"{\"Chip\":1001,\"Moment\":20260610}", {kCaution, noTime + "]"}},
      {Element("1001", "garbage"), {kCaution, noTime + "garbage]"}},
      {Element("1001", "2026-06-10 10:23:45."), {noTime + "2026-06-10 10:23:45.]"}},
      {Element("1001", "2026-06-10 10:23:45.-5"), {noTime + "2026-06-10 10:23:45.-5]"}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.element);
    ClearLog();
    const CGot got = Get("[" + c.element + "," + Element("2001", "2026-06-10 11:00:00") + "]");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.chip, "2001");
    EXPECT_TRUE(m_queue.Empty());
    EXPECT_EQ(LogFileMessages(), c.messages);
  }

  // In French the message prefix changes while the reason text stays as given, and an array with
  // only a bad element returns false.
  SetFrenchLanguage(true);
  ClearLog();
  EXPECT_FALSE(Get("[5]").ok);
  EXPECT_EQ(LogFileMessages(),
            std::vector<std::string>{"### D\xC3\xA9tection invalide ignor\xC3\xA9"
                                     "e : not an object"});
}

TEST_F(GetDetectionTest, FieldsReadAsTheirKindAllows) {
  const std::string moment = "\"Moment\":\"2026-06-10 10:23:45\"";
  struct CCase {
    std::string element;
    std::string chip;
    std::string point;
    int type;
  };
  const CCase cases[] = {
      {"{\"Chip\":12.7," + moment + "}", "12", "", 0},
      {"{\"Chip\":-5," + moment + "}", "-5", "", 0},
      {"{\"Chip\":0x10," + moment + "}", "16", "", 0},
      {"{\"Chip\":2147483647," + moment + "}", "2147483647", "", 0},
      {"{\"Chip\":-2147483648," + moment + "}", "-2147483648", "", 0},
      {"{\"Chip\":1,\"Chip\":2," + moment + "}", "1", "", 0},
      {"{\"Chip\":1," + moment + ",\"Type\":2.9}", "1", "", 2},
      {"{\"Chip\":1," + moment + ",\"Type\":true}", "1", "", 0},
      {"{\"Chip\":1," + moment + ",\"Type\":\"2\"}", "1", "", 0},
      {"{\"Chip\":1," + moment + ",\"TimingPoint\":5}", "1", "", 0},
      {"{\"Chip\":1," + moment + ",\"TimingPoint\":\"Start \\\"A\\\"\"}", "1", "Start \"A\"", 0},
      {"{\"Chip\":1," + moment + ",\"TimingPoint\":\"\\u00e9\"}", "1", "\\u00e9", 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.element);
    const CGot got = Get("[" + c.element + "]");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.chip, c.chip);
    EXPECT_EQ(got.timingPoint, c.point);
    EXPECT_EQ(got.type, c.type);
  }
  EXPECT_EQ(LogFileMessages(), std::vector<std::string>{});
}

// Translation needs both send numbers on and a loaded table. With row "123 1001", chip 1001
// becomes 123. A chip missing from the table is kept with a message, or discarded with a message
// when unknown tags are ignored. Without translation, or without a table, the chip passes through
// silently.
TEST_F(GetDetectionTest, ChipsTranslateToBibsWhenAskedAndATableIsLoaded) {
  struct CCase {
    int sendNumbers;
    int ignoreUnknown;
    bool table;
    std::string chip;
    std::string expected;  // empty: discarded
    std::vector<std::string> messages;
  };
  const CCase cases[] = {
      {1, 0, true, "1001", "123", {}},
      {1, 0, true, "5555", "5555", {"### Chip [5555] is not in the chip table: recorded as is"}},
      {1, 1, true, "1001", "123", {}},
      {1, 1, true, "5555", "", {"### Unknown chip [5555]. Detection discarded!"}},
      {0, 1, true, "5555", "5555", {}},
      {0, 0, true, "1001", "1001", {}},
      {1, 1, false, "5555", "5555", {}},
      {1, 0, false, "1001", "1001", {}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE("chip " + c.chip + " send " + std::to_string(c.sendNumbers) + " ignore " +
                 std::to_string(c.ignoreUnknown) + " table " + std::to_string(c.table));
    ClearChipTable();
    // Each row gives the bib first and then the chip, as 1001 mapping to 123 shows.
    if (c.table) LoadTable("123 1001\n124 1002\n");
    AppSettings().GTSenseSendNumbers = c.sendNumbers;
    AppSettings().GTSenseIgnoreUnknownTags = c.ignoreUnknown;
    ClearLog();
    const CGot got = Get("[" + Element(c.chip, "2026-06-10 10:23:45") + "]");
    // A discarded only element gives false; the case's empty expected text marks that outcome.
    EXPECT_EQ(got.ok, !c.expected.empty());
    if (got.ok) {
      EXPECT_EQ(got.chip, c.expected);
    }
    EXPECT_TRUE(m_queue.Empty());
    EXPECT_EQ(LogFileMessages(), c.messages);
  }
}

// Unknown chips between known ones are skipped without being queued. The first call returns 1001
// as 123 at 10:23:46 (37426 s) with only 1002 left in the queue, and each skipped chip is named
// once in French.
TEST_F(GetDetectionTest, UnknownChipsAreSkippedAndTheOthersKept) {
  LoadTable("123 1001\n124 1002\n");
  AppSettings().GTSenseIgnoreUnknownTags = 1;
  SetFrenchLanguage(true);
  const std::string line = "[" + Element("5555", "2026-06-10 10:23:45") + "," +
                           Element("1001", "2026-06-10 10:23:46") + "," +
                           Element("5556", "2026-06-10 10:23:47") + "," +
                           Element("1002", "2026-06-10 10:23:48") + "]";
  const CGot first = Get(line);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.chip, "123");
  EXPECT_EQ(Raw(first.dayTime), "37426.0");
  ASSERT_EQ(m_queue.Size(), 1u);
  const CGot second = Get(kBufferedDetection);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.chip, "124");
  EXPECT_EQ(Raw(second.dayTime), "37428.0");
  EXPECT_EQ(LogFileMessages(),
            (std::vector<std::string>{"### Puce inconnue [5555] ! D\xC3\xA9tection ignor\xC3\xA9"
                                      "e",
                                      "### Puce inconnue [5556] ! D\xC3\xA9tection ignor\xC3\xA9"
                                      "e"}));
}

TEST_F(GetDetectionTest, AChipMissingFromTheTableIsNamedOnceUntilANewTableLoads) {
  LoadTable("123 1001\n");
  AppSettings().GTSenseSendNumbers = 1;
  AppSettings().GTSenseIgnoreUnknownTags = 0;
  ClearLog();
  const std::string line = "[" + Element("7777", "2026-06-10 10:23:45") + "," +
                           Element("7778", "2026-06-10 10:23:46") + "]";
  // Three passes mean three lookups of each missing chip, yet each chip is named only once.
  for (int pass = 0; pass < 3; ++pass) {
    ASSERT_TRUE(Get(line).ok);
    ASSERT_TRUE(Get(kBufferedDetection).ok);
  }
  EXPECT_EQ(LogFileMessages(),
            (std::vector<std::string>{"### Chip [7777] is not in the chip table: recorded as is",
                                      "### Chip [7778] is not in the chip table: recorded as is"}));
  // The table reloaded without the row: the chip is named again.
  LoadTable("123 1001\n");
  ClearLog();
  const CGot again = Get("[" + Element("7777", "2026-06-10 10:23:47") + "]");
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.chip, "7777");
  EXPECT_EQ(LogFileMessages(),
            std::vector<std::string>{"### Chip [7777] is not in the chip table: recorded as is"});
}

TEST_F(GetDetectionTest, MomentPlacesTheDetectionOnItsRaceDay) {
  struct CCase {
    std::string moment;
    int32_t absoluteSeconds;
    uint16_t millis;
    std::string dayTime;
    std::vector<std::string> messages;
  };
  // The date may be split by a space or a 'T'. Each race day after day 0 adds 24 hours to the time
  // of day: 11 June 09:05:03 gives 33:05:03 and 13 June gives 81:05:03. A fraction of ".1234"
  // keeps 123 ms. Format shows hundredths without rounding, so 999 ms prints as .99. Dates outside
  // the race days keep the plain time of day and add the caution line.
  const CCase cases[] = {
      {"2026-06-10 10:23:45.120", SummerTime(6, 10, 10, 23, 45), 120, "10:23:45.12", {}},
      {"2026-06-11T09:05:03.5", SummerTime(6, 11, 9, 5, 3), 500, "33:05:03.50", {}},
      {"2026-06-13 09:05:03", SummerTime(6, 13, 9, 5, 3), 0, "81:05:03.00", {}},
      {"2026-06-11 10:23:45.1234", SummerTime(6, 11, 10, 23, 45), 123, "34:23:45.12", {}},
      // Not a race day: the detection stays, without offset.
      {"2026-06-15 09:05:03", SummerTime(6, 15, 9, 5, 3), 0, "09:05:03.00", {kCaution}},
      {"2026-06-09 23:59:59.999", SummerTime(6, 9, 23, 59, 59), 999, "23:59:59.99", {kCaution}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.moment);
    ClearLog();
    const CGot got = Get("[" + Element("1001", c.moment) + "]");
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(Raw(got.absoluteTime), Raw(CChrono(c.absoluteSeconds, c.millis)));
    EXPECT_EQ(got.dayTime.Format(), c.dayTime);
    EXPECT_EQ(got.dayTime.Millis(), c.millis);
    EXPECT_EQ(LogFileMessages(), c.messages);
  }
}

TEST_F(GetDetectionTest, HugeAndBinaryLinesNeverCrash) {
  const std::string good = Element("1001", "2026-06-10 10:23:45");
  std::string binary = "[";
  // i is cast to char, so the bytes run through every value and wrap to zero after 255.
  for (std::size_t i = 1; binary.size() < (1u << 20); ++i) binary.push_back(static_cast<char>(i));
  struct CCase {
    std::string line;
    std::vector<std::string> messages;
  };
  // A mebibyte of nested brackets, raw bytes, or an unterminated long string each end as a parse
  // failure with nothing queued.
  const CCase cases[] = {
      {std::string(1u << 20, '['), {kParseFailed, kListFailed}},
      {binary, {kParseFailed, kListFailed}},
      {"[" + good + ",\"" + std::string(1u << 20, 'x'), {kParseFailed, kListFailed}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 20));
    ClearLog();
    ::testing::internal::CaptureStderr();
    const CGot got = Get(c.line);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(m_queue.Empty());
    EXPECT_EQ(LogFileMessages(), c.messages);
  }

  // A megabyte of detections: all of them queued, in order.
  std::string many = "[";
  int count = 0;
  // Elements are added until the text is within 100 bytes of a mebibyte. The trailing comma before
  // "]" is accepted like "[,]" above.
  while (many.size() < (1u << 20) - 100) {
    many += Element(std::to_string(100000 + count), "2026-06-10 10:23:45") + ",";
    ++count;
  }
  many += "]";
  ClearLog();
  const CGot first = Get(many);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.chip, "100000");
  // The first element is returned by the call, so count − 1 stay queued.
  ASSERT_EQ(m_queue.Size(), static_cast<std::size_t>(count - 1));
  CTSenseDetection last;
  // Popping until the queue is empty leaves the last element in last, which shows the queue kept
  // array order to the end.
  while (m_queue.Pop(last)) {
  }
  EXPECT_EQ(last.chip, std::to_string(100000 + count - 1));
  EXPECT_EQ(LogFileMessages(), std::vector<std::string>{});
}

}  // namespace
