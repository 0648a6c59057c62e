/*
 * Exercises the command that removes or restores detections selected in the pane. CollectSelection
 * maps the selected pane lines to their records and classifies them as all valid, all removed or
 * mixed. RemoveRestoreMenu greys entries according to that kind, in English or French, and
 * RemoveRestoreQuestion words the confirmation. RemoveOrRestoreSelected chains these steps: it
 * collects the selection, shows the menu through a callback, asks yes or no, and only on yes
 * changes the valid flags and requests one counter refresh. The fixture pane holds four records
 * and one line without a record, rebuilt for every case.
 */
#include "detections/RemoveRestore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Language.h"
#include "base/OperatorPrompts.h"
#include "detections/DetectionsPane.h"
#include "detections/RecordingEvents.h"

#include "support/LanguageScope.h"

namespace {

// The arguments of one yes/no question, kept so a test can check the text, the icon and the
// default button.
struct CAsked {
  std::string text;
  EPromptIcon icon;
  bool defaultNo;
};

// Returns the same `answer` to every question and records each one. Plain messages go to `shown`.
class CScriptedPrompts : public IOperatorPrompts {
 public:
  bool AskYesNo(const std::string& text, EPromptIcon icon, bool defaultNo) override {
    asked.push_back({text, icon, defaultNo});
    return answer;
  }
  void ShowMessage(const std::string& text, EPromptIcon) override { shown.push_back(text); }

  bool answer = false;
  std::vector<CAsked> asked;
  std::vector<std::string> shown;
};

// Counts counter refreshes separately from every other hook, so a test can require exactly one
// refresh and no other side effect.
class CRecordedEvents : public IRecordingEvents {
 public:
  void PlaySound(int) override { ++otherCalls; }
  void RequestCounterRefresh() override { ++refreshes; }
  void ClearDetectionsPane() override { ++otherCalls; }
  void ClearBoxCaches() override { ++otherCalls; }
  void ForgetSpokenName() override { ++otherCalls; }

  int refreshes = 0;
  int otherCalls = 0;
};

// Builds a record carrying only a bib, a time text and a valid flag. It is not added to the
// recorded list.
CZidResultPtr MakeRecord(const std::string& bib, const std::string& timeText, int32_t valid) {
  auto record = std::make_shared<CZidResult>();
  record->bib = bib;
  record->timeText = timeText;
  record->valid = valid;
  return record;
}

// Lines 0 and 1 valid, 2 and 3 removed, 4 without a recorded detection.
class RemoveRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  // Runs from SetUp and again at the start of each loop case, so flags changed by an earlier case
  // do not leak into the next.
  void Build() {
    m_pane.Clear();
    m_prompts.asked.clear();
    m_events.refreshes = 0;
    m_events.otherCalls = 0;
    m_records = {MakeRecord("123", "09:05:03.07", 1), MakeRecord("45", "09:06:10.50", 1),
                 MakeRecord("67", "09:07:00.00", 0), MakeRecord("89", "09:08:00.00", 0)};
    for (const auto& record : m_records) m_pane.Append({record, "line of " + record->bib}, true);
    m_pane.Append({nullptr, "line without record"}, true);
  }
  // Reads each fixture record's atomic flag in fixture order, so it can be compared with an
  // expected vector.
  std::vector<int32_t> ValidFlags() const {
    std::vector<int32_t> flags;
    for (const auto& record : m_records) flags.push_back(record->valid.load());
    return flags;
  }

  // A language scope with false for the fixture's lifetime. Cases that need French open their own
  // inner scope.
  CLanguageScope m_language{false};
  std::vector<CZidResultPtr> m_records;
  CDetectionsPaneModel m_pane;
  CScriptedPrompts m_prompts;
  CRecordedEvents m_events;
};

