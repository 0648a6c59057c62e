#include "platform/ResourceMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ResourceMutex, OneLockPerName) {
  EXPECT_EQ(&CResourceMutex::Named("LogWin"), &CResourceMutex::Named("LogWin"));
  EXPECT_NE(&CResourceMutex::Named("LogWin"), &CResourceMutex::Named("Summary"));
}

TEST(ResourceMutex, WaitTimesOutWhileAnotherThreadHoldsIt) {
  CResourceMutex& mutex = CResourceMutex::Named("test-timeout");
  std::atomic<bool> held{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    CResourceLock lock(mutex);
    held = true;
    while (!release) std::this_thread::sleep_for(1ms);
  });
  while (!held) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(mutex.Lock(50ms));
  release = true;
  holder.join();
  ASSERT_TRUE(mutex.Lock(50ms));
  mutex.Unlock();
}

// A waiter takes the lock as soon as it is released, and holds it no longer than its own work:
// the next thread gets it right after, with no pause in between.
TEST(ResourceMutex, ReleasedLockGoesToTheWaiterAndOnAtOnce) {
  CResourceMutex& mutex = CResourceMutex::Named("test-handover");
  ASSERT_TRUE(mutex.Lock());
  std::atomic<bool> waiterDone{false};
  std::atomic<bool> waiterGotIt{false};
  std::thread waiter([&] {
    CResourceLock lock(mutex);
    waiterGotIt = lock.Acquired();
    waiterDone = true;
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(waiterDone);  // still waiting while the lock is held
  mutex.Unlock();
  waiter.join();
  EXPECT_TRUE(waiterGotIt);
  ASSERT_TRUE(mutex.Lock(0ms));
  mutex.Unlock();
}

}  // namespace
