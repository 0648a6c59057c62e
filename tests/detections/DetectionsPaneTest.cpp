/*
 * Exercises the detections pane model and its drawing helpers. The tests cover how a line's text
 * is built (rounded time of day, day prefix, separator bytes, escaped line breaks, a 1023-byte
 * cap) and how the top line reacts to new lines under the scroll setting. They also cover the
 * purge of the oldest 2000 lines beyond 12000, fetching lines by the appended counter, clearing,
 * and appends from several threads. The fixture saves and restores the global scroll setting and
 * attaches a log pane, so purge messages can be checked to reach only the log file.
 */
#include "detections/DetectionsPane.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/LogPaneModel.h"
#include "base/SettingsCatalogue.h"
#include "platform/ResourceMutex.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

// Seconds since midnight; hours may pass 23, so Hms(33, 5, 3) is 119103 and displays as "+24h
// 09:05:03".
constexpr int32_t Hms(int32_t h, int32_t m, int32_t s) {
  return h * 3600 + m * 60 + s;
}

// Returns a shared pointer so tests can read use_count to see whether the pane still holds the
// record.
CZidResultPtr MakeRecord(const std::string& bib, const std::string& timeText) {
  auto record = std::make_shared<CZidResult>();
  record->bib = bib;
  record->timeText = timeText;
  return record;
}

class DetectionsPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scroll setting is global, so its value is kept here and written back in TearDown.
    m_savedScroll = AppSettings().BScrollDetections.load();
    // The purge lines belong to the log file only: an attached log pane must stay empty.
    AttachLogWindow(&m_logPane);
  }
  void TearDown() override {
    DetachLogWindow();
    AppSettings().BScrollDetections = m_savedScroll;
  }
  void SetScroll(bool on) { AppSettings().BScrollDetections = on ? 1 : 0; }
  void AddNumberedLines(int first, int last) {
    for (int i = first; i <= last; ++i) {
      // Lines have no record and a fixed 10:00:00 time, so their text is "10:00:00 <separator>
      // line N".
      AddDetectionLine(m_pane, "line " + std::to_string(i), nullptr, CChrono(Hms(10, 0, 0), 0));
    }
  }

  CDataDirScope m_data;
  CLogPaneModel m_logPane;
  CDetectionsPaneModel m_pane;
  int m_savedScroll = 1;
};

// --- Line texts ---------------------------------------------------------------------------

TEST_F(DetectionsPaneTest, LineIsRoundedTimeCurrencySignAndEscapedText) {
  struct Case {
    const char* name;
    std::string text;
    CChrono timeOfDay;
    std::string expected;
  };
  // With a fraction of 70, 09:05:03 is shown as 09:05:04. Hour 33 is shown as "+24h 09:05:03" and
  // hour 48 as "+48h". Each CR and LF becomes <CR> or <LF>, while tabs are kept.
  const Case cases[] = {
      {"FirstRaceDayRoundsUp", "[12:10000 1]\t# 123", CChrono(Hms(9, 5, 3), 70),
       "09:05:04 \xC2\xA4 [12:10000 1]\t# 123"},
      {"WholeSecond", "[12:10000 1]\t4711\t# 123", CChrono(Hms(9, 5, 3), 0),
       "09:05:03 \xC2\xA4 [12:10000 1]\t4711\t# 123"},
      {"SecondRaceDay", "[12:10000 1]\t4711\t# ????", CChrono(Hms(33, 5, 3), 0),
       "+24h 09:05:03 \xC2\xA4 [12:10000 1]\t4711\t# ????"},
      {"ThirdRaceDay", "[12:10000 1]\t4711", CChrono(Hms(48, 0, 1), 0),
       "+48h 00:00:01 \xC2\xA4 [12:10000 1]\t4711"},
      {"LineBreaksEscaped", "a\rb\nc\r\n", CChrono(Hms(9, 5, 3), 0),
       "09:05:03 \xC2\xA4 a<CR>b<LF>c<CR><LF>"},
      {"EmptyText", "", CChrono(Hms(9, 5, 3), 0), "09:05:03 \xC2\xA4 "},
  };
  SetScroll(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDetectionsPaneModel pane;
    // The record's own time text differs from every expected line, showing that the displayed time
    // comes from the timeOfDay argument.
    const CZidResultPtr record = MakeRecord("123", "09:05:03.07");
    AddDetectionLine(pane, c.text, record, c.timeOfDay);
    const auto items = pane.Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, c.expected);
    EXPECT_EQ(items[0].record, record);
  }
}

