/*
 * Exercises the shared list of recorded detections. AddResult appends records with sanitised
 * fields and a formatted time, and ValidResultCount skips records marked removed. ClearResults
 * empties the list but leaves records still held elsewhere alive. RecordDetection takes its time
 * form from the absolute-clock setting and writes to the journal, and only this live path reaches
 * a registered forwarder, which it calls once the list mutex is free. Because the forwarder, clock
 * setting, journal and list are all global, the fixture resets them before and after each test.
 */
#include "detections/RecordedList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "detections/DetectionForwarder.h"
#include "detections/Journal.h"
#include "detections/JournalLine.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;

// The same instant twice: once as a full moment and once as seconds since midnight, 9*3600+5*60+3
// = 32703, each with 70 as the fraction argument.
const CChrono kMoment(1781082303, 70);  // 10 June 2026 09:05:03.07 UTC
const CChrono kTimeOfDay(9 * 3600 + 5 * 60 + 3, 70);

// Keeps what it is handed, and whether the list lock was free at that moment (asked from
// another thread: the forwarding thread itself may not probe a lock it could hold).
class CForwardLog : public IDetectionForwarder {
 public:
  // Keeps the address of the forwarded result, so a test can compare it with the record that
  // RecordDetection returns. The text is captured at the moment of the call.
  void Forward(const CZidResult& result) override {
    bool lockFree = false;
    std::thread([&] {
      lockFree = RecordedListMutex().try_lock();
      if (lockFree) RecordedListMutex().unlock();
    }).join();
    forwarded.push_back({&result, ForwardingText(result), lockFree});
  }
  struct CCall {
    const CZidResult* result;
    std::string text;
    bool listLockFree;
  };
  std::vector<CCall> forwarded;
};

class RecordedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachLogWindow(nullptr);
    AppSettings().BAbsClock = 0;
    SetDetectionForwarder(nullptr);
    CloseJournal();
    ClearResults();
  }
  void TearDown() override {
    SetDetectionForwarder(nullptr);
    AppSettings().BAbsClock = 0;
    CloseJournal();
    ClearResults();
  }
  CDataDirScope m_data;
};

TEST_F(RecordedListTest, AddResultAppendsAValidRecordInOrder) {
  // The fifth argument becomes absoluteClock. With 1, the time text takes the absolute form
  // instead of the time of day.
  const CZidResultPtr first = AddResult("Finish", "123", kMoment, kTimeOfDay, 0, false);
  const CZidResultPtr second = AddResult("Km10", "4567", kMoment, kTimeOfDay, 1, false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->detectorId, "Finish");
  EXPECT_EQ(first->bib, "123");
  EXPECT_EQ(first->timeText, "09:05:03.07");
  EXPECT_EQ(first->absoluteClock, 0);
  EXPECT_TRUE(first->IsValid());
  EXPECT_EQ(second->detectorId, "Km10");
  EXPECT_EQ(second->bib, "4567");
  EXPECT_EQ(second->timeText, "1781082303.7");
  EXPECT_EQ(second->absoluteClock, 1);
  EXPECT_THAT(RecordedResults(), ElementsAre(first, second));
}

// Every control character, namely tab, CR, LF, \x01 and \x7F, becomes one space, so "\r\n" turns
// into two spaces. This keeps the journal and forwarding lines at their fixed tab-separated
// fields. The bib literal is split so that "\x01" is not read together with the following "3" as
// one escape.
TEST_F(RecordedListTest, FieldsCannotSplitAJournalOrForwardingLine) {
  OpenJournal(m_data.File("journal.dat"));
  const CZidResultPtr result = AddResult("Fin\tish\r\nPing()",
                                         "12\x01"
                                         "3\x7F",
                                         kMoment, kTimeOfDay, 0, true);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->detectorId, "Fin ish  Ping()");
  EXPECT_EQ(result->bib, "12 3 ");
  EXPECT_EQ(ForwardingText(*result), "1\tFin ish  Ping()\t12 3 \t1\t09:05:03.07");
  EXPECT_EQ(ReadWholeFile(m_data.File("journal.dat")),
            "1\tFin ish  Ping()\t12 3 \t1\t09:05:03.07\t1\r\n");
}

