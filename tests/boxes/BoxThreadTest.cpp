// The box acquisition thread against a real peer on 127.0.0.1, with a host that records what
// the thread posts, plays and hands out.

#include "boxes/BoxThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "LoopbackPeer.h"
#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/OperatorPrompts.h"
#include "base/SettingsCatalogue.h"
#include "base/Sounds.h"
#include "boxes/IpicoBox.h"
#include "boxes/LastBoxDetectionList.h"
#include "boxes/TSensePendingQueue.h"
#include "boxes/TSenseProtocol.h"
#include "boxes/TcpComBox.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Polls until the condition holds; false when it still does not after the time-out.
bool Eventually(const std::function<bool()>& condition, milliseconds timeout = milliseconds(5000)) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (!condition()) {
    // The condition is tested before the deadline on every round, so it is always tried at least
    // once, and the last try can fall just after the deadline.
    if (Clock::now() > deadline) return false;
    // Sleeps 2 ms between tries.
    std::this_thread::sleep_for(milliseconds(2));
  }
  return true;
}

// One PostBoxState call; the defaulted == lets EXPECT_EQ compare whole vectors of posts.
struct CPost {
  int boxNumber;
  int lost;
  bool operator==(const CPost&) const = default;
};

// Lets gtest print posts when a comparison fails.
std::ostream& operator<<(std::ostream& out, const CPost& post) {
  return out << "{" << post.boxNumber << ", " << post.lost << "}";
}

// A detection as a JSON line would give it; only Describe matters to the thread.
CTSenseDetection Detection(const std::string& chip) {
  // Every field but the chip is fixed, so two detections' Describe texts differ only by chip.
  CTSenseDetection detection;
  detection.timingPoint = "Finish";
  detection.chip = chip;
  detection.moment = "2026-06-10 10:00:00";
  detection.type = 2;
  return detection;
}

// Stands for the main window. Each sink it makes records its lines and, like the intake, takes
// detections from the pending queue: a line "chips a b c" gives a, b and c, hands out a at
// once and leaves b and c queued; a "<buffered-detection>" line hands out the queue's head.
class CRecordingHost : public IBoxThreadHost {
 public:
  // One record per MakeLineSink call, in call order, so Sink(1) is the sink of the second thread
  // start.
  struct CSinkRecord {
    std::string logLabel;
    std::string linkLabel;
    // The cache's size when the sink was made, used to show the cache was cleared before that.
    std::size_t cacheCountAtStart = 0;
    // The kernel id of the thread that made the sink, which is the box thread.
    pid_t threadId = 0;
    std::vector<std::string> lines;
    std::vector<std::size_t> cacheCounts;  // the cache's size as each line came
  };

  // Every recorder takes m_mutex, since the box thread posts while the test thread reads through
  // the accessors.
  void PostBoxState(int boxNumber, int lost) override {
    std::lock_guard lock(m_mutex);
    m_posts.push_back({boxNumber, lost});
  }
  void PostSound(int resource) override {
    std::lock_guard lock(m_mutex);
    m_sounds.push_back(resource);
  }
  void PostConnectAttempt(int boxNumber, bool connected, std::string alertText) override {
    std::lock_guard lock(m_mutex);
    m_attempts.push_back({boxNumber, connected, std::move(alertText)});
  }
  void PostBoxThreadEnded(int boxNumber) override {
    std::lock_guard lock(m_mutex);
    m_ended.push_back(boxNumber);
    // Takes a snapshot of the post count at the end, so a test can see whether any state post came
    // after it.
    m_postsAtEnd = m_posts.size();
  }
  std::unique_ptr<IBoxLineSink> MakeLineSink(CTSensePendingQueue& queue,
                                             CLastBoxDetectionList& cache,
                                             const std::string& logLabel,
                                             const std::string& linkLabel) override {
    std::lock_guard lock(m_mutex);
    // gettid() here gives the box thread's id, because MakeLineSink runs on that thread.
    m_sinks.push_back({logLabel, linkLabel, cache.Count(), gettid(), {}, {}});
    // The sink holds an index rather than a pointer into m_sinks, because a later push_back may
    // reallocate the vector; it looks up its record under the lock each time.
    return std::make_unique<CSink>(*this, m_sinks.size() - 1, queue, cache);
  }

