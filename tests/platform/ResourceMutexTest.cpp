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

TEST(ResourceMutex, ContendedWaitPausesBeforeGoingOn) {
  CResourceMutex& mutex = CResourceMutex::Named("test-pause");
  ASSERT_TRUE(mutex.Lock());
  std::thread releaser([&] {
    std::this_thread::sleep_for(30ms);
    mutex.Unlock();
  });
  const auto start = std::chrono::steady_clock::now();
  {
    CResourceLock lock(mutex);
    EXPECT_TRUE(lock.Acquired());
  }
  // 30 ms of waiting plus the 20 ms pause that follows a contended wait.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  releaser.join();
}

}  // namespace
