/*
 * Tests the journal when its file can be written or opened normally. The checks cover the text of
 * each line for both clock flags, the row numbers taken from the list, what reopening the same
 * path, switching to another path or reopening after close does, and how a failed open or write is
 * logged in both languages. The fixture closes the journal and empties the list around each test,
 * so rows start at 1. The last test checks that MakeJournalPath names the file in the log folder
 * from the local time.
 */
#include "detections/Journal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Log.h"
#include "detections/JournalLine.h"
#include "detections/RecordedList.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const CChrono kMoment(1781082303, 70);  // 10 June 2026 09:05:03.07 UTC
const CChrono kTimeOfDay(9 * 3600 + 5 * 60 + 3, 70);

// Passing false for journal models an imported entry, which goes into the list but not into the
// file.
CZidResultPtr Add(const std::string& bib, bool journal = true) {
  return AddResult("Box", bib, kMoment, kTimeOfDay, 0, journal);
}

std::string Line(int row, const std::string& bib) {
  return std::to_string(row) + "\tBox\t" + bib + "\t1\t09:05:03.07\t1\r\n";
}

// Counts exact matches, unlike a prefix count.
int Count(const std::vector<std::string>& messages, const std::string& text) {
  return static_cast<int>(std::count(messages.begin(), messages.end(), text));
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(50);
    SetFrenchLanguage(false);
    CloseJournal();
    ClearResults();
  }
  void TearDown() override {
    CloseJournal();
    ClearResults();
    SetFrenchLanguage(false);
  }
  CDataDirScope m_data;
};