  // The accessors return copies taken under the lock, so a test can inspect them while the thread
  // keeps appending.
  std::vector<CPost> Posts() const {
    std::lock_guard lock(m_mutex);
    return m_posts;
  }
  std::vector<int> Sounds() const {
    std::lock_guard lock(m_mutex);
    return m_sounds;
  }
  struct CAttempt {
    int boxNumber;
    bool connected;
    std::string alertText;
  };
  std::vector<CAttempt> Attempts() const {
    std::lock_guard lock(m_mutex);
    return m_attempts;
  }
  std::vector<int> Ended() const {
    std::lock_guard lock(m_mutex);
    return m_ended;
  }
  // How many state posts came before the end was posted.
  std::size_t PostsAtEnd() const {
    std::lock_guard lock(m_mutex);
    return m_postsAtEnd;
  }
  std::size_t SinkCount() const {
    std::lock_guard lock(m_mutex);
    return m_sinks.size();
  }
  CSinkRecord Sink(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    // An index out of range gives an empty record, so polling Sink(0).lines before any sink exists
    // sees size 0.
    return index < m_sinks.size() ? m_sinks[index] : CSinkRecord{};
  }

 private:
  class CSink : public IBoxLineSink {
   public:
    CSink(CRecordingHost& host, std::size_t index, CTSensePendingQueue& queue,
          CLastBoxDetectionList& cache)
        : m_host(host), m_index(index), m_queue(queue), m_cache(cache) {}
    // Like the intake, on the box thread: each line's text goes to the cache.
    void HandleLine(const std::string& line, uint32_t /*takenAtTick*/) override {
      {
        // The count is taken before this line is added to the cache: for lines "x", "y", a clear,
        // then "z", the counts are 0, 1, 0.
        std::lock_guard lock(m_host.m_mutex);
        m_host.m_sinks[m_index].lines.push_back(line);
        m_host.m_sinks[m_index].cacheCounts.push_back(m_cache.Count());
      }
      m_cache.Update(line, CChrono());
      // substr(6) drops "chips ", so "chips a b c" pushes a, b and c.
      if (line.starts_with("chips ")) {
        std::istringstream chips(line.substr(6));
        std::string chip;
        while (chips >> chip) m_queue.Push(Detection(chip));
      }
      CTSenseDetection handedOut;
      // Each line takes one detection off the queue: after "chips a b c" it takes a and leaves b
      // and c, and each pseudo line the thread builds for them takes the next one.
      m_queue.Pop(handedOut);
    }

   private:
    CRecordingHost& m_host;
    std::size_t m_index;
    CTSensePendingQueue& m_queue;
    CLastBoxDetectionList& m_cache;
  };

  // mutable so the const accessors can lock it.
  mutable std::mutex m_mutex;
  std::vector<CPost> m_posts;
  std::vector<int> m_sounds;
  std::vector<CAttempt> m_attempts;
  std::vector<int> m_ended;
  std::size_t m_postsAtEnd = 0;
  std::vector<CSinkRecord> m_sinks;
};

// What the main window does: asks the thread to end, and joins it once it has ended.
bool StopAndReap(CIpicoBox& box, milliseconds timeout = milliseconds(5000)) {
  // Reaps only once the thread reports it has stopped running; on a time-out it returns false
  // without reaping.
  RequestBoxThreadStop(box);
  const bool ended = Eventually([&] { return !box.IsThreadRunning(); }, timeout);
  if (ended) ReapBoxThread(box);
  return ended;
}

class CRecordingPrompts : public IOperatorPrompts {
 public:
  // Records the question and always answers no.
  bool AskYesNo(const std::string& text, EPromptIcon /*icon*/, bool /*defaultNo*/) override {
    questions.push_back(text);
    return false;
  }
  void ShowMessage(const std::string& text, EPromptIcon /*icon*/) override {
    messages.push_back(text);
  }
  std::vector<std::string> questions;
  std::vector<std::string> messages;
};

