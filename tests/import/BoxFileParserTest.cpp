/*
 * Checks the parsing of a whole box file into a search. Every line is read and counted. Detection
 * lines whose moment falls within the span are kept, edges included, then sorted by moment and
 * purged of close repeat reads of one bib. The search carries the span in, and the detections,
 * markers, unknown chips and line count out. The report gathers text lines and a warning count.
 * The fixture's File and Span write the content to a file and build the search.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ImportFixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Formats each detection as bib@time, then '.' and the moment's milliseconds. Time is shown in
// hundredths, so "8@10:00:01.11.110" is 10:00:01.11 with 110 ms.
std::vector<std::string> BibsAndTimes(const CDetectionList& detections) {
  std::vector<std::string> out;
  for (const CDetection& d : detections) {
    out.push_back(d.bib + "@" + d.timeOfDay.Format() + "." + std::to_string(d.moment.Millis()));
  }
  return out;
}

class BoxFileParserTest : public ImportFixture {};

TEST_F(BoxFileParserTest, KeepsTheSpanWithItsEdgesAndOrdersByMoment) {
  const std::string path = File(
      "C3;12/06/2026 23:59:59.500;;;;\r\n"  // after an end of 23:59:59.000
      "C2;12/06/2026 10:00:00.000;;;;\r\n"  // exactly the start: kept
      "C1;12/06/2026 09:59:59.999;;;;\r\n"
      "C4;12/06/2026 23:59:59.000;;;;\r\n"
      "C5;13/06/2026 10:00:00.000;;;;\r\n");  // another day
  CBoxFileSearch search = Span("10:00:00.0", "23:59:59.0");
  CRecordingReport report;
  ASSERT_TRUE(ParseBoxFile(path, search, report));
  // C1 is 1 ms early, C3 is 500 ms late and C5 is on another day. C2 and C4 sit exactly on the
  // edges and stay.
  EXPECT_THAT(BibsAndTimes(search.detections), ElementsAre("C2@10:00:00.00.0", "C4@23:59:59.00.0"));
  // All five lines are counted, kept or not.
  EXPECT_EQ(search.lines, 5);
}

TEST_F(BoxFileParserTest, PurgeDropsReadsOfOneBibCloserThanTheInterval) {
  const std::string path = File(
      "7;12/06/2026 10:00:00.000;;;;\n"
      "7;12/06/2026 10:00:00.030;;;;\n"  // 30 ms after the first
      "8;12/06/2026 10:00:01.000;;;;\n"
      "8;12/06/2026 10:00:01.030;;;;\n"
      "8;12/06/2026 10:00:01.060;;;;\n"  // 30 ms after a removed one: removed too
      "8;12/06/2026 10:00:01.110;;;;\n"  // 50 ms after: stays
      "9;12/06/2026 10:00:01.000;;;;\n");
  CBoxFileSearch search = Span("00:00:00.0", "23:59:59.0");
  CRecordingReport report;
  ASSERT_TRUE(ParseBoxFile(path, search, report));
  // With a 50 ms interval, a read closer than that to the previous read of its bib is dropped,
  // even when that previous read was itself dropped. Bib 8 reads at .000, .030, .060 and .110:
  // .030 and .060 go, and .110 is exactly 50 ms after .060, so it stays. Bibs 8 and 9 at the same
  // moment keep their file order.
  EXPECT_THAT(BibsAndTimes(search.detections), ElementsAre("7@10:00:00.00.0", "8@10:00:01.00.0",
                                                           "9@10:00:01.00.0", "8@10:00:01.11.110"));
  EXPECT_THAT(report.lines, Contains("* 7 detections before purge"));
  EXPECT_THAT(report.lines, Contains("* 4 detections after purge (50 ms)"));
}

TEST_F(BoxFileParserTest, NoPurgeWithAnIntervalOfZero) {
  CDetectionList detections(3);
  for (int i = 0; i < 3; ++i) {
    detections[static_cast<std::size_t>(i)].bib = "7";
    detections[static_cast<std::size_t>(i)].moment = CChrono(1000, static_cast<uint16_t>(2 - i));
  }
  // An interval of 0 drops nothing. The three reads of one bib at the same second are still
  // sorted, so millis 2, 1, 0 become 0, 1, 2.
  PurgeNearDuplicates(detections, 0);
  ASSERT_EQ(detections.size(), 3u);
  EXPECT_EQ(detections[0].moment.Millis(), 0);  // ordered by moment all the same
  EXPECT_EQ(detections[2].moment.Millis(), 2);
}

TEST_F(BoxFileParserTest, EachDayGetsItsOwnSummaryLine) {
  const std::string path = File(
      "1;11/06/2026 08:00:00.000;;;;\n"
      "2;11/06/2026 18:30:00.000;;;;\n"
      "3;12/06/2026 07:15:00.000;;;;\n"
      "4;12/06/2026 07:45:10.900;;;;\n"
      "5;12/06/2026 09:00:00.000;;;;\n");
  CBoxFileSearch search = Span("07:30:00.0", "08:00:00.0");
  CRecordingReport report;
  ASSERT_TRUE(ParseBoxFile(path, search, report));
  // Each day in the file gets a line at its first detection and a summary at its end. The summary
  // covers all of that day's lines, whether inside the span or not. Only 07:45:10.900 on the 12th
  // falls in the span, which gives 1 suitable detection, 1 before the purge and 1 after it.
  EXPECT_THAT(report.lines,
              ElementsAre(HasSubstr("+++ Importing TimingSense detections file"),
                          "* Jeu 11 Juin 2026 - First detection at 08:00:00",
                          "* Jeu 11 Juin 2026 - First detection at 08:00:00, last detection at "
                          "18:30:00. Total 2 detections",
                          "* Ven 12 Juin 2026 - First detection at 07:15:00",
                          "* Ven 12 Juin 2026 - First detection at 07:15:00, last detection at "
                          "09:00:00. Total 3 detections",
                          "* 1 suitable detection found in selected time range",
                          "* 1 detections before purge", "* 1 detections after purge (50 ms)",
                          "+++ Parsing Macsha detections file done"));
}

TEST_F(BoxFileParserTest, ChipsAreTranslatedAndTheUnknownOnesReportedOnce) {
  AddChipEntry("C1", 101);
  const std::string path = File(
      "C1;12/06/2026 10:00:00.000;;;;\n"
      "X1;12/06/2026 10:00:01.000;;;;\n"
      "X2;12/06/2026 10:00:02.000;;;;\n"
      "X1;12/06/2026 10:05:00.000;;;;\n"
      "X3;12/06/2026 10:00:03.000;;;;\n"
      "X4;12/06/2026 10:00:04.000;;;;\n"
      "X5;12/06/2026 10:00:05.000;;;;\n");
  CBoxFileSearch search = Span("00:00:00.0", "23:59:59.0");
  CRecordingReport report;
  ASSERT_TRUE(ParseBoxFile(path, search, report));
  // Only C1 is in the chip table, so its bib becomes 101.
  EXPECT_EQ(search.detections.front().bib, "101");
  // Unknown chips are listed once each in the order first seen, so the second X1 adds nothing. The
  // report raises one warning, and its line shows four chips and then "...".
  EXPECT_THAT(search.chipsNotFound, ElementsAre("X1", "X2", "X3", "X4", "X5"));
  EXPECT_EQ(report.warnings, 1);
  EXPECT_THAT(report.lines,
              Contains("* 5 chips not found in IPICOTABLE.DTB:   X1  X2  X3  X4  ..."));
}

TEST_F(BoxFileParserTest, MarkersStrictlyInsideTheSpanAreKeptAndShown) {
  const std::string path = File(
      "GMark-20260612143000 Start\n"
      "GMark-20260612140000 AtTheStart\n"
      "GMark-20260101145000 OtherDateSameTime\n"
      "GMark-20260612160000 Late\n");
  CBoxFileSearch search = Span("14:00:00.0", "15:00:00.0");
  CRecordingReport report;
  ASSERT_TRUE(ParseBoxFile(path, search, report));
  // Only markers strictly inside the span are kept, so 14:00:00 on the start is dropped and 16:00
  // is dropped too. The marker's date is not compared, which is why 1 January at 14:50 is kept.
  ASSERT_EQ(search.markers.size(), 2u);
  EXPECT_EQ(search.markers[0].text, "Start");
  EXPECT_EQ(search.markers[0].timeOfDay.FormatSeconds(), "14:30:00");
  EXPECT_EQ(search.markers[1].text, "OtherDateSameTime");
  EXPECT_THAT(report.lines, Contains("+ Pellion Marker: Start"));
  EXPECT_THAT(report.lines, Contains("* No suitable detection found in selected time range"));
}

TEST_F(BoxFileParserTest, BadLinesAreSkippedAndShownOnlyWhenAsked) {
  const std::string longLine(600, 'x');
  // Five bad lines: junk, a 600-character line, a binary line, 31 February and a time with no
  // fraction. The binary line is built with an explicit length so that every byte is kept. The
  // last line has no line end and is still read.
  const std::string content = "junk\r\n" + longLine + "\n" + "C1;12/06/2026 10:00:00.000;;;;\n" +
                              std::string("\x00\x01\xff;;", 5) + "\n" +
                              "C2;31/02/2026 10:00:00.000;;;;\n" + "C3;12/06/2026 10:00:01;;;;\n" +
                              "C4;12/06/2026 10:00:02.000;;;;";
  const std::string path = File(content);
  for (const bool show : {false, true}) {
    CBoxFileSearch search = Span("00:00:00.0", "23:59:59.0");
    search.showAnomalies = show;
    CRecordingReport report;
    ASSERT_TRUE(ParseBoxFile(path, search, report));
    EXPECT_THAT(BibsAndTimes(search.detections),
                ElementsAre("C1@10:00:00.00.0", "C4@10:00:02.00.0"));
    EXPECT_EQ(search.lines, 7);  // the long line counts once
    int invalid = 0;
    for (const std::string& line : report.lines)
      invalid += line.starts_with("+ Box fileBox invalid input: ");
    // One invalid-input line per bad line appears only when anomalies are shown.
    EXPECT_EQ(invalid, show ? 5 : 0);
    // A date that does not exist never makes a day of its own.
    EXPECT_THAT(report.lines, Not(Contains(HasSubstr("1970"))));
  }
}

TEST_F(BoxFileParserTest, EmptyAndMissingFiles) {
  CBoxFileSearch search = Span("00:00:00.0", "23:59:59.0");
  CRecordingReport report;
  // An empty file parses with success, no detections and no lines counted.
  ASSERT_TRUE(ParseBoxFile(File(""), search, report));
  EXPECT_TRUE(search.detections.empty());
  EXPECT_EQ(search.lines, 0);
  CRecordingReport missing;
  // A missing file returns false and leaves exactly one report line naming it.
  EXPECT_FALSE(ParseBoxFile(m_dir.File("nothing.csv"), search, missing));
  EXPECT_THAT(missing.lines,
              ElementsAre("File " + m_dir.File("nothing.csv") + " cannot be opened"));
}

TEST_F(BoxFileParserTest, DaylightSavingDayKeepsLocalTimes) {
  // 29 March 2026: Paris goes from 02:00 to 03:00.
  const std::string path = File(
      "1;29/03/2026 01:59:59.000;;;;\n"
      "2;29/03/2026 03:00:00.000;;;;\n");
  // The span is built by hand for 29 March, with midnight set to the start.
  CBoxFileSearch search;
  search.start = Local("20260329", "00:00:00.0");
  search.end = Local("20260329", "23:59:59.0");
  search.midnight = search.start;
  CRecordingReport report;
  ASSERT_TRUE(ParseBoxFile(path, search, report));
  ASSERT_EQ(search.detections.size(), 2u);
  // 01:59:59 and 03:00:00 local are one second apart in moment, so moments follow the real clock
  // across the skipped hour.
  EXPECT_EQ(search.detections[1].moment.Seconds() - search.detections[0].moment.Seconds(), 1);
}

}  // namespace
