/*
 * Checks the step that takes detections found in a box file and either saves them as journal lines
 * to a file or merges them into the recorded results. It reports through a progress window and
 * prompts. The fake progress window records each call as text and can report its stop button from
 * a given check on. The fixture clears the results before and after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ImportFixture.h"
#include "base/Log.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"
#include "import/ImportBoxDetections.h"
#include "support/LogLines.h"
#include "support/ScriptedPrompts.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class CProgressLog : public IImportProgressWindow {
 public:
  void Open(const std::string& title) override { calls.push_back("open " + title); }
  void SetText(const std::string& text) override { calls.push_back(text); }
  // Reports stop from the stopAfter-th check onward. With 0 it never reports stop. With 2, the
  // first check is false and the second true.
  bool StopPressed() override { return stopAfter > 0 && ++asked >= stopAfter; }
  void Close() override { calls.push_back("close"); }
  std::vector<std::string> calls;
  int stopAfter = 0;
  int asked = 0;
};

class ImportBoxDetectionsTest : public ImportFixture {
 protected:
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(50);
    ClearResults();
  }
  void TearDown() override {
    ClearResults();
    DetachLogWindow();
  }

  // Builds count detections for box 31. Detection i has bib 100+i and a time of 10:00:00.500 plus
  // i seconds, and its moment is the same time on 12 June 2026.
  CImportRequest Request(int action, int count) {
    CImportRequest request;
    request.action = action;
    request.boxId = "31";
    for (int i = 0; i < count; ++i) {
      CDetection d;
      d.bib = std::to_string(100 + i);
      d.timeOfDay = CChrono(10 * 3600 + i, 500);
      d.moment = Local("20260612", "10:00:00.500") + CChrono(i, 0);
      request.detections.push_back(d);
    }
    request.infoLines = {"first info"};
    return request;
  }

  CDataDirScope m_data;
  CScriptedPrompts m_prompts;
  CProgressLog m_progress;
};

TEST_F(ImportBoxDetectionsTest, SaveAppendsJournalLinesWithTheAddedHours) {
  const std::string out = m_data.File("saved.zid");
  WriteWholeFile(out, "earlier\r\n");
  CImportRequest request = Request(kImportSave, 2);
  request.outputPath = out;
  // A correction of 1 adds 24 hours, so 10:00:00.50 is written as 34:00:00.50. Lines are appended
  // after the existing content and numbered from 1.
  request.timeCorrection = 1;
  ASSERT_TRUE(ImportBoxDetections(request, m_progress, m_prompts));
  EXPECT_EQ(ReadWholeFile(out),
            "earlier\r\n1\t31\t100\t1\t34:00:00.50\t1\r\n2\t31\t101\t1\t34:00:01.50\t1\r\n");
  // Saving consumes the request's detections and records none of them.
  EXPECT_TRUE(request.detections.empty());
  EXPECT_EQ(ValidResultCount(), 0);
  EXPECT_THAT(LogFileMessages(),
              ElementsAre("+++ first info", "+++ 2 detections to save for box 31",
                          "+++ 24 hours added to detections", "+++ File saved"));
  EXPECT_THAT(m_progress.calls, ElementsAre("open Saving TimingSense detections", "close"));
}

TEST_F(ImportBoxDetectionsTest, MergeRecordsWithoutJournalAndShowsProgressEveryHundred) {
  const std::string journal = m_data.File("journal.dat");
  OpenJournal(journal);
  CImportRequest request = Request(kImportMerge, 250);
  // Merging records all 250 but writes nothing to the open journal. Progress text appears at each
  // full hundred, so 250 gives the 100 and 200 lines only.
  ASSERT_TRUE(ImportBoxDetections(request, m_progress, m_prompts));
  CloseJournal();
  EXPECT_EQ(ValidResultCount(), 250);
  const auto results = RecordedResults();
  EXPECT_EQ(results.front()->detectorId, "31");
  EXPECT_EQ(results.front()->bib, "100");
  EXPECT_EQ(results.front()->timeText, "10:00:00.50");
  EXPECT_EQ(ReadWholeFile(journal), "");
  EXPECT_THAT(m_progress.calls,
              ElementsAre("open Importing TimingSense detections", "100 detections added",
                          "200 detections added", "close"));
  EXPECT_THAT(LogFileMessages(), Contains("+++ Import done"));
}

TEST_F(ImportBoxDetectionsTest, StopButtonEndsTheLoop) {
  CImportRequest request = Request(kImportMerge, 350);
  m_progress.stopAfter = 2;
  ASSERT_TRUE(ImportBoxDetections(request, m_progress, m_prompts));
  // Stop is reported on the second check and 200 detections are recorded, which fits a check at
  // each hundred.
  EXPECT_EQ(ValidResultCount(), 200);
}

TEST_F(ImportBoxDetectionsTest, AnOutputThatCannotBeCreatedIsReported) {
  // A plain file used as a directory makes the output path impossible to create.
  WriteWholeFile(m_data.File("blocker"), "");
  CImportRequest request = Request(kImportSave, 1);
  request.outputPath = m_data.File("blocker/out.zid");
  EXPECT_FALSE(ImportBoxDetections(request, m_progress, m_prompts));
  const std::string text = "Error creating file " + request.outputPath;
  // The error is shown to the operator once, the same text is logged, and the progress window is
  // still closed.
  EXPECT_THAT(m_prompts.messages, ElementsAre(text));
  EXPECT_THAT(LogFileMessages(), Contains(text));
  EXPECT_EQ(m_progress.calls.back(), "close");
}

}  // namespace