class BoxThreadTest : public ::testing::Test {
 protected:
  // Logs to the file only, at level 100, in English. The short connection time-out, 5 s reconnect
  // window and 1 ms read delta show up in the expected log texts.
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(100);
    SetFrenchLanguage(false);
    CSettingsValues& settings = AppSettings();
    settings.GTSenseConnectionTimeout = 2;
    settings.GBoxReconnectSeconds = 5;
    settings.GTSenseReadMsDelta = 1;
    m_box.Load(0);  // box number 1; the settings file has no box
    UsePort(m_listener.Port());
  }
  void TearDown() override {
    // Stops and reaps any thread a test left running, then restores English for the next test.
    StopAndReap(m_box);
    SetFrenchLanguage(false);
  }

  void UsePort(int port) {
    m_port = port;
    m_box.SetParameters("31", "127.0.0.1", port);
  }
  std::string LinkLabel() const { return "[1:" + std::to_string(m_port) + " 31]"; }
  std::string LogLabel() const { return "Box 1 " + LinkLabel(); }
  std::string Line(const std::string& text) const { return "+ " + LogLabel() + " : " + text; }
  std::string Initialized() const {
    return "+ Box 1 initialized on 127.0.0.1:" + std::to_string(m_port) + ". Detector Id. 31";
  }
  std::string CannotConnect(const std::string& reason) const {
    return "## " + LogLabel() + " : Cannot connect on 127.0.0.1:" + std::to_string(m_port) +
           ". DetectorId 31 : " + reason;
  }

  // Starts the thread and waits until it reads from the peer it connected to.
  CLoopbackPeer StartConnected() {
    // A sink is made only once the thread has connected and starts reading, so waiting for one
    // means the connect phase is over.
    EXPECT_TRUE(StartBoxThread(m_box, m_host));
    CLoopbackPeer peer = m_listener.Accept();
    EXPECT_TRUE(peer.Valid());
    EXPECT_TRUE(Eventually([&] { return m_host.SinkCount() > 0; }));
    return peer;
  }

  CDataDirScope m_data;
  CLoopbackListener m_listener;
  CRecordingHost m_host;
  int m_port = 0;
  CIpicoBox m_box;  // last: its thread ends before the host and the listener go
};

// --- Reading ---

TEST_F(BoxThreadTest, ConnectsAndHandsEveryLineInOrderToItsSink) {
  // Puts an entry in the cache before the start, so cacheCountAtStart can show it was cleared.
  m_box.Cache().Update("old", CChrono());
  const CLoopbackPeer peer = StartConnected();
  // CR ends a line. The LF after the second CR starts the third line, so it reads "\nthird", and
  // that line completes only with the CR of the next send.
  ASSERT_TRUE(peer.Send("first\rsecond\r\nthird"));
  ASSERT_TRUE(peer.Send("\r"));
  ASSERT_TRUE(Eventually([&] { return m_host.Sink(0).lines.size() == 3; }));

  const CRecordingHost::CSinkRecord sink = m_host.Sink(0);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"first", "second", "\nthird"}));
  EXPECT_EQ(sink.logLabel, LogLabel());
  EXPECT_EQ(sink.linkLabel, LinkLabel());
  EXPECT_EQ(sink.cacheCountAtStart, 0u);  // cleared before the sink was made
  // The sink was made on the box thread, not on the test thread.
  EXPECT_NE(sink.threadId, gettid());
  EXPECT_EQ(m_host.Posts(), (std::vector<CPost>{{1, 0}}));
  EXPECT_EQ(m_host.Sounds(), (std::vector<int>{kSoundBoxConnected}));
  EXPECT_TRUE(m_box.IsConnected());
  EXPECT_FALSE(m_box.IsConnecting());
  // A second start is refused while the box's thread runs.
  EXPECT_FALSE(StartBoxThread(m_box, m_host));  // one thread per box

  ASSERT_TRUE(StopAndReap(m_box));
  EXPECT_FALSE(m_box.IsConnected());
  EXPECT_TRUE(peer.WaitForEnd(2000));
  // The end is posted once, after every other post.
  EXPECT_EQ(m_host.Ended(), std::vector<int>{1});
  // The end post is the last one: no state post comes after it.
  EXPECT_EQ(m_host.PostsAtEnd(), m_host.Posts().size());
  std::vector<std::string> expected = {
      Line("Attempt to connect during 5 seconds"),
      Initialized(),
      Line("Connection successful"),
      Line("Starting thread - check-ms: 1ms"),
      Line("Disconnection requested"),
      Line("Thread stopped"),
      Line("Clear detections cache"),
  };
  std::vector<CPost> posts = {{1, 0}, {1, 0}};
  // A stop that lands between a wait that timed out and the loop's test ends the loop before
  // the closed link is seen: then neither the line nor its post come.
  if (m_host.Posts().size() == 1) {
    // Index 4 is the "Disconnection requested" line.
    expected.erase(expected.begin() + 4);
    posts.pop_back();
  }
  EXPECT_EQ(m_host.Posts(), posts);
  EXPECT_EQ(LogFileMessages(), expected);
}

