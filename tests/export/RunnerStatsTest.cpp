/*
 * Checks the runner statistics behind the exports. SplitIntoLines folds each runner's chain of
 * close detections into one passage and returns the kept entries earliest first, the line and
 * runner counts, and per-line statistics. KeepNthPass picks each runner's nth passage, and
 * BuildDetectorRows summarises each detector. TakeResultSnapshot copies valid recorded results,
 * filtered by detector, into working copies. The tests feed working copies from the fixture's Work
 * helper, except the snapshot test, which records through the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "export/RunnerStats.h"
#include "export/WorkResult.h"

namespace {

using ::testing::ElementsAre;

CChrono Duration(const char* text) {
  CChrono value;
  EXPECT_TRUE(value.ParseTime(text)) << text;
  return value;
}

// Gives "bib@time" strings so that both order and content are compared at once.
std::vector<std::string> BibsAndTimes(const CWorkRefs& refs) {
  std::vector<std::string> out;
  for (const CWorkResult* r : refs) out.push_back(r->bib + "@" + r->timeText);
  return out;
}

struct SplitCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> detections;  // bib, time
  const char* minDelta;
  // Kept entries as "bib@time", which BibsAndTimes produces.
  std::vector<std::string> kept;  // earliest first
  int lineCount;
  int runnerCount;
};

class SplitIntoLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitIntoLinesTest, KeepsOnePassagePerChainOfCloseDetections) {
  const SplitCase& c = GetParam();
  CWorkList list;
  for (const auto& [bib, time] : c.detections) list.push_back(Work("D", bib, time));
  CWorkRefs kept;
  // Starting at -1 shows whether SplitIntoLines sets the counts at all, since 0 is a valid result.
  int lines = -1;
  int runners = -1;
  SplitIntoLines(RefsOf(list), kept, Duration(c.minDelta), lines, runners);
  EXPECT_EQ(BibsAndTimes(kept), c.kept);
  EXPECT_EQ(lines, c.lineCount);
  EXPECT_EQ(runners, c.runnerCount);
}

// A chain is measured from each detection to the one before it, with exactly the delta still
// counting as close. So 20 s steps under a 30 s delta stay one passage even 40 s after the first.
// "12" and "12 " count as one runner with two passages, 5 minutes apart. Absolute times keep every
// entry under a non-zero delta but only one under a zero delta.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitIntoLinesTest,
    ::testing::Values(SplitCase{"ChainCollapsesToItsFirst",
                                {{"7", "10:00:09.00"}, {"7", "10:00:00.00"}, {"7", "10:00:05.00"}},
                                "00:00:10",
                                {"7@10:00:00.00"},
                                1,
                                1},
                      SplitCase{"ExactlyDeltaApartIsOnePassage",
                                {{"7", "10:00:00.00"}, {"7", "10:00:10.00"}},
                                "00:00:10",
                                {"7@10:00:00.00"},
                                1,
                                1},
                      SplitCase{"JustOverDeltaIsTwoPassages",
                                {{"7", "10:00:00.00"}, {"7", "10:00:31.00"}, {"8", "10:00:01.00"}},
                                "00:00:30",
                                {"7@10:00:00.00", "8@10:00:01.00", "7@10:00:31.00"},
                                2,
                                2},
                      SplitCase{"TwentySecondStepsWithThirtySecondDelta",
                                {{"7", "10:00:00.00"}, {"7", "10:00:20.00"}, {"7", "10:00:40.00"}},
                                "00:00:30",
                                {"7@10:00:00.00"},
                                1,
                                1},
                      // "012" and "12" are one runner only when they sort next to each other.
                      SplitCase{
                          "RunsFollowTheBibNumber",
                          {{"12", "10:00:00.00"}, {"12 ", "10:05:00.00"}, {"013", "10:00:00.00"}},
                          "00:00:30",
                          {"013@10:00:00.00", "12@10:00:00.00", "12 @10:05:00.00"},
                          2,
                          2},
                      // Bibs without a number group by their text instead of all falling together.
                      SplitCase{"BibsWithoutANumberGroupByText",
                                {{"A", "10:00:00.00"}, {"B", "10:00:01.00"}, {"A", "10:00:02.00"}},
                                "00:00:30",
                                {"A@10:00:00.00", "B@10:00:01.00"},
                                1,
                                2},
                      SplitCase{"AbsoluteTimesWithADeltaKeepEverything",
                                {{"7", "1781082303.7"}, {"7", "1781082310.0"}},
                                "00:00:30",
                                {"7@1781082303.7", "7@1781082310.0"},
                                2,
                                1},
                      SplitCase{"AbsoluteTimesWithAZeroDeltaKeepOne",
                                {{"7", "1781082303.7"}, {"7", "1781082310.0"}},
                                "00:00:00",
                                {"7@1781082303.7"},
                                1,
                                1},
                      SplitCase{"NoDetections", {}, "00:00:30", {}, 0, 0}),
    [](const auto& param) { return param.param.name; });

TEST(SplitIntoLinesStats, CountsPerPassageAndBestOfEachLine) {
  CWorkList list;
  list.push_back(Work("D", "3", "10:00:00.00"));  // one passage
  list.push_back(Work("D", "2", "10:00:05.00"));
  list.push_back(Work("D", "2", "10:10:00.00"));
  list.push_back(Work("D", "1", "10:00:05.00"));  // same first time as bib 2: "1" sorts first
  list.push_back(Work("D", "1", "10:09:00.00"));
  CWorkRefs kept;
  int lines = 0;
  int runners = 0;
  const auto stats = SplitIntoLines(RefsOf(list), kept, Duration("00:01:00"), lines, runners);
  ASSERT_EQ(stats.size(), 2u);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(runners, 3);
  EXPECT_EQ(stats[0].line, 1);
  EXPECT_EQ(stats[0].exactCount, 1);
  EXPECT_EQ(stats[0].atLeastCount, 3);
  EXPECT_EQ(stats[0].bestBib, "3");
  EXPECT_EQ(stats[0].bestTime.Format(), "10:00:00.00");
  EXPECT_EQ(stats[1].line, 2);
  EXPECT_EQ(stats[1].exactCount, 2);
  EXPECT_EQ(stats[1].atLeastCount, 2);
  EXPECT_EQ(stats[1].bestBib, "1");
  EXPECT_EQ(stats[1].bestTime.Format(), "10:09:00.00");
}

TEST(SplitIntoLinesStats, EqualBestTimesKeepTheBibThatSortsFirst) {
  CWorkList list;
  list.push_back(Work("D", "20", "10:00:00.00"));
  // At an equal best time, "100" wins over "20" because its first character, 1, sorts before 2.
  list.push_back(Work("D", "100", "10:00:00.00"));
  CWorkRefs kept;
  int lines = 0;
  int runners = 0;
  const auto stats = SplitIntoLines(RefsOf(list), kept, Duration("00:00:10"), lines, runners);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].bestBib, "100");
}

TEST(SplitIntoLinesStats, AbsoluteTimesLeaveTheBestTimeUnset) {
  CWorkList list;
  list.push_back(Work("D", "5", "1781082303.7"));
  CWorkRefs kept;
  int lines = 0;
  int runners = 0;
  const auto stats = SplitIntoLines(RefsOf(list), kept, Duration("00:00:10"), lines, runners);
  ASSERT_EQ(stats.size(), 1u);
  // The best bib is still filled in from the absolute entry, but no best time is set.
  EXPECT_FALSE(stats[0].bestTime.IsSet());
  EXPECT_EQ(stats[0].bestBib, "5");
}

TEST(KeepNthPass, GivesEveryRunnersNthPassageEarliestFirst) {
  CWorkList list;
  list.push_back(Work("D", "1", "10:00:00.00"));
  list.push_back(Work("D", "1", "10:20:00.00"));
  list.push_back(Work("D", "2", "10:01:00.00"));
  list.push_back(Work("D", "2", "10:15:00.00"));
  list.push_back(Work("D", "3", "10:02:00.00"));
  const CWorkRefs refs = RefsOf(list);
  CWorkRefs first;
  CWorkRefs second;
  CWorkRefs third;
  KeepNthPass(refs, first, 1);
  KeepNthPass(refs, second, 2);
  KeepNthPass(refs, third, 3);
  EXPECT_THAT(BibsAndTimes(first), ElementsAre("1@10:00:00.00", "2@10:01:00.00", "3@10:02:00.00"));
  // The second passages come in time order, so bib 2 at 10:15 comes before bib 1 at 10:20. No
  // runner has a third passage, so n = 3 gives an empty result.
  EXPECT_THAT(BibsAndTimes(second), ElementsAre("2@10:15:00.00", "1@10:20:00.00"));
  EXPECT_TRUE(third.empty());
}

TEST(BuildDetectorRows, OneRowPerDetectorAscendingWithItsEarliestDetection) {
  CWorkList list;
  list.push_back(Work("Start", "4", "09:00:05.00"));
  list.push_back(Work("Finish", "9", "10:30:00.00"));
  list.push_back(Work("Start", "8", "09:00:01.00"));
  list.push_back(Work("Finish", "4", "10:20:00.00"));
  list.push_back(Work("Finish", "5", "10:25:00.00"));
  // Rows sort by detector id, so Finish comes before Start. Counts include every detection, and
  // the best is the earliest: bib 4 at 10:20 for Finish, bib 8 at 09:00:01 for Start. Handicap and
  // line count stay unset because nothing computed them.
  const auto rows = BuildDetectorRows(RefsOf(list));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].detectorId, "Finish");
  EXPECT_EQ(rows[0].detectionCount, 3);
  EXPECT_EQ(rows[0].bestBib, "4");
  EXPECT_EQ(rows[0].bestTime.Format(), "10:20:00.00");
  EXPECT_EQ(rows[1].detectorId, "Start");
  EXPECT_EQ(rows[1].detectionCount, 2);
  EXPECT_EQ(rows[1].bestBib, "8");
  EXPECT_FALSE(rows[1].handicap.IsSet());
  EXPECT_EQ(rows[1].lineCount, 0);
}

class SnapshotTest : public ExportFixture {};

TEST_F(SnapshotTest, TakesValidEntriesOfTheFilteredDetectorInRecordingOrder) {
  Record("A", "1", "10:00:00.00");
  Record("B", "2", "10:00:01.00");
  auto removed = Record("A", "3", "10:00:02.00");
  Record("A", "4", "10:00:03.00");
  // Invalidating after recording still keeps bib 3 out of every snapshot below.
  removed->valid = 0;

  // The empty filter and "*" both take every detector, in recording order.
  for (const char* everything : {"", "*"}) {
    CWorkList all;
    TakeResultSnapshot(all, everything);
    std::vector<std::string> bibs;
    for (const auto& w : all) bibs.push_back(w->bib);
    EXPECT_THAT(bibs, ElementsAre("1", "2", "4")) << everything;
  }
  CWorkList onlyA;
  TakeResultSnapshot(onlyA, "A");
  ASSERT_EQ(onlyA.size(), 2u);
  EXPECT_EQ(onlyA[1]->bib, "4");
  // The snapshot fills in the bib number and time from the recorded text.
  EXPECT_EQ(onlyA[1]->bibNumber, 4);
  EXPECT_EQ(onlyA[1]->time.Format(), "10:00:03.00");
}

}  // namespace
