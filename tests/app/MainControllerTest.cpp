/*
 * Drives the main controller end to end through the fixture. A loopback server plays the box, and
 * in the direct-link tests a second loopback server plays the race-management side. Each test
 * calls controller commands on the main thread, then runs the Qt event loop until the effects that
 * the box thread or worker threads post back become visible. The checks cover the journal file,
 * the global result list, log lines, sounds, prompts and view states. Separate namespaces group
 * the basic tests, the direct-link tests with stub keyboard and voice, and the timing of the
 * configuration signal.
 */
#include "app/MainController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "ControllerFixture.h"
#include "app/SoundPlayer.h"
#include "app/WindowIds.h"
#include "base/Log.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "chiptable/ChipTable.h"
#include "core/RaceDays.h"
#include "detections/Journal.h"
#include "detections/RecordedList.h"
#include "ftp/FtpJob.h"
#include "import/ImportBoxDetections.h"
#include "platform/KeyboardState.h"
#include "platform/Speech.h"
#include "racelink/DirectConnection.h"
#include "support/LogLines.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using MainControllerTest = ControllerTest;

// Without Configure there is no box, so the first five log entries must be, in order: a blank
// line, the start banner, the journal path twice, and the one-row chip table load. The counter
// then shows nothing recorded and the box state shows no box.
TEST_F(MainControllerTest, OpeningWritesTheStartEntriesAndOpensTheJournal) {
  CMainController& controller = Open();
  const auto messages = LogFileMessages();
  ASSERT_GE(messages.size(), 5u);
  EXPECT_EQ(messages[0], "");
  EXPECT_EQ(messages[1],
            "------------------------ Starting Lumetra version Version 1.20 - 9 jun 2o26");
  EXPECT_EQ(messages[2], "+++ Incoming detections saved in " + m_journal);
  EXPECT_EQ(messages[3], "Opening detection file : " + m_journal);
  EXPECT_EQ(messages[4],
            "+++ Chip translation table loaded (1 entries). File " + m_data.File("ChipTable.dtb"));
  EXPECT_TRUE(IsJournalOpen());
  EXPECT_EQ(controller.CounterState().text, "No recorded detection");
  EXPECT_EQ(controller.ShowBoxState().image, kImageBoxUndefined);
  EXPECT_EQ(controller.ShowBoxState().tooltip, "Box undefined");
  // The window's keys are written back.
  EXPECT_EQ(ReadIntSetting("Settings", "LogFileLevel", -1), 75);
}

// No box settings were written, so the connect command stops at the notice and the toggle stays
// off.
TEST_F(MainControllerTest, ConnectWithoutABoxShowsTheNotice) {
  CMainController& controller = Open();
  controller.ConnectCommand();
  EXPECT_EQ(controller.Notice(),
            "No TS-Connector interface has been declared in your configuration !!!");
  EXPECT_FALSE(controller.ConnectToggleOn());
}

// Chip 1001 is translated to bib 123 through the fixture's table, while chip 77 has no row and is
// kept as 77. Each journal line holds a sequence number, the point, the bib and the time of day
// cut to hundredths, so 10:00:01.500 becomes 10:00:01.50.
TEST_F(MainControllerTest, DetectionsFlowFromTheBoxIntoTheJournal) {
  CLoopbackServer box;
  Configure(box.Port());
  CMainController& controller = Open();
  controller.ConnectCommand();
  ASSERT_TRUE(box.Accept());
  // The attempt runs on the box thread and reports back.
  ASSERT_TRUE(PumpUntil([&] { return controller.ConnectToggleOn(); }));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundConnected));
  // Both detections arrive in a single write and must each be split out and recorded.
  ASSERT_TRUE(box.Send(DetectionLine(1001, 1) + DetectionLine(77, 2)));
  ASSERT_TRUE(PumpUntil([&] { return Journal().size() > 0 && ValidResultCount() == 2; }));
  EXPECT_EQ(Journal(),
            "1\tFinish\t123\t1\t10:00:01.50\t1\r\n"
            "2\tFinish\t77\t1\t10:00:02.50\t1\r\n");
  // The counter text can lag the result count, so it is polled rather than read at once.
  ASSERT_TRUE(PumpUntil([&] { return controller.CounterState().text == "2 detections recorded"; }));
  const CBoxStateView state = controller.ShowBoxState();
  EXPECT_EQ(state.image, kImageBoxConnected);
  EXPECT_EQ(state.tooltip, "Box 1 [1:" + std::to_string(box.Port()) + " 1]\nBox connected");
  const auto lines = controller.DetectionsPane().Items();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0].text,
              ::testing::EndsWith(" \xC2\xA4 [1:" + std::to_string(box.Port()) + " 1]\t# 123"));
}