TEST_F(BoxThreadTest, EachThreadStartGetsANewSink) {
  const CLoopbackPeer first = StartConnected();
  ASSERT_TRUE(first.Send("one\r"));
  ASSERT_TRUE(Eventually([&] { return m_host.Sink(0).lines.size() == 1; }));
  ASSERT_TRUE(StopAndReap(m_box));

  const CLoopbackPeer second = StartConnected();
  ASSERT_TRUE(second.Send("two\r"));
  ASSERT_TRUE(Eventually([&] { return m_host.Sink(1).lines.size() == 1; }));
  EXPECT_EQ(m_host.SinkCount(), 2u);
  EXPECT_EQ(m_host.Sink(0).lines, std::vector<std::string>{"one"});
  EXPECT_EQ(m_host.Sink(1).lines, std::vector<std::string>{"two"});
}

TEST_F(BoxThreadTest, QueuedDetectionsComeBackAsPseudoLinesBeforeTheNextRead) {
  const CLoopbackPeer peer = StartConnected();
  ASSERT_TRUE(peer.Send("chips a b c\rchips d e\r"));
  ASSERT_TRUE(Eventually([&] { return m_host.Sink(0).lines.size() == 5; }));
  // Each queued detection comes back as a line made of kBufferedDetection, a space and the
  // detection's Describe text.
  const std::string pseudo = std::string(kBufferedDetection) + " ";
  // b and c arrive before the thread reads "chips d e", so queued detections are served before the
  // next read. d is taken by its own line, and only e comes back.
  EXPECT_EQ(m_host.Sink(0).lines, (std::vector<std::string>{
                                      "chips a b c",
                                      pseudo + Detection("b").Describe(),
                                      pseudo + Detection("c").Describe(),
                                      "chips d e",
                                      pseudo + Detection("e").Describe(),
                                  }));
  std::this_thread::sleep_for(milliseconds(50));
  // Once the queue is empty, no more pseudo lines come.
  EXPECT_EQ(m_host.Sink(0).lines.size(), 5u);  // nothing more once the queue is empty
}

// --- End of the link ---

TEST_F(BoxThreadTest, ALostLinkIsReportedOnceAndEndsTheThread) {
  struct CCase {
    const char* what;
    std::function<void(CLoopbackPeer&, CIpicoBox&)> end;
    // The lost value expected in the single state post: 1 when the peer ends the link, 0 when the
    // operator disconnects.
    int lost;
    std::string report;
  };
  const std::vector<CCase> cases = {
      {"peer closes", [](CLoopbackPeer& p, CIpicoBox&) { p.Close(); }, 1,
       "######## ## " + LogLabel() + " : Box reception failed"},
      {"peer resets", [](CLoopbackPeer& p, CIpicoBox&) { p.Reset(); }, 1,
       "######## ## " + LogLabel() + " : Box reception failed"},
      {"operator disconnects", [](CLoopbackPeer&, CIpicoBox& b) { b.RequestDisconnect(); }, 0,
       Line("Disconnection requested")},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the log so each case compares only its own lines.
    WriteWholeFile(LogFile(), "");
    // A fresh host per case, so posts, sinks and the end are counted per case.
    CRecordingHost host;
    // Connected by the connect command first: the thread skips its connect phase.
    ASSERT_TRUE(ConnectBox(m_box, nullptr));
    ASSERT_TRUE(StartBoxThread(m_box, host));
    CLoopbackPeer peer = m_listener.Accept();
    ASSERT_TRUE(Eventually([&] { return host.SinkCount() == 1; }));

    c.end(peer, m_box);
    ASSERT_TRUE(Eventually([&] { return !m_box.IsThreadRunning(); }));
    // The loss or disconnection is the only post, and no sound plays, because the connect command
    // made the connection, not the thread.
    EXPECT_EQ(host.Posts(), (std::vector<CPost>{{1, c.lost}}));
    EXPECT_TRUE(host.Sounds().empty());
    EXPECT_FALSE(m_box.IsConnected());
    // The disconnect request stays set only when the operator asked for it.
    EXPECT_EQ(m_box.IsDisconnectRequested(), c.lost == 0);
    EXPECT_EQ(LogFileMessages(), (std::vector<std::string>{
                                     Initialized(),
                                     Line("Starting thread - check-ms: 1ms"),
                                     c.report,
                                     Line("Thread stopped"),
                                     Line("Clear detections cache"),
                                 }));
    // Stopping a thread that has already ended adds no post, and its end was posted once.
    ASSERT_TRUE(StopAndReap(m_box));
    EXPECT_EQ(host.Posts().size(), 1u);
    EXPECT_EQ(host.Ended(), std::vector<int>{1});
  }
}

