/*
 * Tests the summary pane model: entries added through AddSummaryEntry or Append, the top line that
 * tracks new entries, the purge once the count passes a threshold, and how SummaryRow turns one
 * entry into column texts, layout and a text colour. Each fixture test attaches a fresh log pane
 * model in SetUp and detaches it in TearDown, so purge messages can be checked both in the log
 * file (LogFileMessages) and in the pane.
 */
#include "detections/SummaryPane.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "base/LogPaneModel.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;

// Runner text and bib both come from i, for example Runner(4) gives "runner 4" and bib 4, so a
// test can tell which entries survived a purge.
CSummaryItem Runner(int i) {
  CSummaryItem item;
  item.runner = "runner " + std::to_string(i);
  item.bib = i;
  item.time = "01:02:03";
  item.pass = "2";
  item.rank = "12";
  return item;
}

class SummaryPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { AttachLogWindow(&m_logPane); }
  void TearDown() override { DetachLogWindow(); }

  CDataDirScope m_data;
  CLogPaneModel m_logPane;
  CSummaryPaneModel m_pane;
};

TEST_F(SummaryPaneTest, EntriesAppendInOrderAndTheTopLineFollows) {
  AddSummaryEntry(m_pane, Runner(1));
  // With one entry and no scrolling, the top line is the last index, 0; after three entries it is
  // 2.
  EXPECT_EQ(m_pane.TopLine(), 0u);
  AddSummaryEntry(m_pane, Runner(2));
  AddSummaryEntry(m_pane, Runner(3));
  EXPECT_EQ(m_pane.TopLine(), 2u);
  // Once scrolled to 0, the fourth entry moves the top line only to 1, not to the last index 3.
  m_pane.SetTopLine(0);  // the operator scrolled up
  AddSummaryEntry(m_pane, Runner(4));
  EXPECT_EQ(m_pane.TopLine(), 1u);

  const auto items = m_pane.Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].runner, "runner 1");
  EXPECT_EQ(items[3].runner, "runner 4");
  EXPECT_EQ(items[3].bib, 4);
  EXPECT_EQ(m_pane.ItemAt(2)->runner, "runner 3");
  // Index 4 of a four-entry pane gives an empty optional rather than failing.
  EXPECT_FALSE(m_pane.ItemAt(4).has_value());

  // Clearing resets the top line to 0 as well as emptying the lines.
  ClearSummaryPane(m_pane);
  EXPECT_EQ(m_pane.LineCount(), 0u);
  EXPECT_EQ(m_pane.TopLine(), 0u);
}

TEST_F(SummaryPaneTest, The8001stEntryPurgesTheOldest2000) {
  // 8000 entries are still below the purge point, and nothing is logged.
  for (int i = 1; i <= 8000; ++i) AddSummaryEntry(m_pane, Runner(i));
  EXPECT_EQ(m_pane.LineCount(), 8000u);
  EXPECT_TRUE(LogFileMessages().empty());

  // Entry 8001 drops entries 1 to 2000: 8001 - 2000 = 6001 remain, from "runner 2001", and the top
  // line lands on the last index, 6000. The two purge messages go to the log file, never to the
  // log pane.
  AddSummaryEntry(m_pane, Runner(8001));
  const auto items = m_pane.Items();
  ASSERT_EQ(items.size(), 6001u);
  EXPECT_EQ(items.front().runner, "runner 2001");
  EXPECT_EQ(items.back().runner, "runner 8001");
  EXPECT_EQ(m_pane.TopLine(), 6000u);
  EXPECT_THAT(LogFileMessages(),
              ElementsAre("Purge Summary Window content...", "Purge Summary Window done"));
  EXPECT_EQ(m_logPane.LineCount(), 0u);
}

TEST_F(SummaryPaneTest, ConcurrentAdditionsPurgeOncePerCrossing) {
  constexpr int kThreads = 4;
  // 10000 additions cross the threshold once: 8001 purges to 6001, and the remaining 1999 end at
  // 8000.
  constexpr int kPerThread = 2500;  // 10000 entries: one purge, at the 8001st
  std::vector<std::thread> adders;
  for (int t = 0; t < kThreads; ++t) {
    adders.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) m_pane.Append(Runner(t * kPerThread + i));
    });
  }
  std::size_t maxSeen = 0;
  // Reads the count from this thread while the adders run; every sampled count must stay below
  // kSummaryPurgeAt.
  for (int i = 0; i < 2000; ++i) maxSeen = std::max(maxSeen, m_pane.LineCount());
  for (auto& adder : adders) adder.join();
  EXPECT_LT(maxSeen, kSummaryPurgeAt);
  EXPECT_EQ(m_pane.LineCount(), 8000u);
  EXPECT_THAT(LogFileMessages(),
              ElementsAre("Purge Summary Window content...", "Purge Summary Window done"));
}

// The last field of each item picks the colour: 0 and 1 give the two colours shown, 2 gives black.
// A bib of 0 shows as empty text and a negative bib is printed as is.
TEST(SummaryRow, ColumnTextsAndColourOfAnEntry) {
  struct Case {
    const char* name;
    CSummaryItem item;
    std::vector<std::string> texts;
    CRgb colour;
  };
  const Case cases[] = {
      {"Rank",
       {"DUPONT Jean", 123, "01:02:03", "2", "12 / 340", 0},
       {"123", "DUPONT Jean", "01:02:03", "2", "12 / 340"},
       CRgb{0, 64, 0}},
      {"StatusWithoutBib",
       {"MARTIN Paul", 0, "", "", "Abandon", 1},
       {"", "MARTIN Paul", "", "", "Abandon"},
       CRgb{140, 70, 0}},
      {"NegativeBib", {"X", -7, "t", "p", "r", 0}, {"-7", "X", "t", "p", "r"}, CRgb{0, 64, 0}},
      {"OtherKind", {"Y", 5, "t", "p", "r", 2}, {"5", "Y", "t", "p", "r"}, CRgb{0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Labels any failure with the case name.
    SCOPED_TRACE(c.name);
    const CSummaryRow row = SummaryRow(c.item);
    std::vector<std::string> texts;
    for (const auto& column : row.columns) texts.push_back(column.text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(row.textColour, c.colour);
  }
}

TEST(SummaryRow, ColumnLayout) {
  const CSummaryRow row = SummaryRow({"R", 1, "t", "p", "r", 0});
  std::vector<std::pair<int, int>> layout;
  // Each pair is the column's lead characters and width, in characters.
  for (const auto& column : row.columns) layout.emplace_back(column.leadChars, column.widthChars);
  // Bib 5, runner 25, time 10, pass 5 one character further right, rank or status 80.
  EXPECT_THAT(layout, ElementsAre(std::pair(1, 5), std::pair(1, 25), std::pair(1, 10),
                                  std::pair(2, 5), std::pair(1, 80)));
}

}  // namespace
