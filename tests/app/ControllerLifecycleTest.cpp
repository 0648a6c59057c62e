// Operator commands at hostile moments of the box thread's life, against a real box on
// 127.0.0.1: each command returns at once, its sequence ends within a bounded time, and the
// state it leaves is consistent (never a connected link that nobody reads, never a restart
// after the operator stopped the box).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "ControllerFixture.h"
#include "base/Sounds.h"
#include "boxes/TcpComBox.h"
#include "support/LogLines.h"

namespace {

using Clock = std::chrono::steady_clock;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// A TCP link whose last close on the box thread (the thread's closing tail, after it reported
// the loss) waits until the test lets it go.
class CTailGatedLink : public CTcpComBox {
 public:
  explicit CTailGatedLink(std::thread::id mainThread) : m_mainThread(mainThread) {}
  ~CTailGatedLink() override { Release(); }

  bool Close() override {
    if (m_armed && std::this_thread::get_id() != m_mainThread && !IsConnected()) {
      std::unique_lock lock(m_mutex);
      m_inTail = true;
      m_changed.notify_all();
      m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; });
    }
    return CTcpComBox::Close();
  }
  // From now on (the link is connected and read), the thread's next close waits.
  void Arm() { m_armed = true; }
  bool InTail() {
    std::lock_guard lock(m_mutex);
    return m_inTail;
  }
  void Release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }

 private:
  const std::thread::id m_mainThread;
  std::atomic<bool> m_armed{false};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_inTail = false;
  bool m_released = false;
};

enum class EMoment { kLostPending, kClosingTail, kConnecting };
enum class ECommand { kExit, kConnect, kMenuDisconnect, kListReset };

const char* Name(EMoment moment) {
  switch (moment) {
    case EMoment::kLostPending:
      return "LostPending";
    case EMoment::kClosingTail:
      return "ClosingTail";
    case EMoment::kConnecting:
      return "Connecting";
  }
  return "";
}

const char* Name(ECommand command) {
  switch (command) {
    case ECommand::kExit:
      return "Exit";
    case ECommand::kConnect:
      return "Connect";
    case ECommand::kMenuDisconnect:
      return "MenuDisconnect";
    case ECommand::kListReset:
      return "ListReset";
  }
  return "";
}

// How the box should be once the command's sequence has ended.
enum class EEnd { kExited, kReading, kStopped, kStillConnecting };

struct CLifecycleCase {
  EMoment moment;
  ECommand command;
  EEnd end;
};

class ControllerLifecycleTest : public ControllerTest,
                                public ::testing::WithParamInterface<CLifecycleCase> {
 protected:
  // Brings the box thread to the moment of the case, without handling what it posts: the
  // command then meets the messages still on their way.
  void ReachMoment(EMoment moment) {
    CMainController& controller = *m_controller;
    if (moment == EMoment::kConnecting) {
      controller.BoxMenuConnect();
      ASSERT_TRUE(PumpUntil([&] { return controller.Box().Link().IsConnecting(); }));
      return;
    }
    controller.BoxMenuConnect();
    ASSERT_TRUE(m_box.Accept());
    ASSERT_TRUE(PumpUntil([&] { return controller.Box().IsConnected(); }));
    ASSERT_TRUE(m_box.Send(DetectionLine(1001, 1)));
    ASSERT_TRUE(PumpUntil([] { return ValidResultCount() == 1; }));
    if (m_gate) m_gate->Arm();
    m_box.CloseClient();
    if (moment == EMoment::kLostPending) {
      // The thread has ended; its loss and its end wait in the event queue.
      ASSERT_TRUE(WaitFor([&] { return !controller.Box().IsThreadRunning(); }));
    } else {
      ASSERT_TRUE(WaitFor([&] { return m_gate->InTail(); }));
      ASSERT_TRUE(controller.Box().IsThreadRunning());
    }
    ASSERT_FALSE(controller.Box().Link().IsActive());
  }

  void Run(ECommand command) {
    CMainController& controller = *m_controller;
    switch (command) {
      case ECommand::kExit:
        EXPECT_TRUE(controller.Exit(true));
        break;
      case ECommand::kConnect:
        controller.ConnectCommand();
        break;
      case ECommand::kMenuDisconnect:
        controller.BoxMenuDisconnect();
        break;
      case ECommand::kListReset:
        m_prompts.answers = {true};
        controller.ResetList();
        break;
    }
  }

  CLoopbackServer m_box;
  CTailGatedLink* m_gate = nullptr;
};