// Throws where a read would fail in an unforeseen way.
class CThrowingLink : public CTcpComBox {
 public:
  int ReadLine(std::string& /*text*/) override { throw std::runtime_error("unforeseen"); }
};

TEST_F(BoxThreadTest, AnExceptionWhileReadingEndsTheLinkAsALoss) {
  // The box now holds the throwing link; UsePort sets the host and port again after the
  // replacement.
  ASSERT_TRUE(m_box.ReplaceLink(std::make_unique<CThrowingLink>()));
  UsePort(m_listener.Port());
  const CLoopbackPeer peer = StartConnected();
  ASSERT_TRUE(peer.Send("x\r"));
  ASSERT_TRUE(Eventually([&] { return !m_box.IsThreadRunning(); }));
  // The first post is the connection, with lost 0; the exception is then reported as a loss, with
  // lost 1.
  EXPECT_EQ(m_host.Posts(), (std::vector<CPost>{{1, 0}, {1, 1}}));
  const std::vector<std::string> log = LogFileMessages();
  ASSERT_EQ(log.size(), 8u);
  // The exception and the reception failure follow the four lines of a normal connect and start.
  EXPECT_EQ(log[4], Line("Exception caught in ReadAvailable"));
  EXPECT_EQ(log[5], "######## ## " + LogLabel() + " : Box reception failed");
  EXPECT_FALSE(m_box.IsConnected());
}

// --- Connect phase ---

TEST_F(BoxThreadTest, WithoutAPeerTheThreadGivesUpAfterItsConnectWindow) {
  // A local port that refuses connections, so each attempt fails quickly.
  const CRefusingPort refusing;
  UsePort(refusing.Port());
  // A 1 s window keeps the test short.
  AppSettings().GBoxReconnectSeconds = 1;
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(StartBoxThread(m_box, m_host));
  // Active while it tries, though no socket is open.
  EXPECT_TRUE(Eventually([&] { return m_box.Link().IsActive(); }));
  EXPECT_FALSE(m_box.IsConnected());
  ASSERT_TRUE(Eventually([&] { return !m_box.IsThreadRunning(); }, milliseconds(10000)));
  // Six checks 500 ms apart, then the window of 1 s is over.
  EXPECT_GE(Clock::now() - start, milliseconds(2900));
  // Seven state posts, none a loss, and no sink or sound, because the thread never connected.
  EXPECT_EQ(m_host.Posts(), std::vector<CPost>(7, CPost{1, 0}));
  EXPECT_TRUE(m_host.Sounds().empty());
  EXPECT_EQ(m_host.SinkCount(), 0u);
  EXPECT_FALSE(m_box.IsConnecting());
  EXPECT_FALSE(m_box.Link().IsActive());
  // The whole window logs a single start line and a single alert, however many attempts it made.
  EXPECT_EQ(LogFileMessages(), (std::vector<std::string>{
                                   Line("Attempt to connect during 1 seconds"),
                                   "######## " + CannotConnect("Unable to Connect"),
                               }));
}

