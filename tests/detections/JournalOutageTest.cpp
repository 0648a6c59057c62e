// The journal when the disk is full or its folder cannot be written: lines whole or not at
// all, waiting lines caught up in order, one log episode per outage, the 5-second reopen.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "detections/DetectionForwarder.h"
#include "detections/Journal.h"
#include "detections/JournalLine.h"
#include "detections/RecordedList.h"
#include "detections/RecordingEvents.h"
#include "detections/ResetDetectionList.h"
#include "support/LimitedSpace.h"
#include "support/LogLines.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::StartsWith;
using Clock = std::chrono::steady_clock;

const CChrono kMoment(1781082303, 70);  // 10 June 2026 09:05:03.07 UTC
const CChrono kTimeOfDay(9 * 3600 + 5 * 60 + 3, 70);
// Bytes each limited space starts with. Scenarios fill the journal to a few bytes below it, so the
// next line cannot fit whole.
constexpr std::size_t kCapacity = 64 * 1024;

// The retry delays run on this clock, moved by the tests.
std::atomic<Clock::rep> g_ticks{0};

// Turns the shared tick counter into a time point. SetUp installs it with SetJournalClock, so the
// journal's retry delays follow Advance rather than real time.
Clock::time_point FakeNow() {
  return Clock::time_point(Clock::duration(g_ticks.load()));
}

// The counter is atomic because box threads can read the clock while the main thread moves it.
void Advance(Clock::duration by) {
  g_ticks += by.count();
}

// One maintenance call per second of the clock, as the main window's timer makes them.
void RunMaintenance(int seconds) {
  // Each call is made after its second has passed, so after n calls the clock has moved n seconds
  // since the first one.
  for (int i = 0; i < seconds; ++i) {
    Advance(1s);
    JournalMaintenance();
  }
}

// Expected journal text for a time-of-day detection: row, box, bib, 1, the time, and 1 as the last
// field, ending in CRLF.
std::string Line(int row, const std::string& bib) {
  return std::to_string(row) + "\tBox\t" + bib + "\t1\t09:05:03.07\t1\r\n";
}

// Gives 0 when the file does not exist yet, so FillTo can start before the journal has any bytes.
std::size_t FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::size_t>(size);
}

// Counts the messages that begin with start; rfind at position 0 is a prefix test.
int Count(const std::vector<std::string>& messages, const std::string& start) {
  int count = 0;
  for (const std::string& message : messages) count += message.rfind(start, 0) == 0 ? 1 : 0;
  return count;
}

// Only this prefix is compared because the reason in parentheses comes from the system error and
// differs from one kind of space to another.
std::string AlertStart(const std::string& path) {
  return "######## Detection file " + path + " cannot be written (";
}

// The detections a test records, and the journal lines they must give.
class CRecording {
 public:
  // Records through AddResult with journalling on and remembers the expected line. Its row is the
  // count plus one, which holds because Reset empties the list before each scenario.
  void Add(const std::string& bib) {
    AddResult("Box", bib, kMoment, kTimeOfDay, 0, true);
    m_lines.push_back(Line(static_cast<int>(m_lines.size()) + 1, bib));
  }
  std::size_t Count() const { return m_lines.size(); }
  // Lines first + 1 to last (all of them when last is left out).
  std::string Lines(std::size_t first, std::size_t last = std::string::npos) const {
    std::string text;
    for (std::size_t n = first; n < std::min(last, m_lines.size()); ++n) text += m_lines[n];
    return text;
  }
  // Records detections until the journal is exactly size bytes long (the last one with a bib
  // of the length that makes it so).
  void FillTo(const std::string& path, std::size_t size) {
    // A plain line is the size of the next "F" line. At least two of them must fit, or the padded
    // line could not be built.
    const std::size_t plain = Line(static_cast<int>(Count()) + 1, "F").size();
    ASSERT_GT(size, FileSize(path) + 2 * plain);
    while (size - FileSize(path) > 2 * plain) Add("F");
    // The last line's bib is 'x' repeated to cover exactly the gap left after a line with an empty
    // bib.
    const std::size_t bare = Line(static_cast<int>(Count()) + 1, "").size();
    Add(std::string(size - FileSize(path) - bare, 'x'));
    // An ASSERT failure returns from FillTo only, so callers carry on after it.
    ASSERT_EQ(FileSize(path), size);
  }

 private:
  // Expected journal lines in recording order; index n holds row n + 1.
  std::vector<std::string> m_lines;
};