TEST_P(ControllerLifecycleTest, CommandEndsInBoundedTimeWithAConsistentState) {
  const CLifecycleCase c = GetParam();
  if (c.moment == EMoment::kConnecting) {
    int refused = 0;
    {
      CLoopbackServer gone;  // a free port where nothing listens afterwards
      refused = gone.Port();
    }
    Configure(refused);
  } else {
    Configure(m_box.Port());
  }
  CMainController& controller = Open();
  if (c.moment == EMoment::kClosingTail) {
    auto link = std::make_unique<CTailGatedLink>(std::this_thread::get_id());
    m_gate = link.get();
    ASSERT_TRUE(controller.Box().ReplaceLink(std::move(link)));
    controller.Box().SetParameters("1", "127.0.0.1", m_box.Port());
  }
  ReachMoment(c.moment);
  if (HasFatalFailure()) return;
  const std::size_t restartLines = [] {
    std::size_t n = 0;
    for (const std::string& m : LogFileMessages()) n += m.starts_with("APP FOUND UNEXPECTED");
    return n;
  }();

  const Clock::time_point start = Clock::now();
  Run(c.command);
  // The command itself never waits for the box thread.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  if (m_gate) {
    PumpFor(200);  // the command meets the thread still in its tail
    m_gate->Release();
  }

  switch (c.end) {
    case EEnd::kExited:
      ASSERT_TRUE(PumpUntil([&] { return controller.IsExitFinished(); }));
      EXPECT_FALSE(controller.IsBoxThreadRunning());
      EXPECT_FALSE(IsJournalOpen());
      EXPECT_FALSE(m_box.Accept(std::chrono::milliseconds(1500))) << "restarted after the exit";
      break;
    case EEnd::kReading:
      ASSERT_TRUE(PumpUntil([&] { return m_box.Accept(std::chrono::milliseconds(0)); }))
          << ::testing::PrintToString(LogFileMessages());
      ASSERT_TRUE(PumpUntil([&] { return controller.Box().IsConnected(); }));
      ASSERT_TRUE(m_box.Send(DetectionLine(1001, 30)));
      // A list reset opened a journal of its own: the current one gets the line.
      ASSERT_TRUE(PumpUntil(
          [&] { return ReadWholeFile(JournalPath()).find("10:00:30.50") != std::string::npos; }));
      EXPECT_TRUE(controller.IsBoxThreadRunning());
      break;
    case EEnd::kStopped:
      ASSERT_TRUE(PumpUntil([&] { return !controller.IsBoxThreadRunning(); }));
      EXPECT_FALSE(m_box.Accept(std::chrono::milliseconds(1500))) << "restarted after a stop";
      EXPECT_FALSE(controller.Box().Link().IsActive());
      break;
    case EEnd::kStillConnecting:
      PumpFor(700);
      EXPECT_TRUE(controller.Box().Link().IsConnecting());
      EXPECT_TRUE(controller.IsBoxThreadRunning());
      break;
  }
  PumpFor(600);  // the counter refresh
  // Never a link that nobody reads, and the toggle says what the link is.
  if (controller.Box().IsConnected()) {
    EXPECT_TRUE(controller.IsBoxThreadRunning());
  }
  if (!controller.IsExiting()) {
    EXPECT_EQ(controller.ConnectToggleOn(), controller.Box().IsConnected());
    EXPECT_FALSE(controller.IsBusy());
  }
  if (c.end != EEnd::kReading) {
    std::size_t after = 0;
    for (const std::string& m : LogFileMessages()) after += m.starts_with("APP FOUND UNEXPECTED");
    EXPECT_EQ(after, restartLines) << "a restart was announced";
  }
}