// Forty detections 50 ms apart take about 2 s. The pump stops as soon as the counter text changes
// or the feeder finishes, and the test fails only if no change came while detections were still
// flowing.
TEST_F(MainControllerTest, TheCounterFollowsABoxThatNeverPauses) {
  CLoopbackServer box;
  Configure(box.Port());
  CMainController& controller = Open();
  controller.ConnectCommand();
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.ConnectToggleOn(); }));
  // A detection every 50 ms for 2 s: the counter is shown while they keep coming, not after.
  std::atomic<bool> streaming{true};
  std::thread feed([&] {
    for (int n = 0; n < 40; ++n) {
      box.Send(DetectionLine(2000 + n, n + 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    streaming = false;
  });
  bool shownWhileStreaming = false;
  PumpUntil([&] {
    shownWhileStreaming = controller.CounterState().text != "No recorded detection";
    return shownWhileStreaming || !streaming;
  });
  feed.join();
  EXPECT_TRUE(shownWhileStreaming) << "the counter waited for the box to pause";
}

// Closing the server's client plays a lost box. The controller must play the loss sound, log the
// failed reception and the restart, connect again, and record a new detection.
TEST_F(MainControllerTest, LostBoxIsReportedAndReconnected) {
  CLoopbackServer box;
  Configure(box.Port());
  CMainController& controller = Open();
  controller.BoxMenuConnect();
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.Box().IsConnected(); }));
  box.CloseClient();
  // A zero-wait accept inside the pump sees the reconnection as soon as the box thread makes it.
  ASSERT_TRUE(PumpUntil([&] { return box.Accept(std::chrono::milliseconds(0)); }))
      << "no reconnection";
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundBoxLost));
  const std::string label = "Box 1 [1:" + std::to_string(box.Port()) + " 1]";
  const auto messages = LogFileMessages();
  EXPECT_THAT(messages, Contains("######## ## " + label + " : Box reception failed"));
  EXPECT_THAT(messages,
              Contains("APP FOUND UNEXPECTED CNX ERROR for box 1 and will restart BoxThread"));
  ASSERT_TRUE(PumpUntil([&] { return controller.Box().IsConnected(); }));
  ASSERT_TRUE(box.Send(DetectionLine(1001, 3)));
  ASSERT_TRUE(PumpUntil([&] { return ValidResultCount() == 1; }));
}

// With reconnection set to 0 both in memory and in the settings file, a lost box leaves the link
// inactive: no new connection within 1.5 s and no restart line in the log.
TEST_F(MainControllerTest, NoRestartWhenReconnectionIsOff) {
  AppSettings().GBoxReconnectSeconds = 0;
  CLoopbackServer box;
  Configure(box.Port());
  WriteIntSetting("Settings", "GBoxReconnectSeconds", 0);
  CMainController& controller = Open();
  controller.BoxMenuConnect();
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.Box().IsConnected(); }));
  box.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return !controller.Box().Link().IsActive(); }));
  EXPECT_FALSE(box.Accept(std::chrono::milliseconds(1500)));
  EXPECT_THAT(LogFileMessages(),
              ::testing::Not(Contains(HasSubstr("APP FOUND UNEXPECTED CNX ERROR"))));
}

