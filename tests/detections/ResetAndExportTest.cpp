/*
 * Exercises clearing the recorded list and exporting it, plus a stress run that replaces the
 * journal while a thread keeps adding detections. ResetDetectionList asks a stop-icon question
 * with No as the default only when valid detections exist. On yes, it empties the list before
 * clearing the pane, logs the count and opens a new journal named from the current time. It asks
 * to forget the spoken name whether or not the reset happens. ExportAllDetections writes only
 * valid records, renumbered from 1. The fixture opens a journal named from kStartTime and deletes
 * the log before each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/Sounds.h"
#include "detections/ExportAllDetections.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"
#include "detections/RecordingEvents.h"
#include "detections/ResetDetectionList.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const CChrono kMoment(1781082303, 70);  // 10 June 2026 09:05:03.07 UTC
const CChrono kTimeOfDay(9 * 3600 + 5 * 60 + 3, 70);
constexpr std::time_t kStartTime = 1781078400;  // the run started earlier that morning

const char* const kQuestion =
    "Do you really want to clear the list of all recorded detections ?\n\nCAUTION !!!  ALL "
    "RECORDED TIMES WILL BE LOST !!!";
const char* const kFrenchQuestion =
    "Souhaitez vous vraiment vider la liste toutes les détections enregistrées ?\n\nATTENTION "
    "!!!  TOUS LES TEMPS  ENREGISTRES SERONT PERDUS !!!";

// Adds through AddResult with true as the last argument. In these tests, that line reaches the
// open journal.
CZidResultPtr Add(const std::string& bib, int absoluteClock = 0) {
  return AddResult("Box", bib, kMoment, kTimeOfDay, absoluteClock, true);
}

// The expected journal line for a row and a bib. For example, Line(2, "2") gives
// "2\tBox\t2\t1\t09:05:03.07\t1\r\n".
std::string Line(int row, const std::string& bib) {
  return std::to_string(row) + "\tBox\t" + bib + "\t1\t09:05:03.07\t1\r\n";
}

// The answer is fixed at construction. The text, icon and default of each question are kept in
// separate vectors.
class CScriptedPrompts : public IOperatorPrompts {
 public:
  explicit CScriptedPrompts(bool answer) : m_answer(answer) {}
  bool AskYesNo(const std::string& text, EPromptIcon icon, bool defaultNo) override {
    questions.push_back(text);
    icons.push_back(icon);
    defaultsNo.push_back(defaultNo);
    return m_answer;
  }
  void ShowMessage(const std::string& text, EPromptIcon) override { messages.push_back(text); }

  std::vector<std::string> questions;
  std::vector<EPromptIcon> icons;
  std::vector<bool> defaultsNo;
  std::vector<std::string> messages;

 private:
  bool m_answer;
};

class CEventLog : public IRecordingEvents {
 public:
  void PlaySound(int resource) override { calls.push_back("sound " + std::to_string(resource)); }
  void RequestCounterRefresh() override { calls.push_back("counter"); }
  // Records the list size at the moment the pane is cleared, so a test can prove the list was
  // already empty by then.
  void ClearDetectionsPane() override {
    calls.push_back("clear pane");
    listSizeAtPaneClear = RecordedResults().size();
  }
  void ClearBoxCaches() override { calls.push_back("clear caches"); }
  void ForgetSpokenName() override { calls.push_back("forget name"); }
  std::vector<std::string> calls;
  std::size_t listSizeAtPaneClear = 0;
};

class ResetAndExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(50);
    SetFrenchLanguage(false);
    CloseJournal();
    ClearResults();
    m_journal = MakeJournalPath(kStartTime);
    OpenJournal(m_journal);
    std::remove(LogFile().c_str());  // each test reads only its own log lines
  }
  void TearDown() override {
    CloseJournal();
    ClearResults();
    SetFrenchLanguage(false);
  }
  CDataDirScope m_data;
  std::string m_journal;
  CEventLog m_events;
};

// --- Reset ---------------------------------------------------------------------------------

TEST_F(ResetAndExportTest, ResetWithoutValidDetectionsAsksNothing) {
  // With only removed records there is no question and no log line. The list and the journal stay
  // as they were, and only "forget name" is sent.
  Add("1")->valid = 0;
  CScriptedPrompts prompts(true);
  EXPECT_FALSE(ResetDetectionList(prompts, m_events));
  EXPECT_THAT(prompts.questions, IsEmpty());
  EXPECT_THAT(m_events.calls, ElementsAre("forget name"));
  EXPECT_EQ(RecordedResults().size(), 1u);
  EXPECT_EQ(JournalPath(), m_journal);
  EXPECT_THAT(LogFileMessages(), IsEmpty());
}

TEST_F(ResetAndExportTest, ResetAnsweredNoChangesNothing) {
  Add("1");
  CScriptedPrompts prompts(false);
  EXPECT_FALSE(ResetDetectionList(prompts, m_events));
  EXPECT_THAT(prompts.questions, ElementsAre(kQuestion));
  EXPECT_THAT(prompts.icons, ElementsAre(EPromptIcon::kStop));
  EXPECT_THAT(prompts.defaultsNo, ElementsAre(true));
  EXPECT_THAT(m_events.calls, ElementsAre("forget name"));
  EXPECT_EQ(ValidResultCount(), 1);
  // After a No, the same journal keeps numbering, so the next line is row 2.
  Add("2");
  EXPECT_EQ(ReadWholeFile(m_journal), Line(1, "1") + Line(2, "2"));
  EXPECT_THAT(LogFileMessages(), IsEmpty());
}

TEST_F(ResetAndExportTest, ConfirmedResetStartsANewJournal) {
  Add("1");
  Add("2");
  Add("3")->valid = 0;
  CScriptedPrompts prompts(true);
  // The times before and after the call bracket the reset, so the new journal name matches one of
  // them even if the clock ticks over during it.
  const std::time_t before = std::time(nullptr);
  EXPECT_TRUE(ResetDetectionList(prompts, m_events));
  const std::time_t after = std::time(nullptr);

  EXPECT_THAT(prompts.questions, ElementsAre(kQuestion));
  EXPECT_THAT(m_events.calls, ElementsAre("clear pane", "clear caches", "counter",
                                          "sound " + std::to_string(kSoundAlert), "forget name"));
  EXPECT_EQ(m_events.listSizeAtPaneClear, 0u);
  EXPECT_TRUE(RecordedResults().empty());

  const std::string next = JournalPath();
  EXPECT_NE(next, m_journal);
  EXPECT_TRUE(next == MakeJournalPath(before) || next == MakeJournalPath(after)) << next;
  EXPECT_TRUE(IsJournalOpen());
  // The count of 2 leaves out removed record 3.
  EXPECT_THAT(LogFileMessages(), ElementsAre("+ Detection list reset done. (2 detections)",
                                             "Opening detection file : " + next, "<LF>",
                                             "+++ Incoming detections saved in " + next));

  Add("4");
  // The new journal restarts its rows at 1. The old journal keeps all three lines, including the
  // removed one.
  EXPECT_EQ(ReadWholeFile(next), Line(1, "4"));
  EXPECT_EQ(ReadWholeFile(m_journal), Line(1, "1") + Line(2, "2") + Line(3, "3"));
}

TEST_F(ResetAndExportTest, ResetMessagesFollowCountAndLanguage) {
  const struct {
    bool french;
    int valid;
    const char* question;
    const char* done;
    const char* saved;
  } cases[] = {
      {false, 1, kQuestion, "+ Detection list reset done. (1 detection)",
       "+++ Incoming detections saved in "},
      {true, 1, kFrenchQuestion,
       "+ Remise à zéro de la liste des détections effectuée. (1 détection)",
       "+++ Détections sauvegardées sous "},
      {true, 3, kFrenchQuestion,
       "+ Remise à zéro de la liste des détections effectuée. (3 détections)",
       "+++ Détections sauvegardées sous "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.done);
    SetFrenchLanguage(c.french);
    // The previous case's reset emptied the list, so exactly c.valid records are valid here.
    for (int i = 0; i < c.valid; ++i) Add(std::to_string(i));
    std::remove(LogFile().c_str());
    CScriptedPrompts prompts(true);
    EXPECT_TRUE(ResetDetectionList(prompts, m_events));
    EXPECT_THAT(prompts.questions, ElementsAre(c.question));
    const auto messages = LogFileMessages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], c.done);
    EXPECT_EQ(messages[3], c.saved + JournalPath());
  }
}

// --- Export --------------------------------------------------------------------------------

TEST_F(ResetAndExportTest, ExportWritesTheValidDetectionsNumberedWithoutGaps) {
  // Filled with longer text first, so the exact comparison proves the export replaces the file
  // rather than overwriting its start.
  const std::string target = m_data.File("Lumetra.zid");
  WriteWholeFile(target, "earlier content that is longer than the export\r\n");
  Add("A");
  Add("B")->valid = 0;
  Add("C", 1);
  Add("D")->valid = 0;
  Add("E");
  // B and D are removed and skipped. The rows are renumbered 1 to 3, and C, added with an absolute
  // clock, keeps its absolute time and last field 2. The list still holds all five records.
  EXPECT_TRUE(ExportAllDetections(target, m_events));
  EXPECT_EQ(ReadWholeFile(target),
            "1\tBox\tA\t1\t09:05:03.07\t1\r\n"
            "2\tBox\tC\t1\t1781082303.7\t2\r\n"
            "3\tBox\tE\t1\t09:05:03.07\t1\r\n");
  EXPECT_THAT(LogFileMessages(), ElementsAre("+ Detections exported in file [" + target + "]"));
  EXPECT_THAT(m_events.calls, ElementsAre("sound " + std::to_string(kSoundAlert)));
  EXPECT_EQ(RecordedResults().size(), 5u);
}

// No file is created, and there is no log line and no sound.
TEST_F(ResetAndExportTest, ExportWithoutValidDetectionsDoesNothing) {
  const std::string target = m_data.File("Lumetra.zid");
  Add("A")->valid = 0;
  EXPECT_FALSE(ExportAllDetections(target, m_events));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_THAT(LogFileMessages(), IsEmpty());
  EXPECT_THAT(m_events.calls, IsEmpty());
}

// A folder that does not exist, and /dev/full where present, make the export fail. It still
// returns false only after logging and sounding as on success.
TEST_F(ResetAndExportTest, AFailedExportReturnsFalseButStillConfirms) {
  std::vector<std::string> targets = {m_data.File("missing/Lumetra.zid")};
  if (std::filesystem::exists("/dev/full")) targets.push_back("/dev/full");  // write fails
  Add("A");
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    std::remove(LogFile().c_str());
    m_events.calls.clear();
    EXPECT_FALSE(ExportAllDetections(target, m_events));
    EXPECT_THAT(LogFileMessages(), ElementsAre("+ Detections exported in file [" + target + "]"));
    EXPECT_THAT(m_events.calls, ElementsAre("sound " + std::to_string(kSoundAlert)));
  }
}

// --- Resets and reopenings while a box records ---------------------------------------------

std::vector<std::string> JournalFiles(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".dat") files.push_back(entry.path().string());
  }
  return files;
}

// One thread adds detections without pause while this one opens, closes, reopens and resets the
// journal 300 times over 20 plus 7 file names. Every line in every journal must still be whole,
// and no error or detection text may reach the log.
TEST_F(ResetAndExportTest, JournalReplacedWhileABoxRecordsKeepsEveryLineWhole) {
  std::atomic<bool> stop{false};
  std::atomic<int> added{0};
  std::thread box([&] {
    while (!stop.load()) {
      AddResult("Box", std::to_string(added.load() + 1), kMoment, kTimeOfDay, 0, true);
      ++added;
    }
  });
  while (added.load() == 0) std::this_thread::yield();

  CScriptedPrompts prompts(true);
  for (int i = 0; i < 300; ++i) {
    OpenJournal(m_data.File("journal-" + std::to_string(i % 20) + ".dat"));
    // Every third step closes the journal, every fifth reopens one and every 25th resets. Resets
    // happen 12 times, at steps 0, 25, up to 275.
    if (i % 3 == 0) CloseJournal();
    if (i % 5 == 0) ReopenJournal(m_data.File("journal-" + std::to_string(i % 7) + ".dat"));
    if (i % 25 == 0) ResetDetectionList(prompts, m_events);
  }
  stop = true;
  box.join();
  CloseJournal();

  const std::regex whole(R"(\d+\tBox\t\d+\t1\t09:05:03\.07\t1)");
  std::size_t lines = 0;
  std::vector<std::string> files = JournalFiles(m_data.Path());
  // Journals in LogFolder are checked as well, since that is where the test looks for the files
  // that the resets create.
  for (const std::string& file : JournalFiles(LogFolder())) files.push_back(file);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string text = ReadWholeFile(file);
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      // A last line without CRLF counts as a write cut short.
      ASSERT_NE(end, std::string::npos) << "unfinished line";
      const std::string line = text.substr(start, end - start);
      ASSERT_TRUE(std::regex_match(line, whole)) << line;
      ++lines;
      start = end + 2;
    }
  }
  EXPECT_GT(lines, 0u);
  // No write met a closed descriptor, and none went astray through a descriptor number that
  // another file had taken over.
  const std::string log = ReadWholeFile(LogFile());
  EXPECT_EQ(log.find("### Error writing"), std::string::npos);
  EXPECT_EQ(log.find("\tBox\t"), std::string::npos);
}

}  // namespace