// Ignores every UI callback that ResetDetectionList makes, so a reset can run without a window.
class CQuietEvents : public IRecordingEvents {
 public:
  void PlaySound(int) override {}
  void RequestCounterRefresh() override {}
  void ClearDetectionsPane() override {}
  void ClearBoxCaches() override {}
  void ForgetSpokenName() override {}
};

class JournalOutageTest : public ::testing::Test {
 protected:
  // The fake clock starts at 24 h and moves only through Advance. Reset runs last so each test
  // starts with a closed journal, an empty list and a removed log file, and LogFileMessages shows
  // only this test's messages.
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(50);
    SetFrenchLanguage(false);
    AppSettings().JournalSync = 0;
    g_ticks = Clock::duration(24h).count();
    SetJournalClock(&FakeNow);
    Reset();
  }
  void TearDown() override {
    Reset();
    SetJournalClock(nullptr);
    // Some tests lower the waiting-line limit, so the default is restored for the tests that
    // follow.
    SetJournalWaitingLimit(kJournalWaitingLinesMax);
    AppSettings().JournalSync = 0;
    SetFrenchLanguage(false);
  }
  // The journal is closed before the list is cleared and the log file is removed, so message
  // counts start from nothing.
  static void Reset() {
    CloseJournal();
    ClearResults();
    std::remove(LogFile().c_str());
  }
  // Runs a scenario on every full disk this machine can make; skips when it can make none.
  static void ForEachSpace(std::size_t capacity,
                           const std::function<void(CLimitedSpace&)>& scenario) {
    // Each kind of space that cannot be prepared adds its reason to problems instead of failing.
    // The scenario runs between two Resets so no journal stays open on a space that is going away.
    // The test is skipped only if no kind ran.
    int ran = 0;
    std::string problems;
    for (ESpaceKind kind : {ESpaceKind::kTmpfs, ESpaceKind::kFileSizeLimit}) {
      CLimitedSpace space(kind, capacity);
      if (!space.Ready()) {
        problems += space.Problem() + "; ";
        continue;
      }
      SCOPED_TRACE(space.Name());
      Reset();
      scenario(space);
      Reset();  // the journal is closed before its space goes
      ++ran;
    }
    if (ran == 0) GTEST_SKIP() << "no way to make a full disk here: " << problems;
  }
  CDataDirScope m_data;
};

// Filling to 10 bytes below capacity makes the first waiting line fail partway. The checks below
// expect the journal to hold only whole lines, all 30 new lines to wait, and one error and one
// alert for the whole outage.
TEST_F(JournalOutageTest, AFullDiskNeverTearsALineAndWaitingLinesFollowInOrder) {
  ForEachSpace(kCapacity, [](CLimitedSpace& space) {
    CRecording recording;
    const std::string path = space.File("journal.dat");
    OpenJournal(path);
    recording.FillTo(path, kCapacity - 10);
    const std::size_t before = recording.Count();
    for (int i = 1; i <= 30; ++i) recording.Add("W" + std::to_string(i));

    // The 10 bytes of the first waiting line that went in were cut away again.
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0, before));
    EXPECT_EQ(JournalWaitingLines(), 30u);
    EXPECT_TRUE(IsJournalOpen());
    std::vector<std::string> messages = LogFileMessages();
    EXPECT_EQ(Count(messages, "### Error writing detection file : " + path), 1);
    EXPECT_EQ(Count(messages, AlertStart(path)), 1);

    // Still full: tried again, quietly.
    RunMaintenance(3);
    EXPECT_EQ(LogFileMessages(), messages);
    EXPECT_EQ(JournalWaitingLines(), 30u);
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0, before));

    // Room again: the next maintenance call writes them all, and says so.
    ASSERT_TRUE(space.SetCapacity(2 * kCapacity));
    RunMaintenance(1);
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0));
    EXPECT_EQ(JournalWaitingLines(), 0u);
    EXPECT_EQ(LogFileMessages().back(),
              "+ Detection file " + path + " written again: 30 waiting lines caught up");

    // A second outage is a second episode. Once there is room, the next detection writes the
    // waiting lines before its own.
    recording.FillTo(path, 2 * kCapacity - 3);
    recording.Add("X1");
    recording.Add("X2");
    messages = LogFileMessages();
    EXPECT_EQ(Count(messages, "### Error writing detection file : " + path), 2);
    EXPECT_EQ(Count(messages, AlertStart(path)), 2);
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0, recording.Count() - 2));
    ASSERT_TRUE(space.SetCapacity(3 * kCapacity));
    Advance(1s);
    recording.Add("X3");
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0));
    EXPECT_EQ(LogFileMessages().back(),
              "+ Detection file " + path + " written again: 3 waiting lines caught up");
  });
}