TEST_F(DetectionsPaneTest, LongTextIsCutAt1023BytesNeverInsideAnEscape) {
  struct Case {
    const char* name;
    std::string text;
    std::string keptText;
  };
  // The cap counts only the text after the time and separator: 1500 bytes keep 1023; 1019 bytes
  // plus "<LF>" make exactly 1023; 1020 bytes plus "<CR>" would make 1024, so the escape and
  // everything after it are dropped.
  const Case cases[] = {
      {"LongPlainText", std::string(1500, 'y'), std::string(1023, 'y')},
      {"ExactlyFits", std::string(1019, 'x') + "\n", std::string(1019, 'x') + "<LF>"},
      {"EscapeWouldCrossTheLimit", std::string(1020, 'x') + "\r" + "zz", std::string(1020, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDetectionsPaneModel pane;
    AddDetectionLine(pane, c.text, nullptr, CChrono(Hms(9, 5, 3), 0));
    ASSERT_EQ(pane.LineCount(), 1u);
    EXPECT_EQ(pane.Items()[0].text, "09:05:03 \xC2\xA4 " + c.keptText);
  }
}

// --- Scrolling ------------------------------------------------------------------------------

TEST_F(DetectionsPaneTest, TopLineFollowsNewLinesOnlyWhenScrollingIsOn) {
  struct Case {
    bool scroll;
    std::size_t topAfter;
  };
  const Case cases[] = {{true, 6}, {false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll ? "scroll on" : "scroll off");
    m_pane.Clear();
    SetScroll(false);
    AddNumberedLines(1, 20);
    m_pane.SetTopLine(5);  // the operator scrolled up
    SetScroll(c.scroll);
    AddNumberedLines(21, 21);
    EXPECT_EQ(m_pane.TopLine(), c.topAfter);
    EXPECT_EQ(m_pane.LineCount(), 21u);
  }
}

TEST_F(DetectionsPaneTest, TopLineStaysWithinTheLines) {
  // With scrolling on, the top follows each new line: 0 after one line, 2 after three.
  SetScroll(true);
  AddNumberedLines(1, 1);
  EXPECT_EQ(m_pane.TopLine(), 0u);
  AddNumberedLines(2, 3);
  EXPECT_EQ(m_pane.TopLine(), 2u);
  // Asking for 99 with three lines clamps to the last index, 2.
  m_pane.SetTopLine(99);
  EXPECT_EQ(m_pane.TopLine(), 2u);

  // Switching scrolling on shows the last 15 lines, or all of fewer.
  m_pane.ShowLastLines();
  EXPECT_EQ(m_pane.TopLine(), 0u);
  AddNumberedLines(4, 40);
  m_pane.SetTopLine(3);
  m_pane.ShowLastLines();
  // With 40 lines the last 15 start at 40 - 15 = 25.
  EXPECT_EQ(m_pane.TopLine(), 25u);
}

// --- Purge ----------------------------------------------------------------------------------

TEST_F(DetectionsPaneTest, LineAbove12000PurgesTheOldest2000) {
  struct Case {
    const char* name;
    bool scroll;
    std::size_t topBefore;  // set just before the 12001st line
    std::size_t topAfter;
  };
  // Scroll on: 10001 lines remain and the top is 10001 - 15 = 9986. Scroll off: the top moves back
  // by the 2000 purged lines, from 5000 to 3000, or to 0 if it pointed into the purged part.
  const Case cases[] = {
      {"ScrollOnShowsTheLast15", true, 11999, 10001 - 15},
      {"ScrollOffKeepsTheSameLinesInView", false, 5000, 3000},
      {"ScrollOffTopInThePurgedPart", false, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the log file so the messages checked below come from this case only.
    WriteWholeFile(LogFile(), "");
    CDetectionsPaneModel pane;
    SetScroll(c.scroll);
    const CZidResultPtr firstRecord = MakeRecord("1", "10:00:00.00");
    AddDetectionLine(pane, "line 1", firstRecord, CChrono(Hms(10, 0, 0), 0));
    for (int i = 2; i <= 12000; ++i) {
      AddDetectionLine(pane, "line " + std::to_string(i), nullptr, CChrono(Hms(10, 0, 0), 0));
    }
    EXPECT_EQ(pane.LineCount(), 12000u);
    EXPECT_TRUE(LogFileMessages().empty());
    // Two owners, the local pointer and the pane's first entry; after the purge only the local one
    // is left.
    EXPECT_EQ(firstRecord.use_count(), 2);

    pane.SetTopLine(c.topBefore);
    AddDetectionLine(pane, "line 12001", nullptr, CChrono(Hms(10, 0, 0), 0));

    const auto items = pane.Items();
    ASSERT_EQ(items.size(), 10001u);
    EXPECT_EQ(items.front().text, "10:00:00 \xC2\xA4 line 2001");
    EXPECT_EQ(items.back().text, "10:00:00 \xC2\xA4 line 12001");
    EXPECT_EQ(pane.TopLine(), c.topAfter);
    EXPECT_EQ(firstRecord.use_count(), 1) << "the purged entry still holds its record";
    EXPECT_THAT(LogFileMessages(), ::testing::ElementsAre("Purge Detections Window content...",
                                                          "Purge Detections Window done"));
    // The log pane attached in SetUp stays empty.
    EXPECT_EQ(m_logPane.LineCount(), 0u);
  }
}

TEST_F(DetectionsPaneTest, ViewsFetchTheLinesAddedSinceTheyLastLooked) {
  SetScroll(true);
  AddNumberedLines(1, 3);
  std::uint64_t seen = 1;
  auto fresh = m_pane.ItemsAppendedSince(seen);
  ASSERT_EQ(fresh.size(), 2u);
  EXPECT_EQ(fresh[0].text, "10:00:00 \xC2\xA4 line 2");
  EXPECT_EQ(seen, 3u);
  EXPECT_EQ(m_pane.AppendedCount(), 3u);
  EXPECT_TRUE(m_pane.ItemsAppendedSince(seen).empty());

  // Cleared and purged lines are gone; only what is still in the pane comes back.
  m_pane.Clear();
  AddNumberedLines(4, 12004);  // the 12001st line since the clear purges 2000
  fresh = m_pane.ItemsAppendedSince(seen);
  EXPECT_EQ(seen, 12004u);
  ASSERT_EQ(fresh.size(), 10001u);
  EXPECT_EQ(fresh.front().text, "10:00:00 \xC2\xA4 line 2004");
  EXPECT_EQ(fresh.back().text, "10:00:00 \xC2\xA4 line 12004");
}

TEST_F(DetectionsPaneTest, ClearEmptiesThePaneAndReleasesTheRecords) {
  SetScroll(true);
  const CZidResultPtr record = MakeRecord("7", "10:00:00.00");
  AddDetectionLine(m_pane, "a", record, CChrono(Hms(10, 0, 0), 0));
  AddNumberedLines(1, 5);
  // Besides emptying the lines, this resets the top line to 0 and drops the pane's hold on each
  // record, leaving record.use_count() at 1.
  ClearDetectionsPane(m_pane);
  EXPECT_EQ(m_pane.LineCount(), 0u);
  EXPECT_TRUE(m_pane.Items().empty());
  EXPECT_EQ(m_pane.TopLine(), 0u);
  EXPECT_FALSE(m_pane.ItemAt(0).has_value());
  EXPECT_EQ(record.use_count(), 1);

  AddNumberedLines(6, 6);
  ASSERT_EQ(m_pane.LineCount(), 1u);
  EXPECT_EQ(m_pane.ItemAt(0)->text, "10:00:00 \xC2\xA4 line 6");
}

// --- Concurrency ----------------------------------------------------------------------------

// Box threads add while the main thread reads and removes; every thread's lines arrive whole
// and in its own order.
TEST_F(DetectionsPaneTest, ConcurrentAdditionsFromFourThreads) {
  // Each adder tags its lines and records with its thread index, so the final order can be checked
  // per thread.
  constexpr int kThreads = 4;
  constexpr int kLinesPerThread = 25;
  SetScroll(true);
  std::atomic<bool> done{false};
  std::vector<std::thread> adders;
  for (int t = 0; t < kThreads; ++t) {
    adders.emplace_back([this, t] {
      for (int i = 0; i < kLinesPerThread; ++i) {
        AddDetectionLine(m_pane, "t" + std::to_string(t) + " " + std::to_string(i),
                         MakeRecord(std::to_string(t), "10:00:00.00"), CChrono(Hms(10, 0, 0), 0));
      }
    });
  }
  // Runs until every adder has joined, reading whole snapshots and the item at the top line while
  // lines are still arriving.
  std::thread reader([this, &done] {
    while (!done) {
      for (const CDetectionItem& item : m_pane.Items()) item.record->valid = 0;
      if (auto item = m_pane.ItemAt(m_pane.TopLine())) {
        EXPECT_TRUE(item->record);
      }
    }
  });
  for (auto& adder : adders) adder.join();
  done = true;
  reader.join();

  const auto items = m_pane.Items();
  ASSERT_EQ(items.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
  // next[t] is the index expected for thread t's next line. Lines of different threads may
  // interleave, but each thread's own lines must keep their order.
  std::vector<int> next(kThreads, 0);
  for (const CDetectionItem& item : items) {
    const int t = std::stoi(item.record->bib);
    EXPECT_EQ(item.text,
              "10:00:00 \xC2\xA4 t" + std::to_string(t) + " " + std::to_string(next[t]++));
  }
}

// A timed-out "Detections" wait does not drop the line, and the model alone keeps the adders
// apart then.
TEST_F(DetectionsPaneTest, AdditionsGoOnAfterATimedOutPaneWait) {
  SetScroll(true);
  // While the test holds the named "Detections" mutex, every adder's wait on it times out.
  CResourceMutex& paneMutex = CResourceMutex::Named("Detections");
  ASSERT_TRUE(paneMutex.Lock());
  std::vector<std::thread> adders;
  for (int t = 0; t < 4; ++t) {
    adders.emplace_back([this, t] {
      AddDetectionLine(m_pane, "t" + std::to_string(t), nullptr, CChrono(Hms(10, 0, 0), 0));
    });
  }
  for (auto& adder : adders) adder.join();
  paneMutex.Unlock();
  const auto items = m_pane.Items();
  ASSERT_EQ(items.size(), 4u);
  std::vector<std::string> texts;
  for (const auto& item : items) texts.push_back(item.text);
  // Unordered because the four threads may append in any order.
  EXPECT_THAT(texts,
              ::testing::UnorderedElementsAre("10:00:00 \xC2\xA4 t0", "10:00:00 \xC2\xA4 t1",
                                              "10:00:00 \xC2\xA4 t2", "10:00:00 \xC2\xA4 t3"));
}

// Adders that cross the limit together purge once per crossing, never twice.
TEST_F(DetectionsPaneTest, ConcurrentAppendsPurgeOncePerCrossing) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 4000;  // 16000 lines: purges at the 12001st and the 14001st
  std::vector<std::thread> adders;
  for (int t = 0; t < kThreads; ++t) {
    adders.emplace_back([this] {
      // The true argument is passed the same way by every adder; none of them goes through
      // AddDetectionLine.
      for (int i = 0; i < kPerThread; ++i) m_pane.Append({nullptr, "x"}, true);
    });
  }
  std::size_t maxSeen = 0;
  // Samples the count while appends run; it must never exceed the purge limit, so no one sees more
  // than kDetectionsPurgeAbove lines.
  for (int i = 0; i < 2000; ++i) maxSeen = std::max(maxSeen, m_pane.LineCount());
  for (auto& adder : adders) adder.join();
  EXPECT_LE(maxSeen, kDetectionsPurgeAbove);
  // 16000 appended minus two purges of 2000 leaves 12000, with the top at 12000 - 15 = 11985.
  EXPECT_EQ(m_pane.LineCount(), 12000u);
  EXPECT_EQ(m_pane.TopLine(), 11985u);
  EXPECT_THAT(
      LogFileMessages(),
      ::testing::ElementsAre("Purge Detections Window content...", "Purge Detections Window done",
                             "Purge Detections Window content...", "Purge Detections Window done"));
}

// --- Drawing data ---------------------------------------------------------------------------

TEST(DetectionLineColumns, SplitsAtMostFourColumnsAndWidensADaysFirstColumn) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> texts;
    std::vector<int> widths;
  };
  // Widths are in characters. The first column is 10 wide, or 15 when the line starts with '+', as
  // "+a" shows. The next columns are 25, 30 and 80. Only the first three tabs split, so any
  // further tabs stay inside the fourth column, and each extra tab yields another column even if
  // empty.
  const Case cases[] = {
      {"TwoColumns",
       "09:05:04 \xC2\xA4 [12:10000 1]\t# 123",
       {"09:05:04 \xC2\xA4 [12:10000 1]", "# 123"},
       {10, 25}},
      {"ThreeColumns",
       "09:05:04 \xC2\xA4 [12:10000 1]\t4711\t# 123",
       {"09:05:04 \xC2\xA4 [12:10000 1]", "4711", "# 123"},
       {10, 25, 30}},
      {"SecondRaceDay",
       "+24h 09:05:04 \xC2\xA4 [12:10000 1]\t4711\t# ????",
       {"+24h 09:05:04 \xC2\xA4 [12:10000 1]", "4711", "# ????"},
       {15, 25, 30}},
      {"FourColumns", "a\tb\tc\td", {"a", "b", "c", "d"}, {10, 25, 30, 80}},
      {"RestStaysInTheFourth", "+a\tb\tc\td\te\tf", {"+a", "b", "c", "d\te\tf"}, {15, 25, 30, 80}},
      {"NoTab", "09:05:04 \xC2\xA4 ", {"09:05:04 \xC2\xA4 "}, {10}},
      {"EmptyColumns", "\t\t", {"", "", ""}, {10, 25, 30}},
      {"EmptyLine", "", {""}, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto columns = DetectionLineColumns(c.line);
    std::vector<std::string> texts;
    std::vector<int> widths;
    for (const auto& column : columns) {
      texts.push_back(column.text);
      widths.push_back(column.widthChars);
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(widths, c.widths);
  }
}

TEST(DetectionLineColumns, RemovedMarkOnlyForRemovedRecords) {
  const CZidResultPtr record = MakeRecord("1", "10:00:00.00");
  // The mark needs a record whose valid flag is 0; a null record never shows it.
  EXPECT_FALSE(ShowsRemovedMark({record, "x"}));
  record->valid = 0;
  EXPECT_TRUE(ShowsRemovedMark({record, "x"}));
  EXPECT_FALSE(ShowsRemovedMark({nullptr, "x"}));
}

TEST(DetectionColumnStarts, TextsStartAtTheirStopsUnlessTheOneBeforeRunsPastIt) {
  // Character width 10: the stops of the 10, 25, 30 and 80 columns are 0, 110, 370 and 680.
  const auto columns = DetectionLineColumns("10:00:01 \xC2\xA4 [1:10000 1]\t2001\t# 17");
  ASSERT_EQ(columns.size(), 3u);
  struct Case {
    std::vector<int> widths;
    std::vector<int> starts;
  };
  // Each start is the larger of the column's stop and the previous start plus that column's
  // measured width plus one character. For example, 0 + 220 + 10 = 230 beats the stop at 110, and
  // 230 + 300 + 10 = 540 beats the stop at 370.
  const Case cases[] = {
      {{80, 40, 40}, {0, 110, 370}},    // everything fits: the stops
      {{220, 40, 40}, {0, 230, 370}},   // the box label runs past the first stop: not cut
      {{220, 300, 40}, {0, 230, 540}},  // the push carries on to the next column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectionColumnStarts(columns, c.widths, 10, 0), c.starts);
  }
  // The last argument shifts every start by the same amount, here 30.
  EXPECT_EQ(DetectionColumnStarts(columns, {80, 40, 40}, 10, 30), (std::vector<int>{30, 140, 400}));
}

}  // namespace