// The first prompt is answered no and leaves the toggle and the link as they were. The second is
// answered yes and starts a disconnection that runs on its own, shown by the busy flag until it
// ends.
TEST_F(MainControllerTest, DisconnectToggleAnsweredNoKeepsReading) {
  CLoopbackServer box;
  Configure(box.Port());
  CMainController& controller = Open();
  controller.ConnectCommand();
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.ConnectToggleOn(); }));
  m_prompts.answers = {false};
  controller.ConnectToggle(false);
  EXPECT_THAT(m_prompts.questions,
              ElementsAre("Are you sure you want to disconnect from the boxes?"));
  EXPECT_TRUE(controller.ConnectToggleOn());
  EXPECT_TRUE(controller.Box().IsConnected());

  // This answer is used by the second toggle call, which asks the same question again.
  m_prompts.answers = {true};
  controller.ConnectToggle(false);
  EXPECT_TRUE(controller.IsBusy());  // the wait cursor, while the disconnection goes on
  ASSERT_TRUE(PumpUntil([&] { return !controller.IsBusy(); }));
  EXPECT_FALSE(controller.Box().Link().IsActive());
  EXPECT_FALSE(IsJournalOpen());
  // An operator's disconnection is no loss: no alarm sound, no restart.
  EXPECT_THAT(m_sounds.Played(), ::testing::Not(Contains(kSoundBoxLost)));
  EXPECT_FALSE(box.Accept(std::chrono::milliseconds(500)));
}

// An exit answered no still plays the exit sound but keeps the box connected. The exit without a
// question then runs until IsExitFinished. After it, the link, journal, chip table and result list
// are all cleared, while the journal file keeps the line written before.
TEST_F(MainControllerTest, ExitAsksAndEndsEverything) {
  CLoopbackServer box;
  Configure(box.Port());
  CMainController& controller = Open();
  controller.ConnectCommand();
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.ConnectToggleOn(); }));
  ASSERT_TRUE(box.Send(DetectionLine(1001, 1)));
  ASSERT_TRUE(PumpUntil([&] { return ValidResultCount() == 1; }));

  m_prompts.answers = {false};
  EXPECT_FALSE(controller.Exit(false));
  EXPECT_THAT(m_prompts.questions,
              ElementsAre("Do you really want to exit the acquisition module ?"));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundExit));
  EXPECT_TRUE(controller.Box().IsConnected());

  EXPECT_TRUE(controller.Exit(true));  // Ctrl held: no question
  EXPECT_EQ(m_prompts.questions.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return controller.IsExitFinished(); }));
  EXPECT_FALSE(controller.Box().Link().IsActive());
  EXPECT_FALSE(IsJournalOpen());
  EXPECT_EQ(GetChipTableCount(), 0);
  EXPECT_EQ(ValidResultCount(), 0);
  const auto messages = LogFileMessages();
  ASSERT_GE(messages.size(), 2u);
  // The two exit messages must be the last two log lines, in this order.
  EXPECT_EQ(messages[messages.size() - 2], "+ Sortie du module d'acquisition...");
  EXPECT_EQ(messages.back(), "------------------------ Sortie Lumetra");
  EXPECT_EQ(Journal(), "1\tFinish\t123\t1\t10:00:01.50\t1\r\n");
}

// A worker thread reports five FTP states. Only the started, done and failed states become lines
// beginning with "++ ", in the order they were sent, while sending and aborted add none. The lines
// appear only once the event loop runs.
TEST_F(MainControllerTest, FtpReportsFromTheWorkerBecomeLogLinesInOrder) {
  CMainController& controller = Open();
  std::thread worker([&] {
    CFtpJob job(kFtpUpload);
    job.remoteName = "race.zip";
    for (const int state : {kFtpStarted, kFtpSending, kFtpDone, kFtpAborted}) {
      controller.OnFtpStatus(state, job);
    }
    job.message = "Can't connect to site 127.0.0.1:1";
    controller.OnFtpStatus(kFtpFailed, job);
  });  // the worker never waits for the main thread
  worker.join();
  // The failure is reported last, so once its line is last in the log the earlier lines have
  // arrived too.
  ASSERT_TRUE(PumpUntil([] {
    const auto messages = LogFileMessages();
    return !messages.empty() && messages.back().starts_with("++ Erreur");
  }));
  std::vector<std::string> ftpLines;
  for (const std::string& message : LogFileMessages()) {
    if (message.starts_with("++ ")) ftpLines.push_back(message);
  }
  EXPECT_THAT(ftpLines, ElementsAre("++ Démarrage transfert FTP [race.zip]",
                                    "++ Transfert FTP terminé [race.zip]",
                                    "++ Erreur transfert FTP [race.zip] : Can't connect to site "
                                    "127.0.0.1:1"));
}