// Each case gives a folder that starts unwritable and a function that makes it writable or not.
// Cases this machine cannot set up, such as the tmpfs one, are skipped through usable.
TEST_F(JournalOutageTest, AJournalThatCannotBeOpenedIsRetriedEveryFiveSeconds) {
  CLimitedSpace tmpfs(ESpaceKind::kTmpfs, kCapacity);
  const std::string later = m_data.File("later");
  const std::string locked = m_data.File("locked");
  std::filesystem::create_directory(locked);
  const struct {
    const char* name;
    bool usable;
    std::string folder;
    std::function<void(bool)> setWritable;
  } cases[] = {
      {"read-only tmpfs", tmpfs.Ready(), tmpfs.Path(),
       [&](bool writable) { ASSERT_TRUE(tmpfs.SetReadOnly(!writable)); }},
      {"folder created later", true, later,
       [&](bool writable) {
         if (writable) std::filesystem::create_directory(later);
       }},
      // Root writes into any folder: only meaningful for another user.
      {"folder without write permission", ::geteuid() != 0, locked,
       [&](bool writable) { ::chmod(locked.c_str(), writable ? 0755 : 0555); }},
  };
  for (const auto& c : cases) {
    if (!c.usable) continue;
    SCOPED_TRACE(c.name);
    Reset();
    c.setWritable(false);
    const std::string path = c.folder + "/journal.dat";
    OpenJournal(path);
    EXPECT_FALSE(IsJournalOpen());
    // A failed open logs three messages: opening, the error, and the alert.
    EXPECT_THAT(LogFileMessages(), ElementsAre("Opening detection file : " + path,
                                               "Error opening detection file : " + path,
                                               StartsWith(AlertStart(path))));
    CRecording recording;
    for (const char* bib : {"A", "B", "C"}) recording.Add(bib);
    EXPECT_EQ(JournalWaitingLines(), 3u);

    // At 5 s the open is retried, but the log still holds only the first three messages.
    RunMaintenance(5);  // tried again after 5 s, quietly
    EXPECT_EQ(LogFileMessages().size(), 3u);
    c.setWritable(true);
    // The folder became writable after the 5 s retry, so 4 more seconds are not enough: no file is
    // created until the retry at 10 s.
    RunMaintenance(4);  // the next try comes 5 s after that one
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(IsJournalOpen());
    RunMaintenance(1);
    EXPECT_TRUE(IsJournalOpen());
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0));
    const auto messages = LogFileMessages();
    // The successful retry adds just two messages, opening and the catch-up of the 3 waiting
    // lines.
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[3], "Opening detection file : " + path);
    EXPECT_EQ(messages[4],
              "+ Detection file " + path + " written again: 3 waiting lines caught up");

    // Once open again, a new detection is written at once after the caught-up lines.
    recording.Add("D");
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0));
  }
}

// Opening the same failing path again retries at once and logs the error again, but not a second
// alert, and A stays waiting. Once the folder exists, the open writes A and B follows it. The
// message counts 1 line and uses the singular.
TEST_F(JournalOutageTest, OpeningTheWaitingPathAgainTriesAtOnceAndKeepsItsLines) {
  const std::string folder = m_data.File("later");
  const std::string path = folder + "/journal.dat";
  OpenJournal(path);
  CRecording recording;
  recording.Add("A");
  OpenJournal(path);  // the box connect command, still without folder
  EXPECT_EQ(Count(LogFileMessages(), AlertStart(path)), 1);
  EXPECT_EQ(Count(LogFileMessages(), "Error opening detection file : " + path), 2);
  std::filesystem::create_directory(folder);
  OpenJournal(path);
  recording.Add("B");
  EXPECT_EQ(ReadWholeFile(path), recording.Lines(0));
  EXPECT_EQ(LogFileMessages().back(),
            "+ Detection file " + path + " written again: 1 waiting line caught up");
}

TEST_F(JournalOutageTest, BeyondTheBoundTheOldestWaitingLinesAreDroppedAndCounted) {
  SetJournalWaitingLimit(5);
  const std::string folder = m_data.File("later");
  const std::string path = folder + "/journal.dat";
  OpenJournal(path);
  CRecording recording;
  for (int i = 1; i <= 8; ++i) recording.Add(std::to_string(i));
  EXPECT_EQ(JournalWaitingLines(), 5u);
  RunMaintenance(1);
  EXPECT_EQ(LogFileMessages().back(), "### Detection file " + path +
                                          ": memory bound reached, 3 oldest waiting lines dropped");
  const std::size_t logged = LogFileMessages().size();
  RunMaintenance(1);  // counted once
  EXPECT_EQ(LogFileMessages().size(), logged);

  std::filesystem::create_directory(folder);
  RunMaintenance(4);
  EXPECT_EQ(ReadWholeFile(path), recording.Lines(3));
  EXPECT_EQ(LogFileMessages().back(),
            "+ Detection file " + path + " written again: 5 waiting lines caught up");
}

