/*
 * Drives the detection intake with lines shaped like a box's output. Each line is a JSON array of
 * detections. Reads are filtered by type and by a per-chip repeat delta, and are optionally
 * translated through the chip table. Kept reads are then journalled, announced through the event
 * sink and shown in the pane, with counters and log messages for ignored and invalid input and a
 * mean treatment time every 200 accepted lines. The fixture sets every setting it relies on, a UTC
 * time zone, the reference dates and a fresh journal, and it injects the events, the pane and a
 * fixed tick. Feed behaves like the box thread, which keeps handing in the buffered-detection
 * pseudo-line until the pending queue is empty.
 */
#include "detections/Intake.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "boxes/LastBoxDetectionList.h"
#include "boxes/TSensePendingQueue.h"
#include "boxes/TSenseProtocol.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "detections/DetectionsPane.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"
#include "detections/RecordingEvents.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// 10 June 2026, 12:00 UTC: the first race day of these tests.
constexpr std::time_t kRaceDay = 1781092800;

// Records each event as text in call order, so tests can compare exact sequences.
class CEventLog : public IRecordingEvents {
 public:
  void PlaySound(int resource) override { calls.push_back("sound " + std::to_string(resource)); }
  void RequestCounterRefresh() override { calls.push_back("counter"); }
  void ClearDetectionsPane() override { calls.push_back("clear pane"); }
  void ClearBoxCaches() override { calls.push_back("clear caches"); }
  void ForgetSpokenName() override { calls.push_back("forget name"); }
  std::vector<std::string> calls;
};

// A detection line of one element; ms is added to 10:00:00.000 of the first race day.
std::string Line(int chip, int ms, int type = 2, const char* point = "Finish") {
  // Milliseconds since midnight, split into fields below: ms 5030 gives 10:00:05.030.
  const int total = 10 * 3600 * 1000 + ms;
  char text[256];
  std::snprintf(
      text, sizeof text,
      "[{\"Chip\":%d,\"Moment\":\"2026-06-10 %02d:%02d:%02d.%03d\",\"TimingPoint\":\"%s\","
      "\"Type\":%d}]",
      chip, total / 3600000, total / 60000 % 60, total / 1000 % 60, total % 1000, point, type);
  return text;
}

class IntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings are global, so each test starts from these known values.
    CSettingsValues& s = AppSettings();
    s.GTSenseType2Only = true;
    s.GTSenseIgnoreInputMsDelta = 50;
    s.GTSenseSendNumbers = 1;
    s.GTSenseIgnoreUnknownTags = 0;
    s.GTSenseBeepDetections = true;
    s.BLogDetections = 1;
    s.BScrollDetections = 1;
    s.BAbsClock = 0;
    s.GDaysToAdd = 0;
    SetReferenceDates(kRaceDay);
    // Level 75 is needed for ignored-detection messages to reach the log.
    SetCurrentLogLevel(75);
    AttachLogWindow(nullptr);
    ClearChipTable();
    ClearResults();
    OpenJournal(m_data.File("journal.dat"));
    m_intake.SetEvents(&m_events);
    m_intake.SetDetectionsPane(&m_pane);
    // The tick always returns m_now unless a test replaces it, so measured treatment times are
    // fixed.
    m_intake.SetTick([this] { return m_now; });
    std::remove(LogFile().c_str());  // start each test with an empty log
  }
  void TearDown() override {
    CloseJournal();
    ClearResults();
    ClearChipTable();
    SetCurrentLogLevel(50);
  }

  // Hands in a line and, like the box thread, the pseudo-lines that drain the queue.
  void Feed(const std::string& line) {
    m_intake.HandleLine(line, m_now);
    while (!m_queue.Empty()) m_intake.HandleLine(kBufferedDetection, m_now);
  }

  void LoadTable(const std::string& rows) {
    const std::string path = m_data.File("ChipTable.dtb");
    WriteWholeFile(path, rows);
    std::string reason;
    ASSERT_TRUE(LoadChipTable(path, reason)) << reason;
  }

  std::string Journal() const { return ReadWholeFile(m_data.File("journal.dat")); }

  CTimeZoneScope m_tz{"UTC0"};
  CDataDirScope m_data;
  CTSensePendingQueue m_queue;
  CLastBoxDetectionList m_cache;
  CEventLog m_events;
  CDetectionsPaneModel m_pane;
  // Bound by reference to the fixture's queue and cache. "Box1" names the box in log messages, and
  // the bracketed label starts each pane line.
  CDetectionIntake m_intake{m_queue, m_cache, "Box1", "[12:10000 1]"};
  uint32_t m_now = 1000;
};

