#include "detections/ZidResult.h"

#include <gtest/gtest.h>

namespace {

TEST(ZidResult, SerialsIncreaseAndCopiesTakeTheOriginals) {
  CZidResult first;
  CZidResult second;
  EXPECT_GT(second.serial, first.serial);
  EXPECT_EQ(first.reserved1, 1);
  EXPECT_EQ(first.reserved2, 0);
  EXPECT_TRUE(first.IsValid());

  second.bib = "123";
  second.timeText = "09:05:03.07";
  second.detectorId = "Finish";
  second.absoluteClock = 1;
  second.valid = 0;
  const CZidResult copy(second);
  EXPECT_EQ(copy.serial, second.serial);
  EXPECT_EQ(copy.bib, "123");
  EXPECT_EQ(copy.timeText, "09:05:03.07");
  EXPECT_EQ(copy.detectorId, "Finish");
  EXPECT_EQ(copy.absoluteClock, 1);
  EXPECT_FALSE(copy.IsValid());

  // The copy drew a number of its own on the way: the next record is later than both.
  CZidResult third;
  EXPECT_GT(third.serial, second.serial + 1);
}

}  // namespace