// Room returns but no maintenance runs before the reset, so W1 and W2 are still waiting. The reset
// must write them to the old file, log the catch-up once, and start a journal at a new path whose
// first line is row 1.
TEST_F(JournalOutageTest, AResetWritesTheOldJournalsWaitingLinesToTheOldFileOnly) {
  ForEachSpace(kCapacity, [](CLimitedSpace& space) {
    CRecording recording;
    const std::string old = space.File("journal.dat");
    OpenJournal(old);
    recording.FillTo(old, kCapacity - 10);
    recording.Add("W1");
    recording.Add("W2");
    // Room comes back, and the operator resets before anything drained the two lines.
    ASSERT_TRUE(space.SetCapacity(2 * kCapacity));
    CScriptedPrompts prompts;
    prompts.answers = {true};
    CQuietEvents events;
    // The scripted prompt answers yes, so the reset goes ahead.
    ASSERT_TRUE(ResetDetectionList(prompts, events));
    EXPECT_EQ(ReadWholeFile(old), recording.Lines(0));
    EXPECT_EQ(Count(LogFileMessages(),
                    "+ Detection file " + old + " written again: 2 waiting lines caught up"),
              1);

    const std::string next = JournalPath();
    ASSERT_NE(next, old);
    AddResult("Box", "N1", kMoment, kTimeOfDay, 0, true);
    EXPECT_EQ(ReadWholeFile(next), Line(1, "N1"));
    EXPECT_EQ(ReadWholeFile(old), recording.Lines(0));
    std::remove(next.c_str());  // the next run may reset within the same second
  });
}

// Closing with three lines still waiting logs how many were not written and discards them. The
// file keeps only the lines written before the outage.
TEST_F(JournalOutageTest, ClosingWithLinesThatCannotBeWrittenCountsThemLost) {
  ForEachSpace(kCapacity, [](CLimitedSpace& space) {
    CRecording recording;
    const std::string path = space.File("journal.dat");
    OpenJournal(path);
    recording.FillTo(path, kCapacity - 10);
    const std::size_t before = recording.Count();
    for (const char* bib : {"W1", "W2", "W3"}) recording.Add(bib);
    CloseJournal();
    EXPECT_EQ(LogFileMessages().back(),
              "### Detection file " + path + " closed: 3 waiting lines not written");
    EXPECT_EQ(ReadWholeFile(path), recording.Lines(0, before));
    EXPECT_EQ(JournalWaitingLines(), 0u);
    EXPECT_FALSE(IsJournalOpen());
    // Closed: recorded in the list only, as before.
    recording.Add("After");
    EXPECT_EQ(JournalWaitingLines(), 0u);
    EXPECT_EQ(RecordedResults().size(), recording.Count());
  });
}