TEST_F(IntakeTest, KeptDetectionIsJournalledAnnouncedAndShown) {
  Feed(Line(1001, 5030));
  // The moment 10:00:05.030 is journalled as 10:00:05.03, and the pane shows 10:00:06 for the same
  // read.
  EXPECT_EQ(Journal(), "1\tFinish\t1001\t1\t10:00:05.03\t1\r\n");
  // The counter refresh is requested before the sound.
  EXPECT_THAT(m_events.calls, ElementsAre("counter", "sound 133"));
  const auto items = m_pane.Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "10:00:06 \xC2\xA4 [12:10000 1]\t# 1001");
  ASSERT_NE(items[0].record, nullptr);
  EXPECT_EQ(items[0].record->timeText, "10:00:05.03");
  EXPECT_EQ(m_intake.Counters().recorded, 1);
  EXPECT_EQ(m_intake.Counters().lines, 1);
  EXPECT_THAT(LogFileMessages(), IsEmpty());  // a kept detection logs nothing of its own
}

TEST_F(IntakeTest, QuietSettingsSkipBeepAndPane) {
  AppSettings().GTSenseBeepDetections = false;
  AppSettings().BLogDetections = 0;
  Feed(Line(1001, 0));
  // With beeping and pane logging off, only the counter refresh is left, yet the result is still
  // recorded.
  EXPECT_THAT(m_events.calls, ElementsAre("counter"));
  EXPECT_EQ(m_pane.LineCount(), 0u);
  EXPECT_EQ(ValidResultCount(), 1);
}

TEST_F(IntakeTest, RepeatedReadFilter) {
  struct Case {
    const char* name;
    int delta;
    std::vector<int> offsets;
    std::vector<bool> kept;
  };
  // A read is kept when it differs from the chip's reference by at least delta in either
  // direction. Every read, kept or ignored, becomes the new reference: 30 is ignored against 0,
  // then 60 is ignored against 30. Likewise 990 to 1030 is only 40 ms apart across a second
  // boundary.
  const std::vector<Case> cases = {
      {"reference follows each read", 50, {0, 30, 60}, {true, false, false}},
      {"gap equal to delta passes", 50, {0, 50}, {true, true}},
      {"same time ignored", 50, {0, 0}, {true, false}},
      {"delta 0 keeps everything", 0, {0, 0, 10}, {true, true, true}},
      {"earlier read passes and becomes the reference", 50, {100, 20, 60}, {true, true, false}},
      {"two seconds of delta", 2000, {0, 1500}, {true, false}},
      {"seconds boundary", 50, {990, 1030}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the cache keeps the previous case's reads of chip 2002 from acting as a reference.
    m_cache.Clear();
    AppSettings().GTSenseIgnoreInputMsDelta = c.delta;
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      const int before = m_intake.Counters().recorded;
      Feed(Line(2002, c.offsets[i]));
      EXPECT_EQ(m_intake.Counters().recorded - before, c.kept[i] ? 1 : 0) << "read " << i;
    }
  }
}

TEST_F(IntakeTest, OtherChipsDoNotInterfere) {
  Feed(Line(1, 0));
  Feed(Line(2, 10));
  // Chip 1 at 20 ms is only 20 ms after its own read at 0, so chip 2 in between does not reset it.
  Feed(Line(1, 20));
  EXPECT_EQ(m_intake.Counters().recorded, 2);
  EXPECT_EQ(m_intake.Counters().ignored, 1);
  EXPECT_THAT(LogFileMessages(), ElementsAre("+ Box1 : Detection ignored "));
}