TEST_F(RecordedListTest, ValidCountSkipsRemovedEntries) {
  EXPECT_EQ(ValidResultCount(), 0);
  const CZidResultPtr a = AddResult("Finish", "1", kMoment, kTimeOfDay, 0, false);
  AddResult("Finish", "2", kMoment, kTimeOfDay, 0, false);
  AddResult("Finish", "3", kMoment, kTimeOfDay, 0, false);
  // Setting valid to 0 is what marks an entry as removed.
  a->valid = 0;
  EXPECT_EQ(ValidResultCount(), 2);
  EXPECT_EQ(RecordedResults().size(), 3u);  // removed entries stay in the list
  a->valid = 1;
  EXPECT_EQ(ValidResultCount(), 3);
}

// The copy holds shared pointers, so the record outlives its removal from the list.
TEST_F(RecordedListTest, ClearLeavesCopiesAndSharedRecordsIntact) {
  const CZidResultPtr kept = AddResult("Finish", "1", kMoment, kTimeOfDay, 0, false);
  const std::vector<CZidResultPtr> copy = RecordedResults();
  ClearResults();
  EXPECT_TRUE(RecordedResults().empty());
  EXPECT_EQ(ValidResultCount(), 0);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy[0], kept);
  EXPECT_EQ(kept->bib, "1");  // a pane still showing it keeps a live record
}

// The BAbsClock setting chooses both the time text and the last journal field: 1 for the time of
// day, 2 for absolute time. Each case uses its own journal file so that the lines do not mix.
TEST_F(RecordedListTest, RecordDetectionUsesTheAbsClockSettingAndTheJournal) {
  const struct {
    int absClock;
    const char* line;
  } cases[] = {
      {0, "1\tFinish\t123\t1\t09:05:03.07\t1\r\n"},
      {1, "1\tFinish\t123\t1\t1781082303.7\t2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.absClock);
    ClearResults();
    const std::string path = m_data.File("journal-" + std::to_string(c.absClock) + ".dat");
    OpenJournal(path);
    AppSettings().BAbsClock = c.absClock;
    // Bib first, detector second: the order of the intake's call.
    const CZidResultPtr result = RecordDetection("123", "Finish", kMoment, kTimeOfDay);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bib, "123");
    EXPECT_EQ(result->detectorId, "Finish");
    EXPECT_EQ(result->absoluteClock, c.absClock);
    EXPECT_THAT(RecordedResults(), ElementsAre(result));
    CloseJournal();
    EXPECT_EQ(ReadWholeFile(path), c.line);
  }
}

// The forwarded address is the returned record, and the forwarded text is the journal line without
// its last field and CRLF.
TEST_F(RecordedListTest, RecordDetectionForwardsAfterTheLockIsReleased) {
  CForwardLog forwarder;
  SetDetectionForwarder(&forwarder);
  const CZidResultPtr result = RecordDetection("123", "Finish", kMoment, kTimeOfDay);
  ASSERT_EQ(forwarder.forwarded.size(), 1u);
  EXPECT_EQ(forwarder.forwarded[0].result, result.get());
  EXPECT_EQ(forwarder.forwarded[0].text, "1\tFinish\t123\t1\t09:05:03.07");
  EXPECT_TRUE(forwarder.forwarded[0].listLockFree);
}

// AddResult never forwards, even with a forwarder registered. RecordDetection with no forwarder
// still records.
TEST_F(RecordedListTest, OnlyLiveDetectionsReachARegisteredForwarder) {
  CForwardLog forwarder;
  SetDetectionForwarder(&forwarder);
  AddResult("Finish", "1", kMoment, kTimeOfDay, 0, false);  // the import path
  EXPECT_TRUE(forwarder.forwarded.empty());

  SetDetectionForwarder(nullptr);
  const CZidResultPtr unforwarded = RecordDetection("2", "Finish", kMoment, kTimeOfDay);
  EXPECT_TRUE(forwarder.forwarded.empty());
  EXPECT_EQ(RecordedResults().size(), 2u);  // recorded all the same
  EXPECT_TRUE(unforwarded);
}

}  // namespace