// Stub progress window that records each title and never asks to stop, so an import always runs to
// its end.
class CQuietProgress : public IImportProgressWindow {
 public:
  void Open(const std::string& title) override { titles.push_back(title); }
  void SetText(const std::string& /*text*/) override {}
  bool StopPressed() override { return false; }
  void Close() override {}
  std::vector<std::string> titles;
};

// A merge import of two detections for box 12 adds them to the global result list and enables
// export, but writes nothing to the journal file.
TEST_F(MainControllerTest, ImportedDetectionsJoinTheListButNotTheJournalAndCount) {
  CMainController& controller = Open();
  EXPECT_FALSE(controller.CounterState().exportEnabled);
  CImportRequest request;
  request.action = kImportMerge;
  request.boxId = "12";
  for (int i = 0; i < 2; ++i) {
    CDetection detection;
    detection.bib = std::to_string(7 + i);
    detection.timeOfDay = CChrono(10 * 3600 + i, 0);
    detection.moment = CChrono(1781258400 + i, 0);
    request.detections.push_back(detection);
  }
  CQuietProgress progress;
  ASSERT_TRUE(controller.ImportDetections(request, progress));
  EXPECT_EQ(ValidResultCount(), 2);
  EXPECT_TRUE(controller.CounterState().exportEnabled);
  EXPECT_EQ(Journal(), "");
  EXPECT_THAT(progress.titles, ElementsAre("Importing TimingSense detections"));
  EXPECT_THAT(LogFileMessages(), Contains("+++ 2 detections to import for box 12"));
}

// The port comes from a server closed right away, so nothing listens there and every attempt
// fails. With a 1 s reconnection window, the box first shows the reconnecting image. Then the
// thread ends with the link inactive and the not-connected image, after logging both the attempt
// and the failure.
TEST_F(MainControllerTest, NoConnectorGivesAttemptsUntilTheWindowCloses) {
  AppSettings().GBoxReconnectSeconds = 1;
  WriteIntSetting("Settings", "GBoxReconnectSeconds", 1);
  int port = 0;
  {
    CLoopbackServer closed;  // a free port where nothing listens afterwards
    port = closed.Port();
  }
  Configure(port);
  CMainController& controller = Open();
  controller.BoxMenuConnect();
  ASSERT_TRUE(PumpUntil([&] { return controller.ShowBoxState().image == kImageBoxReconnecting; }));
  ASSERT_TRUE(PumpUntil(
      [&] { return !controller.Box().IsThreadRunning() && !controller.Box().Link().IsActive(); }));
  const std::string label = "Box 1 [1:" + std::to_string(port) + " 1]";
  const auto messages = LogFileMessages();
  EXPECT_THAT(messages, Contains("+ " + label + " : Attempt to connect during 1 seconds"));
  EXPECT_THAT(messages, Contains("######## ## " + label + " : Cannot connect on 127.0.0.1:" +
                                 std::to_string(port) + ". DetectorId 1 : Unable to Connect"));
  EXPECT_EQ(controller.ShowBoxState().image, kImageBoxNotConnected);
}

}  // namespace

namespace {

// Stub keyboard that always reports Scroll Lock on and Ctrl up.
class CScrollLock : public IKeyboardState {
 public:
  bool ScrollLockOn() const override { return true; }
  bool CtrlHeld() const override { return false; }
};

// Stub voice that appends each spoken text to a list owned by the test, so the list must outlive
// the voice.
class CVoiceLog : public ISpeechVoice {
 public:
  explicit CVoiceLog(std::vector<std::string>& said) : m_said(said) {}
  void Speak(const std::string& text) override { m_said.push_back(text); }