// Each case closes the journal before reading the file. The file, JournalLine and ForwardingText
// must agree. The forwarding text is the journal line without its last field and the CRLF, and
// that last field is 1 for time-of-day lines and 2 for absolute ones.
TEST_F(JournalTest, LinesCarryTheTimeInTheFormOfTheClockFlag) {
  const struct {
    const char* name;
    CChrono moment;
    CChrono timeOfDay;
    int absoluteClock;
    const char* line;
    const char* forwarding;
  } cases[] = {
      {"time of day", kMoment, kTimeOfDay, 0, "1\tFinish\t123\t1\t09:05:03.07\t1\r\n",
       "1\tFinish\t123\t1\t09:05:03.07"},
      {"second race day", CChrono(1781168703, 70), CChrono(33 * 3600 + 5 * 60 + 3, 70), 0,
       "1\tFinish\t123\t1\t33:05:03.07\t1\r\n", "1\tFinish\t123\t1\t33:05:03.07"},
      {"absolute", kMoment, kTimeOfDay, 1, "1\tFinish\t123\t1\t1781082303.7\t2\r\n",
       "1\tFinish\t123\t1\t1781082303.7"},
      {"absolute, 5 ms", CChrono(1781082303, 5), kTimeOfDay, 1,
       "1\tFinish\t123\t1\t1781082303.0\t2\r\n", "1\tFinish\t123\t1\t1781082303.0"},
      {"absolute, 990 ms", CChrono(1781082303, 990), kTimeOfDay, 1,
       "1\tFinish\t123\t1\t1781082303.99\t2\r\n", "1\tFinish\t123\t1\t1781082303.99"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseJournal();
    ClearResults();
    const std::string path = m_data.File(std::string(c.name) + ".dat");
    OpenJournal(path);
    const CZidResultPtr result =
        AddResult("Finish", "123", c.moment, c.timeOfDay, c.absoluteClock, true);
    CloseJournal();
    EXPECT_EQ(ReadWholeFile(path), c.line);
    EXPECT_EQ(JournalLine(1, *result), c.line);
    EXPECT_EQ(ForwardingText(*result), c.forwarding);
  }
}

// The row is the list size after the append. Imported B and invalidated A both still count, so C
// gets row 3.
TEST_F(JournalTest, RowIsTheListCountJustAfterTheAppend) {
  const std::string path = m_data.File("journal.dat");
  OpenJournal(path);
  Add("A");
  Add("B", false);                  // imported: in the list, not in the journal
  RecordedResults()[0]->valid = 0;  // removed entries still count
  Add("C");
  EXPECT_EQ(ReadWholeFile(path), Line(1, "A") + Line(3, "C"));
  EXPECT_EQ(RecordedResults().size(), 3u);
  EXPECT_EQ(RecordedResults()[1]->bib, "B");
}

TEST_F(JournalTest, OpeningTheOpenPathKeepsItsHandle) {
  const std::string first = m_data.File("first.dat");
  const std::string moved = m_data.File("moved.dat");
  OpenJournal(first);
  Add("1");
  OpenJournal(first);
  // Moved aside, the file still receives the lines: the handle was not reopened.
  ASSERT_EQ(std::rename(first.c_str(), moved.c_str()), 0);
  Add("2");
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_EQ(ReadWholeFile(moved), Line(1, "1") + Line(2, "2"));
  EXPECT_THAT(LogFileMessages(), ElementsAre("Opening detection file : " + first));
  EXPECT_EQ(JournalPath(), first);
}

// A new path starts a new file, but rows go on from the list: the second file begins with row 2.
TEST_F(JournalTest, AnotherPathSwitchesTheJournal) {
  const std::string first = m_data.File("first.dat");
  const std::string second = m_data.File("second.dat");
  OpenJournal(first);
  Add("1");
  OpenJournal(second);
  Add("2");
  EXPECT_EQ(ReadWholeFile(first), Line(1, "1"));
  EXPECT_EQ(ReadWholeFile(second), Line(2, "2"));
  EXPECT_EQ(JournalPath(), second);
  EXPECT_THAT(LogFileMessages(), ElementsAre("Opening detection file : " + first,
                                             "Opening detection file : " + second));
}

// Detection 2 arrives while the journal is closed, so it takes row 2 in the list but is never
// written. The reopened file gets row 3 appended after row 1.
TEST_F(JournalTest, ReopeningAClosedJournalAppends) {
  const std::string path = m_data.File("journal.dat");
  OpenJournal(path);
  Add("1");
  CloseJournal();
  EXPECT_FALSE(IsJournalOpen());
  Add("2");  // boxes disconnected: recorded, not journalled
  OpenJournal(path);
  EXPECT_TRUE(IsJournalOpen());
  Add("3");
  EXPECT_EQ(ReadWholeFile(path), Line(1, "1") + Line(3, "3"));
  EXPECT_EQ(RecordedResults().size(), 3u);
  EXPECT_THAT(LogFileMessages(),
              ElementsAre("Opening detection file : " + path, "Opening detection file : " + path));
}

// Runs in English, then in French, removing the log file between runs. A missing folder leaves the
// journal closed but keeps its path, logs three messages, and holds the detection as a waiting
// line.
TEST_F(JournalTest, AnUnopenablePathIsLoggedAndRecordingGoesOn) {
  const struct {
    bool french;
    const char* opening;
    const char* error;
    const char* alert;
  } cases[] = {
      {false,
       "Opening detection file : ", "Error opening detection file : ", "######## Detection file "},
      {true, "Ouverture fichier de détections : ", "Erreur ouverture fichier de détections : ",
       "######## Le fichier de détections "},
  };
  const std::string path = m_data.File("missing/journal.dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.french);
    CloseJournal();
    std::remove(LogFile().c_str());
    ClearResults();
    SetFrenchLanguage(c.french);
    OpenJournal(path);
    EXPECT_FALSE(IsJournalOpen());
    EXPECT_EQ(JournalPath(), path);
    EXPECT_THAT(LogFileMessages(),
                ElementsAre(std::string(c.opening) + path, std::string(c.error) + path,
                            StartsWith(std::string(c.alert) + path)));
    Add("1");
    EXPECT_EQ(RecordedResults().size(), 1u);
    EXPECT_EQ(JournalWaitingLines(), 1u);  // kept for when the folder can be written
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

TEST_F(JournalTest, AFailingWriteIsLoggedOncePerEpisodeAndRecordingGoesOn) {
  // /dev/full opens but every write fails, so the test is skipped where it does not exist.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OpenJournal("/dev/full");
  ASSERT_TRUE(IsJournalOpen());
  Add("1");
  Add("2");
  EXPECT_EQ(RecordedResults().size(), 2u);
  EXPECT_EQ(JournalWaitingLines(), 2u);
  CloseJournal();
  // Two failing writes give one error and one alert. Closing reports both lines as not written.
  EXPECT_THAT(LogFileMessages(),
              ElementsAre("Opening detection file : /dev/full",
                          "### Error writing detection file : /dev/full",
                          "######## Detection file /dev/full cannot be written (No space left on "
                          "device): detections are kept in memory and written as soon as it "
                          "works again",
                          "### Detection file /dev/full closed: 2 waiting lines not written"));
  // A journal opened anew reports its own failures.
  SetFrenchLanguage(true);
  // Opening again starts a new episode, so the failure is logged once more, this time in French.
  OpenJournal("/dev/full");
  Add("3");
  EXPECT_EQ(Count(LogFileMessages(), "### Erreur écriture fichier de détections : /dev/full"), 1);
}

// The same instant is named 090503 under UTC and 110503 under the second zone, so the name follows
// local time. CTimeZoneScope sets the zone only for the scope of each case.
TEST_F(JournalTest, JournalPathIsNamedAfterTheLocalTime) {
  const struct {
    const char* tz;
    std::time_t now;
    const char* name;
  } cases[] = {
      {"UTC0", 1781082303, "/Lumetra-20260610-090503.dat"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1781082303, "/Lumetra-20260610-110503.dat"},
      {"UTC0", 1767225600, "/Lumetra-20260101-000000.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTimeZoneScope zone(c.tz);
    EXPECT_EQ(MakeJournalPath(c.now), LogFolder() + c.name);
  }
}

}  // namespace
