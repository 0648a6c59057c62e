/*
 * Runs link.ReadLine on the calling thread while a watchdog thread waits up to 5 s for it to
 * finish; if it has not, the watchdog disconnects the link so ReadLine can return, and the test is
 * failed.
 */
#include "BoundedRead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

int ReadLineWithin5s(CComBox& link, std::string& text) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  bool fired = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!returned.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) {
      fired = true;
      link.RequestDisconnect();
    }
  });
  const int result = link.ReadLine(text);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  returned.notify_all();
  watchdog.join();
  EXPECT_FALSE(fired) << "ReadLine did not return within 5 s";
  return result;
}