std::string CaseName(const ::testing::TestParamInfo<CLifecycleCase>& info) {
  return std::string(Name(info.param.moment)) + "_" + Name(info.param.command);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ControllerLifecycleTest,
    ::testing::Values(
        // A loss waits in the queue: the command comes first.
        CLifecycleCase{EMoment::kLostPending, ECommand::kExit, EEnd::kExited},
        CLifecycleCase{EMoment::kLostPending, ECommand::kConnect, EEnd::kReading},
        CLifecycleCase{EMoment::kLostPending, ECommand::kMenuDisconnect, EEnd::kStopped},
        CLifecycleCase{EMoment::kLostPending, ECommand::kListReset, EEnd::kReading},
        // The thread still closes its link after it reported the loss.
        CLifecycleCase{EMoment::kClosingTail, ECommand::kExit, EEnd::kExited},
        CLifecycleCase{EMoment::kClosingTail, ECommand::kConnect, EEnd::kReading},
        CLifecycleCase{EMoment::kClosingTail, ECommand::kMenuDisconnect, EEnd::kStopped},
        CLifecycleCase{EMoment::kClosingTail, ECommand::kListReset, EEnd::kReading},
        // The thread tries to connect to a box that is not there.
        CLifecycleCase{EMoment::kConnecting, ECommand::kExit, EEnd::kExited},
        CLifecycleCase{EMoment::kConnecting, ECommand::kConnect, EEnd::kStopped},
        CLifecycleCase{EMoment::kConnecting, ECommand::kMenuDisconnect, EEnd::kStopped},
        CLifecycleCase{EMoment::kConnecting, ECommand::kListReset, EEnd::kStillConnecting}),
    CaseName);

// The list is forgotten again and again while a box streams 500 detections per second: every
// detection the box sent is recorded once (in the list or in a journal), none twice, and the
// repeated-read cache is only ever touched by the box thread (ThreadSanitizer watches).
TEST_F(ControllerTest, ListResetWhileTheBoxStreams) {
  CLoopbackServer box;
  Configure(box.Port());
  AppSettings().GTSenseIgnoreInputMsDelta = 0;
  CMainController& controller = Open();
  controller.BoxMenuConnect();
  ASSERT_TRUE(box.Accept());
  ASSERT_TRUE(PumpUntil([&] { return controller.Box().IsConnected(); }));

  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread feeder([&] {
    const auto period = std::chrono::microseconds(2000);
    Clock::time_point next = Clock::now();
    for (int i = 0; i < 1500 && !stop; ++i) {
      if (!box.Send(DetectionLine(5000 + i, i % 3000))) break;
      ++sent;
      next += period;
      std::this_thread::sleep_until(next);
    }
  });
  int resets = 0;
  std::set<std::string> journals = {JournalPath()};
  while (sent < 1500 && resets < 20) {
    PumpFor(100);
    if (ValidResultCount() == 0) continue;
    m_prompts.answers = {true};
    controller.ResetList();
    journals.insert(JournalPath());  // a reset within the same second keeps the name
    ++resets;
  }
  feeder.join();
  const auto journalled = [&] {
    std::size_t lines = 0;
    for (const std::string& path : journals) {
      const std::string text = ReadWholeFile(path);
      lines += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    }
    return lines;
  };
  ASSERT_TRUE(PumpUntil([&] { return journalled() >= static_cast<std::size_t>(sent.load()); }));
  EXPECT_EQ(journalled(), static_cast<std::size_t>(sent.load()));
  EXPECT_GT(resets, 3);
  EXPECT_TRUE(controller.Box().IsConnected());
}

}  // namespace