// An empty selection, or one containing a line without a record or a line past the pane's end,
// ends the command. Records come back in selection order.
TEST_F(RemoveRestoreTest, SelectionIsCollectedAndClassified) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lines;
    std::optional<ESelectionKind> kind;  // none: the command ends
  };
  const Case cases[] = {
      {"NothingSelected", {}, std::nullopt},
      {"OneValid", {1}, ESelectionKind::kAllValid},
      {"AllValid", {0, 1}, ESelectionKind::kAllValid},
      {"AllRemoved", {2, 3}, ESelectionKind::kAllRemoved},
      {"Mixed", {0, 3}, ESelectionKind::kMixed},
      {"LineWithoutRecord", {0, 4}, std::nullopt},
      {"LineGoneMeanwhile", {0, 5}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto selection = CollectSelection(m_pane, c.lines);
    ASSERT_EQ(selection.has_value(), c.kind.has_value());
    if (!selection) continue;
    EXPECT_EQ(selection->kind, *c.kind);
    ASSERT_EQ(selection->records.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(selection->records[i], m_records[c.lines[i]]);
    }
  }
}

// Remove is greyed only when every record is already removed, and Restore only when every record
// is valid. Cancel stays enabled for every kind.
TEST(RemoveRestoreMenu, EntriesAndGreying) {
  struct Case {
    const char* name;
    ESelectionKind kind;
    bool french;
    bool removeEnabled;
    bool restoreEnabled;
  };
  const Case cases[] = {
      {"AllValid", ESelectionKind::kAllValid, false, true, false},
      {"AllRemoved", ESelectionKind::kAllRemoved, false, false, true},
      {"Mixed", ESelectionKind::kMixed, false, true, true},
      {"MixedFrench", ESelectionKind::kMixed, true, true, true},
      {"AllValidFrench", ESelectionKind::kAllValid, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLanguageScope language(c.french);
    const CRemoveRestoreMenu menu = RemoveRestoreMenu(c.kind);
    EXPECT_EQ(menu.remove.text,
              c.french ? "Supprimer les détections sélectionnées" : "Remove selected detections");
    EXPECT_EQ(menu.restore.text,
              c.french ? "Restaurer les détections sélectionnées" : "Restore selected detections");
    EXPECT_EQ(menu.cancel.text, c.french ? "Annuler" : "Cancel");
    EXPECT_EQ(menu.remove.enabled, c.removeEnabled);
    EXPECT_EQ(menu.restore.enabled, c.restoreEnabled);
    EXPECT_TRUE(menu.cancel.enabled);
  }
}

// One record names its time and bib; several give only the count. The records are the first
// `count` fixture records.
TEST_F(RemoveRestoreTest, QuestionTexts) {
  struct Case {
    const char* name;
    ERemoveRestoreChoice choice;
    std::size_t count;
    bool french;
    std::string expected;
  };
  const Case cases[] = {
      {"RemoveOne", ERemoveRestoreChoice::kRemove, 1, false,
       "Remove detection 09:05:03.07 of runner 123 ?"},
      {"RestoreOne", ERemoveRestoreChoice::kRestore, 1, false,
       "Restore detection 09:05:03.07 of runner 123 ?"},
      {"RemoveOneFrench", ERemoveRestoreChoice::kRemove, 1, true,
       "Supprimer la détection 09:05:03.07 du dossard 123 ?"},
      {"RestoreOneFrench", ERemoveRestoreChoice::kRestore, 1, true,
       "Restaurer la détection 09:05:03.07 du dossard 123 ?"},
      {"RemoveSeveral", ERemoveRestoreChoice::kRemove, 2, false, "Remove those 2 detections?"},
      {"RestoreSeveral", ERemoveRestoreChoice::kRestore, 4, false, "Restore those 4 detections?"},
      {"RemoveSeveralFrench", ERemoveRestoreChoice::kRemove, 3, true,
       "Supprimer ces 3 détections?"},
      {"RestoreSeveralFrench", ERemoveRestoreChoice::kRestore, 2, true,
       "Restaurer ces 2 détections ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLanguageScope language(c.french);
    const std::vector<CZidResultPtr> records(m_records.begin(),
                                             m_records.begin() + static_cast<long>(c.count));
    EXPECT_EQ(RemoveRestoreQuestion(c.choice, records), c.expected);
  }
}

TEST_F(RemoveRestoreTest, CommandAsksThenChangesOnlyOnYes) {
  struct Case {
    const char* name;
    std::vector<std::size_t> lines;
    ERemoveRestoreChoice choice;
    bool answer;
    const char* question;  // null: nothing asked
    std::vector<int32_t> validAfter;
  };
  const Case cases[] = {
      {"RemoveOneYes",
       {1},
       ERemoveRestoreChoice::kRemove,
       true,
       "Remove detection 09:06:10.50 of runner 45 ?",
       {1, 0, 0, 0}},
      {"RemoveOneNo",
       {1},
       ERemoveRestoreChoice::kRemove,
       false,
       "Remove detection 09:06:10.50 of runner 45 ?",
       {1, 1, 0, 0}},
      {"RestoreSeveralYes",
       {2, 3},
       ERemoveRestoreChoice::kRestore,
       true,
       "Restore those 2 detections?",
       {1, 1, 1, 1}},
      {"MixedRemoveYes",
       {0, 2},
       ERemoveRestoreChoice::kRemove,
       true,
       "Remove those 2 detections?",
       {0, 1, 0, 0}},
      {"MixedRestoreYes",
       {1, 3},
       ERemoveRestoreChoice::kRestore,
       true,
       "Restore those 2 detections?",
       {1, 1, 0, 1}},
      {"Cancel", {0, 2}, ERemoveRestoreChoice::kCancel, true, nullptr, {1, 1, 0, 0}},
      {"GreyedRestoreOnValid", {0, 1}, ERemoveRestoreChoice::kRestore, true, nullptr, {1, 1, 0, 0}},
      {"GreyedRemoveOnRemoved", {2}, ERemoveRestoreChoice::kRemove, true, nullptr, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build();
    m_prompts.answer = c.answer;
    int menusShown = 0;
    const bool changed = RemoveOrRestoreSelected(
        m_pane, c.lines,
        [&](const CRemoveRestoreMenu&) {
          ++menusShown;
          return c.choice;
        },
        m_prompts, m_events);

    EXPECT_EQ(menusShown, 1);
    // A change needs both a question and a yes.
    const bool confirmed = c.question != nullptr && c.answer;
    EXPECT_EQ(changed, confirmed);
    EXPECT_EQ(m_events.refreshes, confirmed ? 1 : 0);
    EXPECT_EQ(m_events.otherCalls, 0);
    EXPECT_EQ(ValidFlags(), c.validAfter);
    if (c.question == nullptr) {
      EXPECT_TRUE(m_prompts.asked.empty());
    } else {
      ASSERT_EQ(m_prompts.asked.size(), 1u);
      EXPECT_EQ(m_prompts.asked[0].text, c.question);
      EXPECT_EQ(m_prompts.asked[0].icon, EPromptIcon::kQuestion);
      EXPECT_FALSE(m_prompts.asked[0].defaultNo);
    }
  }
}

// For a mixed selection the callback receives a menu with both entries enabled. Cancel then leaves
// everything untouched.
TEST_F(RemoveRestoreTest, MixedSelectionOffersBothEntries) {
  std::optional<CRemoveRestoreMenu> shown;
  RemoveOrRestoreSelected(
      m_pane, {0, 2},
      [&](const CRemoveRestoreMenu& menu) {
        shown = menu;
        return ERemoveRestoreChoice::kCancel;
      },
      m_prompts, m_events);
  ASSERT_TRUE(shown.has_value());
  EXPECT_TRUE(shown->remove.enabled);
  EXPECT_TRUE(shown->restore.enabled);
}

TEST_F(RemoveRestoreTest, CommandEndsBeforeTheMenuWithoutAUsableSelection) {
  // Empty, a line without a record, and a line past the pane's five lines.
  const std::vector<std::vector<std::size_t>> selections = {{}, {0, 4}, {7}};
  for (const auto& lines : selections) {
    SCOPED_TRACE(::testing::PrintToString(lines));
    bool menuShown = false;
    const bool changed = RemoveOrRestoreSelected(
        m_pane, lines,
        [&](const CRemoveRestoreMenu&) {
          menuShown = true;
          return ERemoveRestoreChoice::kRemove;
        },
        m_prompts, m_events);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(menuShown);
  }
  EXPECT_TRUE(m_prompts.asked.empty());
  EXPECT_EQ(m_events.refreshes, 0);
  // The flags are still those set by Build.
  EXPECT_EQ(ValidFlags(), (std::vector<int32_t>{1, 1, 0, 0}));
}

}  // namespace
