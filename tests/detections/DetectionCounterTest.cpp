/*
 * Checks that the detection counter's text and its export and clear enablement follow the number
 * of valid recorded detections. The first test feeds counts straight into DetectionCounterState
 * under English and French. The second records two results into a pane, removes them one at a time
 * through RemoveOrRestoreSelected with prompts that always answer yes, and reads
 * RefreshDetectionCounter after each removal.
 */
#include "detections/DetectionCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Language.h"
#include "base/OperatorPrompts.h"
#include "detections/DetectionsPane.h"
#include "detections/RecordedList.h"
#include "detections/RecordingEvents.h"
#include "detections/RemoveRestore.h"
#include "support/LanguageScope.h"
#include "support/TempDir.h"

namespace {

TEST(DetectionCounter, TextAndCommandsFollowTheValidCount) {
  struct Case {
    int count;
    bool french;
    std::string text;
    bool enabled;
  };
  // The singular form appears only at 1, 12345 is printed without grouping, and the -1 row expects
  // the same text and disabled commands as 0.
  const Case cases[] = {
      {0, false, "No recorded detection", false},
      {1, false, "1 detection recorded", true},
      {2, false, "2 detections recorded", true},
      {12345, false, "12345 detections recorded", true},
      {0, true, "Aucune détection enregistrée", false},
      {1, true, "1 détection enregistrée", true},
      {2, true, "2 détections enregistrées", true},
      {-1, false, "No recorded detection", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.french ? " French" : " English"));
    // Built inside the loop so each case runs under its own language setting.
    CLanguageScope language(c.french);
    const CDetectionCounterState state = DetectionCounterState(c.count);
    EXPECT_EQ(state.text, c.text);
    EXPECT_EQ(state.exportEnabled, c.enabled);
    EXPECT_EQ(state.clearEnabled, c.enabled);
  }
}

// Answers yes to every question and drops every message, so a removal never waits on an operator.
class CYesPrompts : public IOperatorPrompts {
 public:
  bool AskYesNo(const std::string&, EPromptIcon, bool) override { return true; }
  void ShowMessage(const std::string&, EPromptIcon) override {}
};

// Counts only counter-refresh requests; every other event is ignored.
class CCountingEvents : public IRecordingEvents {
 public:
  void PlaySound(int) override {}
  void RequestCounterRefresh() override { ++refreshes; }
  void ClearDetectionsPane() override {}
  void ClearBoxCaches() override {}
  void ForgetSpokenName() override {}
  int refreshes = 0;
};

// Removing detections lowers the counter of the recorded list; removing the last valid one
// disables export and clear.
TEST(DetectionCounter, RemovalsLowerTheCounterOfTheRecordedList) {
  CDataDirScope data;
  CLanguageScope language(false);
  // The recorded results are shared state, so they are emptied here and again at the end of the
  // test.
  ClearResults();
  CDetectionsPaneModel pane;
  for (const char* bib : {"12", "34"}) {
    const CChrono timeOfDay(9 * 3600, 0);
    // Each pane entry pairs the recorded result with its bib as the line text.
    pane.Append({AddResult("Finish", bib, timeOfDay, timeOfDay, 0, false), bib}, true);
  }
  EXPECT_EQ(RefreshDetectionCounter().text, "2 detections recorded");

  CYesPrompts prompts;
  CCountingEvents events;
  const auto remove = [](const CRemoveRestoreMenu&) { return ERemoveRestoreChoice::kRemove; };
  // Index 0 is the bib 12 line.
  ASSERT_TRUE(RemoveOrRestoreSelected(pane, {0}, remove, prompts, events));
  CDetectionCounterState state = RefreshDetectionCounter();
  EXPECT_EQ(state.text, "1 detection recorded");
  EXPECT_TRUE(state.exportEnabled);
  EXPECT_TRUE(state.clearEnabled);

  // The pane still holds both lines after the first removal, so index 1 is the bib 34 line.
  ASSERT_TRUE(RemoveOrRestoreSelected(pane, {1}, remove, prompts, events));
  state = RefreshDetectionCounter();
  EXPECT_EQ(state.text, "No recorded detection");
  EXPECT_FALSE(state.exportEnabled);
  EXPECT_FALSE(state.clearEnabled);
  // One refresh request per removal, two in all.
  EXPECT_EQ(events.refreshes, 2);
  ClearResults();
}

}  // namespace