TEST_F(BoxThreadTest, StoppingWhileConnectingEndsTheThreadWithoutAPost) {
  const CRefusingPort refusing;
  UsePort(refusing.Port());
  // A 30 s window means only the stop can end the thread within the 3 s reap time-out below.
  AppSettings().GBoxReconnectSeconds = 30;
  ASSERT_TRUE(StartBoxThread(m_box, m_host));
  // The first post shows the connect phase has begun.
  ASSERT_TRUE(Eventually([&] { return !m_host.Posts().empty(); }));

  const Clock::time_point start = Clock::now();
  RequestBoxThreadStop(m_box);
  // Asking for the stop returns at once; the thread ends later, on its own.
  EXPECT_LT(Clock::now() - start, milliseconds(50));  // the request never waits
  ASSERT_TRUE(StopAndReap(m_box, milliseconds(3000)));
  EXPECT_FALSE(m_box.IsConnecting());
  // Any posts made are state posts without a loss.
  for (const CPost& post : m_host.Posts()) EXPECT_EQ(post, (CPost{1, 0}));
  EXPECT_EQ(LogFileMessages(), (std::vector<std::string>{
                                   Line("Attempt to connect during 30 seconds"),
                                   "######## " + CannotConnect("Unable to Connect"),
                                   Line("Thread stopped. Could not connect"),
                               }));
}

// Holds each connect attempt until the test lets it go.
class CGatedLink : public CTcpComBox {
 public:
  // Signals that it has been entered, waits up to 5 s for Release, then connects for real with the
  // stop flag cleared.
  bool Connect(std::string& error) override {
    {
      std::unique_lock lock(m_mutex);
      m_entered = true;
      m_changed.notify_all();
      // With its predicate and 5 s limit, the wait returns even if Release never comes, so a
      // failing test does not hang.
      m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_open; });
    }
    // Stands for an attempt that connected just before the stop came: it is not cut short.
    SetStopFlag(nullptr);
    return CTcpComBox::Connect(error);
  }
  bool WaitEntered() {
    std::unique_lock lock(m_mutex);
    // True once the box thread is inside Connect; false after 5 s.
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_entered; });
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_entered = false;
  bool m_open = false;
};

TEST_F(BoxThreadTest, AStopAskedWhileConnectingHoldsEvenWhenTheConnectionSucceeds) {
  auto link = std::make_unique<CGatedLink>();
  // The reference is taken before the unique_ptr moves into the box, which then owns the link.
  CGatedLink& gate = *link;
  ASSERT_TRUE(m_box.ReplaceLink(std::move(link)));
  UsePort(m_listener.Port());
  ASSERT_TRUE(StartBoxThread(m_box, m_host));
  // Makes sure the stop below lands while the attempt is held.
  ASSERT_TRUE(gate.WaitEntered());

  // The stop is asked while the link is not connected yet; the connection then succeeds.
  RequestBoxThreadStop(m_box);
  gate.Release();
  const bool ended = Eventually([&] { return !m_box.IsThreadRunning(); });
  if (!ended) m_box.RequestDisconnect();  // it went on reading: end it so the test can report
  EXPECT_TRUE(ended);
  EXPECT_FALSE(m_box.IsConnected());
  // The connection is logged, but the thread stops before reading, with no "Disconnection
  // requested" line.
  EXPECT_EQ(LogFileMessages(), (std::vector<std::string>{
                                   Line("Attempt to connect during 5 seconds"),
                                   Initialized(),
                                   Line("Connection successful"),
                                   Line("Starting thread - check-ms: 1ms"),
                                   Line("Thread stopped"),
                                   Line("Clear detections cache"),
                               }));
}

// --- Texts, connect command, lifetime ---