// Two threads record 1500 detections each while the main thread moves the clock, runs maintenance
// and adds room in small steps. This causes outage after outage. The journal must still match the
// list order row by row, log one alert per write failure, and end with a catch-up message.
TEST_F(JournalOutageTest, BoxThreadsAndMaintenanceKeepRecordingOrderThroughOutages) {
  AppSettings().JournalSync = 1;
  ForEachSpace(16 * 1024, [](CLimitedSpace& space) {
    const std::string path = space.File("journal.dat");
    OpenJournal(path);
    constexpr int kThreads = 2;
    constexpr int kPerThread = 1500;
    std::atomic<int> finished{0};
    std::vector<std::thread> boxes;
    for (int t = 0; t < kThreads; ++t) {
      boxes.emplace_back([t, &finished] {
        for (int i = 0; i < kPerThread; ++i) {
          AddResult("Box", "T" + std::to_string(t) + "-" + std::to_string(i), kMoment, kTimeOfDay,
                    0, true);
        }
        ++finished;
      });
    }
    // Room comes back a page at a time while the boxes record: outage after outage.
    for (int turn = 0; turn < 100'000 && finished < kThreads; ++turn) {
      Advance(600ms);
      JournalMaintenance();
      // Room grows only every third turn and only when the file is within 64 bytes of the
      // capacity, so the space keeps running full again.
      if (turn % 3 == 0 && FileSize(path) + 64 > space.Capacity()) {
        space.SetCapacity(space.Capacity() + 4096);
      }
      std::this_thread::sleep_for(200us);
    }
    for (std::thread& box : boxes) box.join();
    ASSERT_TRUE(space.SetCapacity(1 << 20));
    // After the threads stop there is plenty of room. Up to 100 seconds of maintenance drain
    // whatever is still waiting.
    for (int turn = 0; turn < 100 && JournalWaitingLines() > 0; ++turn) RunMaintenance(1);

    const std::vector<CZidResultPtr> results = RecordedResults();
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kThreads * kPerThread));
    std::string expected;
    // Row n of the journal must carry the bib of the nth recorded result, whichever thread
    // recorded it.
    for (std::size_t n = 0; n < results.size(); ++n) {
      expected += Line(static_cast<int>(n) + 1, results[n]->bib);
    }
    EXPECT_EQ(ReadWholeFile(path), expected);
    const auto messages = LogFileMessages();
    const int failures = Count(messages, "### Error writing detection file : " + path);
    EXPECT_GE(failures, 1);
    EXPECT_EQ(Count(messages, AlertStart(path)), failures);
    EXPECT_GE(Count(messages, "+ Detection file " + path + " written again: "), 1);
    EXPECT_THAT(messages.back(), StartsWith("+ Detection file " + path + " written again: "));
  });
}

// Reads the journal when the detection is forwarded.
class CJournalAtForward : public IDetectionForwarder {
 public:
  explicit CJournalAtForward(std::string path) : m_path(std::move(path)) {}
  void Forward(const CZidResult&) override { seen.push_back(ReadWholeFile(m_path)); }
  std::vector<std::string> seen;

 private:
  std::string m_path;
};

TEST_F(JournalOutageTest, TheLineIsInTheJournalBeforeTheDetectionIsForwarded) {
  for (int sync : {0, 1}) {
    SCOPED_TRACE(sync);
    Reset();
    AppSettings().JournalSync = sync;
    const std::string path = m_data.File("journal" + std::to_string(sync) + ".dat");
    OpenJournal(path);
    CJournalAtForward forwarder(path);
    SetDetectionForwarder(&forwarder);
    RecordDetection("12", "Box", kMoment, kTimeOfDay);
    RecordDetection("13", "Box", kMoment, kTimeOfDay);
    SetDetectionForwarder(nullptr);
    EXPECT_THAT(forwarder.seen, ElementsAre(Line(1, "12"), Line(1, "12") + Line(2, "13")));
  }
}

// The English messages of a full episode all have French versions, checked in order. The episode
// covers a failed open, a limit of 1 that drops the older of two lines, a catch-up, a /dev/full
// write failure and its alert, and a close that discards the one waiting line.
TEST_F(JournalOutageTest, EpisodeTextsHaveFrenchTwins) {
  SetFrenchLanguage(true);
  SetJournalWaitingLimit(1);
  const std::string folder = m_data.File("later");
  const std::string path = folder + "/journal.dat";
  OpenJournal(path);
  AddResult("Box", "1", kMoment, kTimeOfDay, 0, true);
  AddResult("Box", "2", kMoment, kTimeOfDay, 0, true);
  RunMaintenance(1);
  std::filesystem::create_directory(folder);
  RunMaintenance(4);
  CloseJournal();
  OpenJournal("/dev/full");
  AddResult("Box", "3", kMoment, kTimeOfDay, 0, true);
  CloseJournal();
  EXPECT_THAT(
      LogFileMessages(),
      ElementsAre(
          "Ouverture fichier de détections : " + path,
          "Erreur ouverture fichier de détections : " + path,
          StartsWith("######## Le fichier de détections " + path + " ne peut pas être écrit ("),
          "### Fichier de détections " + path +
              " : limite mémoire atteinte, abandon de 1 ligne en attente parmi les plus "
              "anciennes",
          "Ouverture fichier de détections : " + path,
          "+ Fichier de détections " + path +
              " de nouveau écrit : rattrapage de 1 ligne en attente",
          "Ouverture fichier de détections : /dev/full",
          "### Erreur écriture fichier de détections : /dev/full",
          StartsWith("######## Le fichier de détections /dev/full ne peut pas être écrit "
                     "(No space left on device) : les détections sont gardées en "
                     "mémoire"),
          "### Fichier de détections /dev/full fermé : abandon de 1 ligne en attente"));
}

}  // namespace
