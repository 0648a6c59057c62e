// The manual insertion dialog's model and the recording of its passing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"
#include "core/RaceDays.h"
#include "detections/DetectionsPane.h"
#include "detections/InsertTimeDialog.h"
#include "detections/Journal.h"
#include "detections/ManualDetection.h"
#include "detections/RecordedList.h"
#include "detections/RecordingEvents.h"
#include "support/LogLines.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// 10 June 2026, 12:00:00.250 UTC.
constexpr std::time_t kNoon = 1781092800;
// Seconds in one day. Adding five of them to kNoon puts the dialog on a day that lies outside the
// race days.
constexpr std::time_t kDay = 86400;

// Records only sound plays and counter refreshes, as strings in call order, so a test can require
// an exact sequence such as "counter" then a sound. The pane, box cache and spoken-name hooks do
// nothing.
class CEventLog : public IRecordingEvents {
 public:
  void PlaySound(int resource) override { calls.push_back("sound " + std::to_string(resource)); }
  void RequestCounterRefresh() override { calls.push_back("counter"); }
  void ClearDetectionsPane() override {}
  void ClearBoxCaches() override {}
  void ForgetSpokenName() override {}
  std::vector<std::string> calls;
};

// All state touched here is global: settings, reference dates, the remembered detector, the chip
// table, the recorded list, the journal and the log file. So SetUp forces each into a known state
// before the test, and TearDown puts back the settings and the detector index that tests change.
class ManualInsertionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CSettingsValues& s = AppSettings();
    s.GTSenseSendNumbers = 1;
    s.GTSenseBeepDetections = true;
    s.BLogDetections = 1;
    s.BScrollDetections = 1;
    s.BAbsClock = 0;
    s.GDaysToAdd = 0;
    // GDaysToAdd is 0 at this point, so kNoon's day becomes race day 0. A dialog opened on it
    // therefore proposes no correction.
    SetReferenceDates(kNoon);
    SetRememberedDetectorIndex(0);
    SetCurrentLogLevel(50);
    AttachLogWindow(nullptr);
    ClearChipTable();
    ClearResults();
    OpenJournal(m_data.File("journal.dat"));
    // Deleting the log file means LogFileMessages returns only the lines written by the current
    // test.
    std::remove(LogFile().c_str());
  }
  void TearDown() override {
    CloseJournal();
    ClearResults();
    ClearChipTable();
    AppSettings().GTSenseSendNumbers = 1;
    AppSettings().GDaysToAdd = 0;
    SetRememberedDetectorIndex(0);
  }

  // Writes the given rows as ChipTable.dtb in the temporary data folder and loads that file. If
  // loading fails, the gtest ASSERT returns only from this helper and prints the loader's reason.
  // The calling test carries on.
  void LoadTable(const std::string& rows) {
    const std::string path = m_data.File("ChipTable.dtb");
    WriteWholeFile(path, rows);
    std::string reason;
    ASSERT_TRUE(LoadChipTable(path, reason)) << reason;
  }

  // Builds a model over the scripted prompts and opens it at `now`, with 250 as the second
  // argument. The first test shows that the default opening displays "12:00:00.25".
  CInsertTimeDialogModel Dialog(std::vector<std::string> detectors = {"31"},
                                std::time_t now = kNoon) {
    CInsertTimeDialogModel dialog(m_prompts, std::move(detectors));
    dialog.Open(now, 250);
    return dialog;
  }

  // Returns the whole journal file, so tests compare exact bytes, including the tab separators and
  // the CRLF line ends.
  std::string Journal() const { return ReadWholeFile(m_data.File("journal.dat")); }

  // Fixes the time zone to UTC0 for the fixture's lifetime, so formatted times of day do not
  // depend on the machine's zone.
  CTimeZoneScope m_tz{"UTC0"};
  CDataDirScope m_data;
  CScriptedPrompts m_prompts;
  CEventLog m_events;
  CDetectionsPaneModel m_pane;
};