TEST_F(BoxThreadTest, ConnectBoxLogsItsOutcomeAndRaisesOrHandsBackTheAlert) {
  const CRefusingPort refusing;
  struct CCase {
    const char* what;
    std::string host;
    int port;
    bool connected;
  };
  // The unknown host fails name lookup and gives "Error gethostbyname". With port 0 the call fails
  // without an alert or any log line.
  const std::vector<CCase> cases = {
      {"connected", "127.0.0.1", m_listener.Port(), true},
      {"refused", "127.0.0.1", refusing.Port(), false},
      {"unknown host", "no-such-host.invalid", 10000, false},
      {"no port", "127.0.0.1", 0, false},
  };
  for (const CCase& c : cases) {
    for (const bool handBack : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (handBack ? ", alert handed back" : ", alert raised"));
      WriteWholeFile(LogFile(), "");
      // Closes the link between runs, so each ConnectBox starts disconnected.
      m_box.Close();
      m_box.SetParameters("31", c.host, c.port);
      std::string failure;
      EXPECT_EQ(ConnectBox(m_box, handBack ? &failure : nullptr), c.connected);
      EXPECT_EQ(m_box.IsConnected(), c.connected);
      const std::string place = c.host + ":" + std::to_string(c.port);
      const std::string label =
          "Box 1 [" + c.host.substr(c.host.rfind('.') + 1) + ":" + std::to_string(c.port) + " 31]";
      std::string alert;
      std::vector<std::string> log;
      if (c.connected) {
        log = {"+ Box 1 initialized on " + place + ". Detector Id. 31"};
      } else if (c.port != 0) {
        const std::string reason =
            c.host == "127.0.0.1" ? "Unable to Connect" : "Error gethostbyname";
        alert = "## " + label + " : Cannot connect on " + place + ". DetectorId 31 : " + reason;
        // A handed-back alert goes only into failure; otherwise it is logged with the "######## "
        // prefix.
        if (!handBack) log = {"######## " + alert};
      }
      EXPECT_EQ(failure, handBack ? alert : "");
      EXPECT_EQ(LogFileMessages(), log);
    }
  }
}

// --- The connect command's one attempt ---

TEST_F(BoxThreadTest, OneAttemptWaitsAtTheGateUntilTheMainThreadLetsItRead) {
  // kOneAttempt makes the thread try once, report through PostConnectAttempt, and wait for
  // LetBoxThreadRead before it reads.
  ASSERT_TRUE(StartBoxThread(m_box, m_host, EBoxThreadStart::kOneAttempt));
  CLoopbackPeer peer = m_listener.Accept();
  ASSERT_TRUE(peer.Valid());
  ASSERT_TRUE(Eventually([&] { return m_host.Attempts().size() == 1; }));
  EXPECT_TRUE(m_host.Attempts()[0].connected);
  EXPECT_EQ(m_host.Attempts()[0].alertText, "");
  // The data waits in the socket while the gate is shut and is the first line read once it opens.
  ASSERT_TRUE(peer.Send("early\r"));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(m_host.SinkCount(), 0u);  // nothing is read before the gate opens
  EXPECT_TRUE(m_box.IsConnected());

  LetBoxThreadRead(m_box);
  ASSERT_TRUE(Eventually([&] { return m_host.Sink(0).lines.size() == 1; }));
  EXPECT_EQ(m_host.Sink(0).lines, std::vector<std::string>{"early"});
  // No connect window: the attempt is the command's; no connection sound from the thread.
  EXPECT_TRUE(m_host.Sounds().empty());
  // No state posts either: in this mode the outcome goes to PostConnectAttempt.
  EXPECT_TRUE(m_host.Posts().empty());
  ASSERT_TRUE(StopAndReap(m_box));
  EXPECT_EQ(LogFileMessages(), (std::vector<std::string>{
                                   Initialized(),
                                   Line("Starting thread - check-ms: 1ms"),
                                   Line("Disconnection requested"),
                                   Line("Thread stopped"),
                                   Line("Clear detections cache"),
                               }));
}

TEST_F(BoxThreadTest, AFailedOneAttemptHandsBackItsAlertAndEnds) {
  const CRefusingPort refusing;
  UsePort(refusing.Port());
  ASSERT_TRUE(StartBoxThread(m_box, m_host, EBoxThreadStart::kOneAttempt));
  ASSERT_TRUE(Eventually([&] { return m_host.Ended().size() == 1; }));
  ASSERT_EQ(m_host.Attempts().size(), 1u);
  EXPECT_FALSE(m_host.Attempts()[0].connected);
  EXPECT_EQ(m_host.Attempts()[0].alertText, CannotConnect("Unable to Connect"));
  // A failed attempt leaves the link inactive.
  EXPECT_FALSE(m_box.Link().IsActive());
  EXPECT_TRUE(m_host.Posts().empty());
  EXPECT_TRUE(LogFileMessages().empty());  // the main thread raises the alert
  // The thread has posted its end, so it can be reaped.
  ReapBoxThread(m_box);
}

