// Long work off the main thread: its end is told on the main thread, the stop request reaches
// the work, and the operator's messages of the work wait for the main thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

#include "ControllerFixture.h"
#include "app/BackgroundTask.h"
#include "app/DeferredPrompts.h"

namespace {

using ::testing::ElementsAre;

// The work runs on a thread other than the test's, and the end then runs on the test thread once
// events are pumped; the progress the work set is still readable afterwards.
TEST(BackgroundTaskTest, TheEndRunsOnTheContextThreadAfterTheWork) {
  QObject context;
  std::thread::id workThread;
  std::thread::id endThread;
  bool ended = false;
  auto task = std::make_unique<CBackgroundTask>(
      &context,
      [&](CTaskProgress& progress) {
        workThread = std::this_thread::get_id();
        progress.SetCount(3, 4);
        progress.SetText("three of four");
      },
      [&] {
        endThread = std::this_thread::get_id();
        ended = true;
      });
  ASSERT_TRUE(PumpUntil([&] { return ended; }));
  EXPECT_TRUE(task->WorkDone());
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(endThread, std::this_thread::get_id());
  EXPECT_EQ(task->Progress().Done(), 3);
  EXPECT_EQ(task->Progress().Text(), "three of four");
}

TEST(BackgroundTaskTest, AStopRequestEndsTheWorkAndAGoneContextDropsTheEnd) {
  auto context = std::make_unique<QObject>();
  std::atomic<long long> rounds{0};
  bool ended = false;
  auto task = std::make_unique<CBackgroundTask>(
      context.get(),
      [&](CTaskProgress& progress) {
        while (!progress.StopRequested()) ++rounds;
      },
      [&] { ended = true; });
  // More than 1000 rounds shows the work is running before the stop is asked for.
  ASSERT_TRUE(PumpUntil([&] { return rounds.load() > 1000; }));
  task->Progress().RequestStop();
  // Waited for without running the event loop: the end stays queued.
  ASSERT_TRUE(WaitFor([&] { return task->WorkDone(); }));
  // With its context gone, the queued end is never run, even after 50 ms of pumping.
  context.reset();  // before its end was delivered
  PumpFor(50);
  EXPECT_FALSE(ended);
  task.reset();
}

// The work ends only on a stop request, and stopped is already true when the scope closes, so
// destroying the task asks for the stop and waits for the work to end.
TEST(BackgroundTaskTest, DestroyingATaskStopsItsWork) {
  QObject context;
  std::atomic<bool> stopped{false};
  {
    CBackgroundTask task(&context,
                         [&](CTaskProgress& progress) {
                           while (!progress.StopRequested()) std::this_thread::yield();
                           stopped = true;
                         },
                         {});
  }
  EXPECT_TRUE(stopped);
}

// The worker's question gives false without waiting for the main thread, and ShowTo replays the
// messages and the question text in their order, then empties the queue, so a second ShowTo shows
// nothing.
TEST(DeferredPromptsTest, MessagesOfAWorkerAreShownLaterInOrderAndQuestionsAnswerNo) {
  CDeferredPrompts deferred;
  bool answer = true;
  std::thread worker([&] {
    deferred.ShowMessage("first", EPromptIcon::kStop);
    answer = deferred.AskYesNo("really?", EPromptIcon::kQuestion, false);
    deferred.ShowMessage("last", EPromptIcon::kInformation);
  });
  worker.join();
  EXPECT_FALSE(answer);
  CScriptedPrompts shown;
  deferred.ShowTo(shown);
  EXPECT_THAT(shown.messages, ElementsAre("first", "really?", "last"));
  CScriptedPrompts again;
  deferred.ShowTo(again);
  EXPECT_TRUE(again.messages.empty());
}

}  // namespace