TEST_F(IntakeTest, TypeFilter) {
  // Only type 1 is rejected while GTSenseType2Only is set. Types 0, 3 and -1 are all recorded
  // below, on distinct chips 100, 103 and 99 so the repeat filter stays out of the way.
  Feed(Line(7, 0, 1));
  EXPECT_EQ(m_intake.Counters().ignored, 1);
  EXPECT_THAT(LogFileMessages(), ElementsAre("+ Box1 : Detection ignored (type 1)"));
  // The type 1 read left the cache alone: a read 10 ms later is not a repeat.
  Feed(Line(7, 10, 2));
  EXPECT_EQ(m_intake.Counters().recorded, 1);
  for (const int type : {0, 3, -1}) {
    Feed(Line(100 + type, 0, type));
  }
  EXPECT_EQ(m_intake.Counters().recorded, 4);
  AppSettings().GTSenseType2Only = false;
  Feed(Line(8, 0, 1));
  EXPECT_EQ(m_intake.Counters().recorded, 5);
}

TEST_F(IntakeTest, IgnoredLinesAreLoggedAtLevel75Only) {
  SetCurrentLogLevel(50);
  // The type 1 read is still ignored, but at level 50 its message is not written.
  Feed(Line(7, 0, 1));
  EXPECT_THAT(LogFileMessages(), IsEmpty());
}

TEST_F(IntakeTest, DisplayLineForms) {
  LoadTable("123 1001\r\n");
  struct Case {
    const char* name;
    int sendNumbers;
    bool table;
    int chip;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"numbers sent, chip translated", 1, true, 1001, "[12:10000 1]\t# 123"},
      {"numbers sent, unknown chip kept", 1, true, 5, "[12:10000 1]\t# 5"},
      {"chips sent, chip in table", 0, true, 1001, "[12:10000 1]\t1001\t# 123"},
      {"chips sent, chip not in table", 0, true, 5, "[12:10000 1]\t5\t# ????"},
      {"chips sent, no table", 0, false, 1001, "[12:10000 1]\t1001"},
  };
  int ms = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppSettings().GTSenseSendNumbers = c.sendNumbers;
    if (!c.table) ClearChipTable();
    m_pane.Clear();
    // Each case is one second later, so repeated chips are never caught by the repeat filter.
    Feed(Line(c.chip, ms += 1000));
    const auto items = m_pane.Items();
    ASSERT_EQ(items.size(), 1u);
    const std::string text = items[0].text;
    // Skips the time prefix: the separator bytes plus a space are 3 bytes.
    EXPECT_EQ(text.substr(text.find("\xC2\xA4 ") + 3), c.line);
  }
}

TEST_F(IntakeTest, RejectedAndInvalidLines) {
  // Plain text is an unknown command and is not counted as a line. The blank-padded empty array
  // and the truncated JSON each count as one invalid line.
  Feed("hello box");
  EXPECT_EQ(m_intake.Counters().lines, 0);
  Feed("  []  \r");
  Feed("[{\"Chip\":5");
  const CIntakeCounters& n = m_intake.Counters();
  EXPECT_EQ(n.lines, 2);
  EXPECT_EQ(n.invalid, 2);
  EXPECT_EQ(n.recorded, 0);
  EXPECT_EQ(n.windowCount, 2u);  // rejected lines are not measured
  EXPECT_THAT(LogFileMessages(),
              ElementsAre(".. Unknown command: hello box", "+ Box1 : Invalid input: hello box",
                          "+ Box1 : Invalid detection: []", "Could not parse JSON string!",
                          "_GetDetectionList failed!", "+ Box1 : Invalid detection: [{\"Chip\":5"));
}

TEST_F(IntakeTest, OneLineOfThreeDetections) {
  Feed(
      "[{\"Chip\":1,\"Moment\":\"2026-06-10 10:00:00.10\",\"TimingPoint\":\"A\",\"Type\":2},"
      "{\"Chip\":2,\"Moment\":\"2026-06-10 10:00:00.20\",\"TimingPoint\":\"A\",\"Type\":2},"
      "{\"Chip\":3,\"Moment\":\"2026-06-10 10:00:00.30\",\"TimingPoint\":\"A\",\"Type\":2}]");
  // One input line holding three elements adds 3 to lines and writes three journal rows in array
  // order.
  EXPECT_EQ(m_intake.Counters().lines, 3);
  EXPECT_EQ(Journal(),
            "1\tA\t1\t1\t10:00:00.10\t1\r\n"
            "2\tA\t2\t1\t10:00:00.20\t1\r\n"
            "3\tA\t3\t1\t10:00:00.30\t1\r\n");
}