TEST_F(BoxThreadTest, AStopAtTheGateClosesTheLinkWithoutReading) {
  ASSERT_TRUE(StartBoxThread(m_box, m_host, EBoxThreadStart::kOneAttempt));
  CLoopbackPeer peer = m_listener.Accept();
  ASSERT_TRUE(Eventually([&] { return m_host.Attempts().size() == 1; }));
  // A stop at the gate closes the link: the peer sees the end, and no sink is ever made.
  ASSERT_TRUE(StopAndReap(m_box));
  EXPECT_TRUE(peer.WaitForEnd(2000));
  EXPECT_EQ(m_host.SinkCount(), 0u);
  EXPECT_FALSE(m_box.IsConnected());
  EXPECT_EQ(m_host.Ended(), std::vector<int>{1});
}

TEST_F(BoxThreadTest, ACacheClearAskedByAnotherThreadIsServedByTheBoxThread) {
  const CLoopbackPeer peer = StartConnected();
  ASSERT_TRUE(peer.Send("x\ry\r"));
  ASSERT_TRUE(Eventually([&] { return m_host.Sink(0).lines.size() == 2; }));
  // Asked from the test thread; the box thread serves the clear before it hands "z", which is why
  // the counts read 0, 1, 0.
  m_box.RequestCacheClear();  // from this thread, while the box thread reads
  ASSERT_TRUE(peer.Send("z\r"));
  ASSERT_TRUE(Eventually([&] { return m_host.Sink(0).lines.size() == 3; }));
  EXPECT_EQ(m_host.Sink(0).cacheCounts, (std::vector<std::size_t>{0, 1, 0}));
}

TEST_F(BoxThreadTest, FrenchLabelsCarryTheKernelIdOfTheBoxThread) {
  SetFrenchLanguage(true);
  const CLoopbackPeer peer = StartConnected();
  const CRecordingHost::CSinkRecord sink = m_host.Sink(0);
  // The French log label starts with the box thread's kernel id in brackets.
  const std::string label =
      FormatText("[%d] Boîtier 1 %s", static_cast<int>(sink.threadId), LinkLabel().c_str());
  EXPECT_EQ(sink.logLabel, label);
  // The main thread's kernel id equals the process id, so a different id shows the label names
  // another thread.
  EXPECT_NE(sink.threadId, getpid());
  // Disconnects before the stop, so the log holds the disconnection line ahead of the stop lines.
  m_box.RequestDisconnect();
  ASSERT_TRUE(StopAndReap(m_box));
  EXPECT_EQ(
      LogFileMessages(),
      (std::vector<std::string>{
          "+ " + label + " : Tentative de connexion automatique pendant 5 secondes",
          "+ Boîtier 1 initialisé sur 127.0.0.1:" + std::to_string(m_port) + ". Id. Détecteur 31",
          "+ " + label + " : Connexion effectuée avec succès",
          "+ " + label + " : Démarrage thread - check-ms: 1ms",
          "+ " + label + " : Déconnexion demandée",
          "+ " + label + " : Arrêt thread",
          "+ " + label + " : Effacement du cache des détections",
      }));
}

TEST_F(BoxThreadTest, ABoxDestroyedWithItsThreadRunningStopsItFirst) {
  auto box = std::make_unique<CIpicoBox>();
  box->Load(0);
  box->SetParameters("31", "127.0.0.1", m_listener.Port());
  ASSERT_TRUE(StartBoxThread(*box, m_host));
  const CLoopbackPeer peer = m_listener.Accept();
  ASSERT_TRUE(peer.Valid());
  ASSERT_TRUE(Eventually([&] { return m_host.SinkCount() == 1; }));
  // Destroying the box while its thread reads must end that thread: the peer sees the link close,
  // and the last log line is the cache clear.
  box.reset();
  EXPECT_TRUE(peer.WaitForEnd(2000));
  const std::vector<std::string> log = LogFileMessages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), Line("Clear detections cache"));
}

}  // namespace
