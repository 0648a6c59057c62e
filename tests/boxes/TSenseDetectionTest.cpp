// The detection record's log text and the per-box queue of detections not yet handed out.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "boxes/TSenseDetection.h"
#include "boxes/TSensePendingQueue.h"
#include "core/Chrono.h"
#include "support/TempDir.h"

namespace {

// Only the chip is set, which is all the queue tests compare.
CTSenseDetection Detection(const std::string& chip) {
  CTSenseDetection detection;
  detection.chip = chip;
  return detection;
}

TEST(TSenseDetectionDescribe, ShowsTheFieldsAndTheAbsoluteClock) {
  // Fixes the local time zone for this test. The June date falls in summer time, so the offset is
  // two hours.
  CTimeZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 5;
  tm.tm_mday = 11;
  tm.tm_hour = 7;  // 09:05:03 local (UTC+2)
  tm.tm_min = 5;
  tm.tm_sec = 3;

  CTSenseDetection detection;
  detection.timingPoint = "Finish";
  detection.chip = "123";
  detection.moment = "2026-06-11 09:05:03.456";
  // timegm reads tm as UTC, so the local clock is two hours ahead.
  detection.absoluteTime = CChrono(static_cast<int32_t>(timegm(&tm)), 456);
  detection.dayTime = CChrono(33 * 3600 + 5 * 60 + 3, 456);
  detection.type = -2;
  // The 456 milliseconds show as .45: the hundredths are cut, not rounded.
  EXPECT_EQ(detection.Describe(),
            "BoxId:Finish, Type:-2, ChipId:123, Moment:2026-06-11 09:05:03.456, "
            "Chrono:09:05:03.45");

  // A detection whose moment gave no time.
  EXPECT_EQ(CTSenseDetection().Describe(), "BoxId:, Type:0, ChipId:, Moment:, Chrono:00:00:00.00");
}

TEST(TSensePendingQueue, HandsOutOldestFirst) {
  CTSensePendingQueue queue;
  CTSenseDetection out = Detection("untouched");
  EXPECT_TRUE(queue.Empty());
  // Pop on an empty queue fails and leaves out as it was.
  EXPECT_FALSE(queue.Pop(out));
  EXPECT_EQ(out.chip, "untouched");

  queue.Push(Detection("1"));
  std::vector<CTSenseDetection> more = {Detection("2"), Detection("3")};
  // PushAll appends the vector's detections in their order, after those already queued.
  queue.PushAll(std::move(more));
  queue.Push(Detection("4"));
  EXPECT_FALSE(queue.Empty());
  EXPECT_EQ(queue.Size(), 4u);

  std::string order;
  while (queue.Pop(out)) order += out.chip;
  EXPECT_EQ(order, "1234");
  EXPECT_TRUE(queue.Empty());
}

TEST(TSensePendingQueue, ClearDropsEverything) {
  CTSensePendingQueue queue;
  queue.Push(Detection("1"));
  queue.Push(Detection("2"));
  queue.Clear();
  EXPECT_EQ(queue.Size(), 0u);
  CTSenseDetection out;
  EXPECT_FALSE(queue.Pop(out));
  // A cleared queue accepts and hands out new detections as before.
  queue.Push(Detection("3"));
  ASSERT_TRUE(queue.Pop(out));
  EXPECT_EQ(out.chip, "3");
}

}  // namespace