TEST_F(IntakeTest, MeanTreatmentTimeEvery200AcceptedLines) {
  SetCurrentLogLevel(0);
  m_intake.SetTick([this] { return m_now + 3; });  // every line takes 3 ms
  for (int i = 0; i < 199; ++i) {
    // Even i gives a real detection on a distinct chip and odd i gives an invalid empty array. So
    // 199 lines are accepted, and the "[]" below is the 200th, which brings the invalid count to
    // 100.
    Feed(i % 2 ? "[]" : Line(3000 + i, 0));
    Feed("not a detection");  // never counted
  }
  EXPECT_EQ(m_intake.Counters().windowCount, 199u);
  Feed("[]");
  const auto messages = LogFileMessages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(),
            ">> Mean time (on 200 last) for detection treatment: 3 ms  [0 ignored, 100 invalid]");
  // Both window counters restart after the report.
  EXPECT_EQ(m_intake.Counters().windowCount, 0u);
  EXPECT_EQ(m_intake.Counters().windowTime, 0u);
}

TEST_F(IntakeTest, MalformedLinesLeaveNothingBehind) {
  // The explicit length 17 keeps the embedded NUL and the bytes after it.
  const std::string binary("[\x01\x02\xFF\xFE{\"Chip\"\x00:1}]", 17);
  const std::string huge = "[" + std::string(1 << 20, ' ') + "{\"Chip\":1}]";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "Chip 1001 at 10:00"},
      {"not an array", "{\"Chip\":1,\"Moment\":\"2026-06-10 10:00:00.000\"}"},
      {"broken JSON", "[{\"Chip\":1,\"Moment\":\"2026-06-10 10:00"},
      {"unknown keys only", "[{\"Foo\":1,\"Bar\":\"x\"}]"},
      {"missing moment", "[{\"Chip\":1,\"TimingPoint\":\"A\",\"Type\":2}]"},
      {"chip as text", "[{\"Chip\":\"1\",\"Moment\":\"2026-06-10 10:00:00.000\",\"Type\":2}]"},
      {"moment as number", "[{\"Chip\":1,\"Moment\":20260610,\"Type\":2}]"},
      {"element not an object", "[5, \"x\", [1]]"},
      {"chip out of range", "[{\"Chip\":2147483648,\"Moment\":\"2026-06-10 10:00:00.000\"}]"},
      {"empty array", "[]"},
      {"binary bytes", binary},
      {"moment too short", "[{\"Chip\":1,\"Moment\":\"2026-06-10\",\"Type\":2}]"},
      {"moment without time", "[{\"Chip\":1,\"Moment\":\"2026-06-10 \",\"Type\":2}]"},
      {"moment dot without digits",
       "[{\"Chip\":1,\"Moment\":\"2026-06-10 10:00:00.\",\"Type\":2}]"},
      {"moment garbage", "[{\"Chip\":1,\"Moment\":\"yesterday at noon\",\"Type\":2}]"},
      {"deep nesting", std::string(5000, '[')},
      {"a mebibyte of blanks", huge},
  };
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    const int invalidBefore = m_intake.Counters().invalid;
    const int linesBefore = m_intake.Counters().lines;
    Feed(line);
    EXPECT_TRUE(m_queue.Empty());
    EXPECT_EQ(m_intake.Counters().recorded, 0);
    EXPECT_EQ(ValidResultCount(), 0);
    // Each case is either rejected as input or counted as one invalid detection.
    const int lines = m_intake.Counters().lines - linesBefore;
    // Each case either adds nothing to lines and invalid, or adds exactly one to both.
    EXPECT_EQ(m_intake.Counters().invalid - invalidBefore, lines);
    EXPECT_LE(lines, 1);
  }
  // None of the malformed lines reached the journal.
  EXPECT_EQ(Journal(), "");
  // The intake goes on: a good line after all that is recorded.
  Feed(Line(1001, 0));
  EXPECT_EQ(m_intake.Counters().recorded, 1);
}

}  // namespace
