// The per-box cache of the last detection of each chip.

#include <gtest/gtest.h>

#include <string>

#include "boxes/LastBoxDetectionList.h"
#include "core/Chrono.h"

namespace {

// Formats the found entry's time as seconds, a dot, then milliseconds, with no zero padding, so
// CChrono(1, 500) gives "1.500" and CChrono(4, 0) gives "4.0". An absent chip gives "none". It
// also checks that the entry stores exactly the chip text that was asked for.
std::string TimeOf(const CLastBoxDetectionList& list, const std::string& chip) {
  const CBoxDetection* entry = list.Find(chip);
  if (entry == nullptr) return "none";
  EXPECT_EQ(entry->chip, chip);
  return std::to_string(entry->time.Seconds()) + "." + std::to_string(entry->time.Millis());
}

// Lookup is exact and case-sensitive: "A1" and "a1" are two separate entries. A prefix ("12"), a
// longer text ("1234") or an empty text finds nothing.
TEST(LastBoxDetectionList, FindsExactChipTextsOnly) {
  CLastBoxDetectionList list;
  EXPECT_EQ(TimeOf(list, "123"), "none");
  list.Update("123", CChrono(1000, 10));
  list.Update("A1", CChrono(2000, 20));
  list.Update("a1", CChrono(3000, 30));
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(TimeOf(list, "123"), "1000.10");
  EXPECT_EQ(TimeOf(list, "A1"), "2000.20");
  EXPECT_EQ(TimeOf(list, "a1"), "3000.30");
  EXPECT_EQ(TimeOf(list, "12"), "none");
  EXPECT_EQ(TimeOf(list, "1234"), "none");
  EXPECT_EQ(TimeOf(list, ""), "none");
}

// With a limit of 3, updating "a" again adds no entry but makes it the most recent. Adding "d"
// then evicts "b", the least recently updated chip, even though "a"'s first time was lower.
TEST(LastBoxDetectionList, UpdateMovesTheChipToTheHeadWithItsNewTime) {
  CLastBoxDetectionList list(3);
  list.Update("a", CChrono(1, 0));
  list.Update("b", CChrono(2, 0));
  list.Update("c", CChrono(3, 0));
  list.Update("a", CChrono(4, 0));  // a is now the most recent, b the oldest
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(TimeOf(list, "a"), "4.0");

  list.Update("d", CChrono(5, 0));
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(TimeOf(list, "b"), "none");
  EXPECT_EQ(TimeOf(list, "a"), "4.0");
  EXPECT_EQ(TimeOf(list, "c"), "3.0");
  EXPECT_EQ(TimeOf(list, "d"), "5.0");

  // An earlier time replaces a later one too: the cache keeps the last read, not the latest.
  list.Update("d", CChrono(1, 500));
  EXPECT_EQ(TimeOf(list, "d"), "1.500");
}

// The default list holds 50 chips: once it is full, the 51st update evicts "1", the oldest, and
// the count stays 50.
TEST(LastBoxDetectionList, FiftyFirstChipPushesTheOldestOut) {
  CLastBoxDetectionList list;
  for (int chip = 1; chip <= 50; ++chip) list.Update(std::to_string(chip), CChrono(chip, 0));
  EXPECT_EQ(list.Count(), 50u);
  EXPECT_EQ(TimeOf(list, "1"), "1.0");

  list.Update("51", CChrono(51, 0));
  EXPECT_EQ(list.Count(), 50u);
  EXPECT_EQ(TimeOf(list, "1"), "none");
  EXPECT_EQ(TimeOf(list, "2"), "2.0");
  EXPECT_EQ(TimeOf(list, "51"), "51.0");
}

// Shrinking the limit from 10 to 2 with five entries keeps only the two most recently updated, "4"
// and "5". After Clear the list is empty but still takes new updates.
TEST(LastBoxDetectionList, SetLimitAndClear) {
  CLastBoxDetectionList list(10);
  for (int chip = 1; chip <= 5; ++chip) list.Update(std::to_string(chip), CChrono(chip, 0));
  list.SetLimit(2);
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(TimeOf(list, "3"), "none");
  EXPECT_EQ(TimeOf(list, "4"), "4.0");
  EXPECT_EQ(TimeOf(list, "5"), "5.0");

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(TimeOf(list, "5"), "none");
  list.Update("6", CChrono(6, 0));
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(TimeOf(list, "6"), "6.0");
}

}  // namespace