// The caption shows whole seconds, while the editable time shows hundredths. The bib starts empty,
// the first detector is proposed and there is no day correction.
TEST_F(ManualInsertionTest, OpensOnNowWithAnEmptyBib) {
  CInsertTimeDialogModel dialog = Dialog();
  EXPECT_EQ(dialog.Caption(), "Insert time: 12:00:00");
  EXPECT_EQ(dialog.timeText, "12:00:00.25");
  EXPECT_EQ(dialog.bibText, "");
  EXPECT_EQ(dialog.detectorIndex, 0);
  EXPECT_EQ(dialog.correction, 0);
  EXPECT_FALSE(dialog.CorrectionShown());
}

// Each case types a bib and a time, then presses Ok. A refused case must show exactly one message.
// An invalid bib is cleared, while every other refusal keeps the typed bib. The bib is checked
// before the time, and a missing detector only after both are valid. A trailing blank and a bib
// above 65535 are both accepted unchanged.
TEST_F(ManualInsertionTest, BadInputGetsItsAnswerAndNothingIsRecorded) {
  struct Case {
    const char* name;
    std::string bib;
    std::string time;
    std::vector<std::string> detectors;
    const char* message;  // null: accepted
    std::string bibAfter;
  };
  const std::vector<Case> cases = {
      {"bib 0", "0", "10:15:02", {"31"}, "Empty or invalid runner bib!", ""},
      {"bib -5", "-5", "10:15:02", {"31"}, "Empty or invalid runner bib!", ""},
      {"bib abc", "abc", "10:15:02", {"31"}, "Empty or invalid runner bib!", ""},
      {"only blanks", "   ", "10:15:02", {"31"}, "Empty or invalid runner bib!", ""},
      {"digits then letters", "12b", "10:15:02", {"31"}, "Empty or invalid runner bib!", ""},
      {"beyond 32 bits", "2147483648", "10:15:02", {"31"}, "Empty or invalid runner bib!", ""},
      {"bib then a blank", "12 ", "10:15:02", {"31"}, nullptr, "12 "},
      {"bib above 65535", "70000", "10:15:02", {"31"}, nullptr, "70000"},
      {"time 10h15", "12", "10h15", {"31"}, "Time is empty or invalid!", "12"},
      {"empty time", "12", "  ", {"31"}, "Time is empty or invalid!", "12"},
      {"bad bib comes first", "x", "10h15", {"31"}, "Empty or invalid runner bib!", ""},
      {"no box configured", "12", "10:15:02", {}, "No Detector Id.!", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case, so ElementsAre sees only this case's answer.
    m_prompts.messages.clear();
    CInsertTimeDialogModel dialog = Dialog(c.detectors);
    dialog.bibText = c.bib;
    dialog.timeText = c.time;
    const bool accepted = dialog.Ok();
    EXPECT_EQ(accepted, c.message == nullptr);
    if (c.message != nullptr) {
      EXPECT_THAT(m_prompts.messages, ElementsAre(c.message));
    } else {
      EXPECT_THAT(m_prompts.messages, IsEmpty());
    }
    EXPECT_EQ(dialog.bibText, c.bibAfter);
  }
  // Ok only validates. Nothing reaches the recorded list until RecordManualDetection is called.
  EXPECT_EQ(ValidResultCount(), 0);
}

// Colons or dots may separate the fields, and surrounding blanks are ignored. A one-digit fraction
// counts as hundredths: "10:15:02.5" becomes 10:15:02.05, not .50.
TEST_F(ManualInsertionTest, TimeFormsGiveTheirTimeOfDay) {
  struct Case {
    const char* text;
    const char* timeOfDay;
  };
  const std::vector<Case> cases = {{"10:15:02", "10:15:02.00"},
                                   {"10:15:02.5", "10:15:02.05"},
                                   {"10.15.02.50", "10:15:02.50"},
                                   {" 07:00:00.99 ", "07:00:00.99"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CInsertTimeDialogModel dialog = Dialog();
    dialog.bibText = "12";
    dialog.timeText = c.text;
    ASSERT_TRUE(dialog.Ok());
    // A copy is taken, so dialog.Moment() below still carries its date while this one is cut down
    // to the time of day.
    CChrono timeOfDay = dialog.Moment();
    timeOfDay.ToTimeOfDay();
    EXPECT_EQ(timeOfDay.Format(), c.timeOfDay);
    // On today's date.
    EXPECT_EQ(dialog.Moment().Seconds() - timeOfDay.Seconds(), kNoon - 12 * 3600);
  }
}

// A manual insertion is written to the journal in the same tab-separated form as a box detection.
// It refreshes the counter before playing its sound. It adds one pane line, ending in "Man." and
// the bib, that holds the very record returned, and it writes one log line.
TEST_F(ManualInsertionTest, RecordedLikeABoxDetectionWithItsManualText) {
  CInsertTimeDialogModel dialog = Dialog({"31"});
  dialog.bibText = "12";
  dialog.timeText = "10:15:02.40";
  ASSERT_TRUE(dialog.Ok());
  const CZidResultPtr record = RecordManualDetection(dialog, &m_events, &m_pane);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(Journal(), "1\t31\t12\t1\t10:15:02.40\t1\r\n");
  EXPECT_THAT(m_events.calls, ElementsAre("counter", "sound 133"));
  const auto items = m_pane.Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_THAT(items[0].text, EndsWith("Man.\t# 12"));
  EXPECT_EQ(items[0].record, record);
  EXPECT_THAT(LogFileMessages(),
              ElementsAre("+++ Added manual detecttion for box 31 at 10:15:02.40 for runner 12"));
}

// With GTSenseSendNumbers at 0, Ok translates the bib through the chip table. A bib without a row
// is refused with one message. An accepted bib's chip then replaces the bib in the journal, and
// the pane line shows the chip and then the bib.
TEST_F(ManualInsertionTest, ChipIdsComeFromTheChipTable) {
  LoadTable("12 04A1B2\r\n70000 0FFFFF\r\n500 500\r\n");
  // Set after LoadTable, so the table is already present when the first dialog opens.
  AppSettings().GTSenseSendNumbers = 0;
  struct Case {
    const char* bib;
    const char* chip;  // null: not in the table
  };
  // A chip that reads as its own bib is found all the same.
  const std::vector<Case> cases = {
      {"12", "04A1B2"}, {"70000", "0FFFFF"}, {"500", "500"}, {"13", nullptr}, {"4464", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bib);
    m_prompts.messages.clear();
    CInsertTimeDialogModel dialog = Dialog();
    dialog.bibText = c.bib;
    dialog.timeText = "10:00:00";
    ASSERT_EQ(dialog.Ok(), c.chip != nullptr);
    if (c.chip == nullptr) {
      EXPECT_THAT(m_prompts.messages,
                  ElementsAre("Runner bib not found in chip translation table!"));
      continue;
    }
    EXPECT_EQ(dialog.Chip(), c.chip);
  }
  CInsertTimeDialogModel dialog = Dialog();
  dialog.bibText = "12";
  dialog.timeText = "10:00:00";
  ASSERT_TRUE(dialog.Ok());
  RecordManualDetection(dialog, &m_events, &m_pane);
  EXPECT_EQ(Journal(), "1\t31\t04A1B2\t1\t10:00:00.00\t1\r\n");
  EXPECT_THAT(m_pane.Items().at(0).text, EndsWith("Man.\t04A1B2\t# 12"));
}

// Insertion is refused only in chip mode with no table loaded, and the refusal shows exactly one
// message. The trace value is sendNumbers*10+table: for example, 0*10+1 = 1 for chip mode with a
// table.
TEST_F(ManualInsertionTest, InsertionNeedsAChipTableOnlyWhenChipIdsAreRecorded) {
  struct Case {
    int sendNumbers;
    bool table;
    bool allowed;
  };
  for (const Case& c : {Case{1, false, true}, Case{0, true, true}, Case{0, false, false}}) {
    SCOPED_TRACE(c.sendNumbers * 10 + c.table);
    ClearChipTable();
    if (c.table) LoadTable("12 04A1B2\r\n");
    AppSettings().GTSenseSendNumbers = c.sendNumbers;
    m_prompts.messages.clear();
    EXPECT_EQ(ManualInsertionAllowed(m_prompts), c.allowed);
    EXPECT_EQ(m_prompts.messages.size(), c.allowed ? 0u : 1u);
  }
  // After the loop, the list holds the message of the last case, the only refused one.
  EXPECT_EQ(m_prompts.messages.at(0),
            "No chip translation table has been loaded.\nYou cannot insert times manually...");
  // Numbers mode without a table: the bib itself is recorded.
  ClearChipTable();
  AppSettings().GTSenseSendNumbers = 1;
  CInsertTimeDialogModel dialog = Dialog();
  dialog.bibText = "77";
  dialog.timeText = "10:00:00";
  ASSERT_TRUE(dialog.Ok());
  EXPECT_EQ(dialog.Chip(), "77");
}

// GDaysToAdd is set to 1 only while the reference dates are computed, and restoring it to 0 leaves
// those dates in place. The label is 24h times the correction, so 3 gives +72h. With a correction
// of 1, the typed 00:10:00.00 is recorded as 24:10:00.00, the typed time plus 24 hours.
TEST_F(ManualInsertionTest, SecondRaceDayAddsADayToTheTypedTime) {
  // The race started yesterday: today is race day 1.
  AppSettings().GDaysToAdd = 1;
  SetReferenceDates(kNoon);
  AppSettings().GDaysToAdd = 0;
  CInsertTimeDialogModel dialog = Dialog();
  EXPECT_EQ(dialog.correction, 1);
  EXPECT_TRUE(dialog.CorrectionShown());
  EXPECT_EQ(dialog.CorrectionLabel(), "+24h");
  dialog.correction = 3;
  EXPECT_EQ(dialog.CorrectionLabel(), "+72h");
  dialog.correction = 1;
  dialog.bibText = "12";
  dialog.timeText = "00:10:00.00";
  ASSERT_TRUE(dialog.Ok());
  RecordManualDetection(dialog, &m_events, &m_pane);
  EXPECT_EQ(Journal(), "1\t31\t12\t1\t24:10:00.00\t1\r\n");
  EXPECT_THAT(LogFileMessages(),
              ElementsAre("+++ Added manual detecttion for box 31 at 24:10:00.00 for runner 12"));
  // A day outside the race proposes no correction.
  EXPECT_EQ(Dialog({"31"}, kNoon + 5 * kDay).correction, 0);
}

// Only an accepted Ok remembers its detector index, and DetectorId keeps the entry up to its first
// blank. The first dialog relies on the time text that Open filled in.
TEST_F(ManualInsertionTest, TheDetectorOfTheLastInsertionIsProposed) {
  CInsertTimeDialogModel first = Dialog({"31", "42 finish line", "7"});
  first.bibText = "12";
  first.detectorIndex = 1;
  ASSERT_TRUE(first.Ok());
  EXPECT_EQ(first.DetectorId(), "42");  // the entry up to its first blank
  EXPECT_EQ(Dialog({"31", "42", "7"}).detectorIndex, 1);
  // A shorter list than the remembered index proposes its first entry.
  EXPECT_EQ(Dialog({"31"}).detectorIndex, 0);
  // A refused insertion does not move the remembered detector.
  CInsertTimeDialogModel refused = Dialog({"31", "42", "7"});
  // No bib is typed, so this Ok is refused for an empty bib.
  refused.detectorIndex = 2;
  EXPECT_FALSE(refused.Ok());
  EXPECT_EQ(RememberedDetectorIndex(), 1);
}

// With beeps and pane logging both off, only the counter refresh remains. The result is still
// recorded and counted, and the opening time text is accepted as typed.
TEST_F(ManualInsertionTest, QuietSettingsSkipTheSoundAndThePane) {
  AppSettings().GTSenseBeepDetections = false;
  AppSettings().BLogDetections = 0;
  CInsertTimeDialogModel dialog = Dialog();
  dialog.bibText = "12";
  ASSERT_TRUE(dialog.Ok());
  RecordManualDetection(dialog, &m_events, &m_pane);
  EXPECT_THAT(m_events.calls, ElementsAre("counter"));
  EXPECT_EQ(m_pane.LineCount(), 0u);
  EXPECT_EQ(ValidResultCount(), 1);
}

}  // namespace