 private:
  std::vector<std::string>& m_said;
};

// Points the direct host and port at a local loopback server and raises the log levels to 100.
class DirectLinkTest : public MainControllerTest {
 protected:
  void SetUp() override {
    MainControllerTest::SetUp();
    SetCurrentLogLevel(100);
    AppSettings().Host.Set("127.0.0.1");
    AppSettings().Port = m_korvan.Port();
    AppSettings().ReconnectSeconds = 15;
    WriteIntSetting("Settings", "LogWinLevel", 100);  // the link's own lines are at level 80
  }
  // The direct connection is stopped before the base TearDown destroys the controller.
  void TearDown() override {
    StopDirectConnection();
    MainControllerTest::TearDown();
  }
  // Like Open, but gives the controller the stub keyboard and a voice factory before Open is
  // called.
  CMainController& OpenWithVoice() {
    m_controller = std::make_unique<CMainController>(m_prompts, m_sounds, m_journal);
    m_controller->SetKeyboard(&m_keyboard);
    m_controller->SetVoiceFactory([this] { return std::make_unique<CVoiceLog>(m_said); });
    AttachLogWindow(nullptr);
    m_controller->Open();
    return *m_controller;
  }
  CLoopbackServer m_korvan;
  CScrollLock m_keyboard;
  std::vector<std::string> m_said;
};

// After the toggle, the server must receive seven query lines in a fixed order. A box detection is
// then forwarded as one AddZidClock line carrying the translated bib and the time. A result record
// sent twice gives two summary lines but only one spoken name, and the log gets both the
// unknown-runner line and the raw answer line.
TEST_F(DirectLinkTest, OpeningQueriesForwardedDetectionsAndDecodedAnswers) {
  CLoopbackServer box;
  Configure(box.Port());
  CMainController& controller = OpenWithVoice();
  controller.DirectToggle(true);
  ASSERT_TRUE(m_korvan.Accept());
  // The direct image turns on once the link is up; the queries are then read back from the server.
  ASSERT_TRUE(PumpUntil([&] { return controller.DirectImage() == kImageDirectOn; }));
  const std::string queries =
      "GetMode()\r\nGetUserName()\r\nGetCompetitionName()\r\nGetFilename()\r\nGetVersion()\r\n"
      "GetPrintableVersion()\r\nGetDetectorList()\r\n";
  std::string received;
  ASSERT_TRUE(PumpUntil([&] {
    received = m_korvan.Receive(queries.size(), std::chrono::milliseconds(0));
    return received.size() >= queries.size();
  }));
  EXPECT_EQ(received, queries);

  controller.ConnectCommand();
  EXPECT_THAT(m_said, ElementsAre("Let us go"));
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(box.Send(DetectionLine(1001, 1)));
  // The comparison covers everything received since the start, so the queries come before the
  // forwarded line.
  const std::string forwarded = queries + "AddZidClock(1\tFinish\t123\t1\t10:00:01.50)\r\n";
  ASSERT_TRUE(PumpUntil([&] {
    received = m_korvan.Receive(forwarded.size(), std::chrono::milliseconds(0));
    return received.size() >= forwarded.size();
  }));
  EXPECT_EQ(received, forwarded);

  // A kv04 result: runner fields, a summary entry, the name spoken once.
  const std::string record =
      "kv04\\1\\12\\2\\11\\123\\Martin\\Paul\\M\\SEM\\Senior\\Club\\01:02:03\\-\\3\n";
  ASSERT_TRUE(m_korvan.Send(record + record + "ERR:202\n"));
  ASSERT_TRUE(PumpUntil([&] { return controller.SummaryPane().LineCount() == 2; }));
  // The runner field puts the first name before the last name and pads them with spaces to 30
  // characters.
  EXPECT_EQ(controller.RunnerInfo().runner, "Paul Martin                   ");
  EXPECT_EQ(controller.RunnerInfo().time, "01:02:03");
  EXPECT_EQ(controller.RunnerInfo().rank, "12nd - 11st M - 2nd SEM");
  EXPECT_THAT(m_said, ElementsAre("Let us go", "Paul  Martin"));
  ASSERT_TRUE(PumpUntil([&] {
    const auto messages = LogFileMessages();
    return std::find(messages.begin(), messages.end(), "$$$ Unknown runner") != messages.end();
  }));
  EXPECT_THAT(LogFileMessages(), Contains(">>> ERR:202<LF><CR>"));
}

// The answer sent here must bring up the incompatibility message, turn the toggle off, and close
// the client socket within the 2 s wait.
TEST_F(DirectLinkTest, OldKorvanIsDroppedOneSecondLater) {
  CMainController& controller = Open();
  controller.DirectToggle(true);
  ASSERT_TRUE(m_korvan.Accept());
  ASSERT_TRUE(m_korvan.Send("NFO:27 4,3,9,0\n"));
  ASSERT_TRUE(PumpUntil([&] { return !m_prompts.messages.empty(); }, 5000));
  EXPECT_THAT(m_prompts.messages,
              ElementsAre("Your Korvan version is not compatible with this Lumetra version!"));
  EXPECT_FALSE(controller.DirectToggleOn());
  EXPECT_FALSE(IsDirectConnected());
  EXPECT_TRUE(m_korvan.WaitClientClosed(std::chrono::seconds(2)));
}

// A loss on the server side while the toggle is on plays the loss sound, shows the balloon and
// logs the loss. A stop by the operator after reconnecting only logs the disconnection, and the
// alert sound has been played by then. As a result, the loss sound is counted exactly once.
TEST_F(DirectLinkTest, LossWhileOnRaisesTheAlarmAndOperatorsStopDoesNot) {
  CMainController& controller = Open();
  controller.DirectToggle(true);
  ASSERT_TRUE(m_korvan.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.DirectImage() == kImageDirectOn; }));
  m_korvan.CloseClient();
  ASSERT_TRUE(PumpUntil([&] { return !controller.DirectToggleOn(); }));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundDirectLost));
  EXPECT_EQ(controller.Balloon(), "Direct connection to Korvan-Pro lost!");
  EXPECT_THAT(LogFileMessages(), Contains("######## Direct connection to Korvan-Pro lost!"));

  controller.DirectToggle(true);
  // A second accept shows that the toggle can be turned on again after a loss.
  ASSERT_TRUE(m_korvan.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.DirectImage() == kImageDirectOn; }));
  controller.DirectToggle(false);
  ASSERT_TRUE(PumpUntil([&] {
    const auto messages = LogFileMessages();
    return std::find(messages.begin(), messages.end(), "+ Disconnection from Korvan-Pro...") !=
           messages.end();
  }));
  EXPECT_THAT(m_sounds.Played(), Contains(kSoundAlert));
  const std::vector<int> played = m_sounds.Played();
  EXPECT_EQ(std::count(played.begin(), played.end(), kSoundDirectLost), 1);
}

}  // namespace

namespace {

// Records the delay from just before Open to each ConfigurationDue signal. Pumping 300 ms more
// after the first signal must bring no second one.
TEST_F(MainControllerTest, ConfigurationIsDueOnceATenthOfASecondAfterOpening) {
  const auto opened = std::chrono::steady_clock::now();
  CMainController& controller = Open();
  std::vector<std::chrono::steady_clock::duration> due;
  QObject::connect(&controller, &CMainController::ConfigurationDue,
                   [&] { due.push_back(std::chrono::steady_clock::now() - opened); });
  ASSERT_TRUE(PumpUntil([&] { return !due.empty(); }, 3000));
  PumpFor(300);
  ASSERT_EQ(due.size(), 1u);                         // once per start
  EXPECT_GE(due[0], std::chrono::milliseconds(90));  // a coarse timer may be 5 % early
}

// An exit right after Open must cancel the pending signal: 300 ms of pumping, well past the tenth
// of a second, brings none.
TEST_F(MainControllerTest, AnExitBeforeTheConfigurationIsDueCancelsIt) {
  CMainController& controller = Open();
  int due = 0;
  QObject::connect(&controller, &CMainController::ConfigurationDue, [&] { ++due; });
  EXPECT_TRUE(controller.Exit(true));
  PumpFor(300);
  EXPECT_EQ(due, 0);
}

}  // namespace
