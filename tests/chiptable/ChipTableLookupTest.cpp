/*
 * Checks the lookups on the shared chip table: LookupBib from chip to bib, LookupChip from a
 * 16-bit bib to chip, AddChipEntry and the CZidTableLocker lock. An empty table leaves the bib
 * untouched and gives bibs back as decimal text, while a loaded table writes -1 for a chip it
 * lacks. When rows repeat, the first row in file order answers, chips match regardless of ASCII
 * letter case, and AddChipEntry appends after the loaded rows. Holding CZidTableLocker lets this
 * thread load and makes a load on another thread wait.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>

#include "ChipTableFixture.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"

namespace {

using namespace std::string_literals;

using ChipTableLookup = ChipTableTest;

TEST_F(ChipTableLookup, EmptyTableLeavesTheBibUntouchedAndGivesBibsAsText) {
  int bib = 42;
  EXPECT_FALSE(LookupBib("04A1B2", bib));
  EXPECT_EQ(bib, 42);
  std::string chip = "stale";
  // LookupChip returns true even with no table, writing the bib's digits over the old text.
  EXPECT_TRUE(LookupChip(77, chip));
  EXPECT_EQ(chip, "77");
  EXPECT_EQ(GetChipTableCount(), 0);
}

TEST_F(ChipTableLookup, FirstRowInFileOrderWinsForBothLookups) {
  std::string reason;
  // Traced: chip A first appears as bib 1, chip C first as bib 3 (row four, before "1 C"); bib 1
  // first names A, bib 2 names A, bib 3 names C.
  ASSERT_TRUE(LoadChipTable(WriteFile("dup.dtb", "1 A\n2 A\n1 B\n3 C\n1 C\n"), reason));
  EXPECT_EQ(GetChipTableCount(), 5);  // duplicates all stay
  int bib = 0;
  EXPECT_TRUE(LookupBib("A", bib));
  EXPECT_EQ(bib, 1);
  EXPECT_TRUE(LookupBib("C", bib));
  EXPECT_EQ(bib, 3);
  EXPECT_EQ(ChipOfBib(1), "A");
  EXPECT_EQ(ChipOfBib(2), "A");
  EXPECT_EQ(ChipOfBib(3), "C");
}

TEST_F(ChipTableLookup, ChipsCompareWithoutCaseForAsciiLettersOnly) {
  std::string reason;
  // "\xC9T\xC9" and "\xE9t\xE9" are one word in two cases in Windows-1252; only ASCII folds.
  ASSERT_TRUE(LoadChipTable(WriteFile("case.dtb", "1 04a1b2\n2 \xC9T\xC9\n3 [x]\n"), reason));
  struct CCase {
    std::string chip;
    bool found;
    int bib;
  };
  const CCase cases[] = {
      {"04A1B2", true, 1},
      {"04a1b2", true, 1},
      {"04A1b2", true, 1},
      {"\xC9T\xC9", true, 2},
      {"\xC9t\xC9", true, 2},
      {"\xE9t\xE9", false, -1},
      {"[X]", true, 3},    // 'X' folds; '[' and ']' are not letters and stay themselves
      {"{x}", false, -1},  // '{' and '}' are '[' and ']' + 32: no folding of non-letters
      {"04A1B", false, -1},
      {"04A1B2 ", false, -1},
      {"", false, -1},
      {"04a1b2\0junk"s, false, -1},
      {std::string(64, 'A'), false, -1},
  };
  // Traced: a chip of 64 letters is longer than any stored chip can be and is not found, and the
  // embedded NUL in "04a1b2\0junk" does not end the chip early.
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.chip);
    int bib = 42;
    EXPECT_EQ(LookupBib(c.chip, bib), c.found);
    EXPECT_EQ(bib, c.bib);  // -1 when not found in a loaded table
  }
}

TEST_F(ChipTableLookup, LookupChipWidensTheBibWithoutSign) {
  // No table is loaded, so these rows are added to an empty table.
  ASSERT_TRUE(AddChipEntry("NEG", -1));
  ASSERT_TRUE(AddChipEntry("TOP", 65535));
  ASSERT_TRUE(AddChipEntry("BIG", 65536));
  // NEG was added before TOP, so getting TOP for 65535 shows that -1 is not taken as 65535.
  EXPECT_EQ(ChipOfBib(65535), "TOP");
  EXPECT_EQ(ChipOfBib(0), "0");  // 65536 does not wrap to 0
  ASSERT_TRUE(AddChipEntry("ZERO", 0));
  EXPECT_EQ(ChipOfBib(0), "ZERO");
  EXPECT_EQ(ChipOfBib(4321), "4321");
}

TEST_F(ChipTableLookup, AddChipEntryAppendsAndRefusesChipsThatDoNotFit) {
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("t.dtb", "1 A\n"), reason));
  EXPECT_TRUE(AddChipEntry("a", 2));  // same chip in another case: the loaded row stays first
  EXPECT_TRUE(AddChipEntry(std::string(63, 'L'), 3));
  EXPECT_FALSE(AddChipEntry(std::string(64, 'L'), 4));
  EXPECT_FALSE(AddChipEntry("", 5));
  EXPECT_FALSE(AddChipEntry("N\0UL"s, 6));
  // The three refused chips (64 characters, empty, containing a NUL) add nothing, leaving 1 loaded
  // and 2 added rows.
  EXPECT_EQ(GetChipTableCount(), 3);
  int bib = 0;
  EXPECT_TRUE(LookupBib("A", bib));
  EXPECT_EQ(bib, 1);
  EXPECT_EQ(ChipOfBib(2), "a");
  EXPECT_EQ(ChipOfBib(3), std::string(63, 'L'));
}

TEST_F(ChipTableLookup, TableLockHolderMayLoadAndOthersWait) {
  const std::string first = WriteFile("first.dtb", "1 A\n");
  const std::string second = WriteFile("second.dtb", "1 A\n2 B\n");
  std::string reason;
  std::thread loader;
  {
    // While the locker lives this thread holds the table lock; leaving the block releases it.
    CZidTableLocker locker;
    ASSERT_TRUE(LoadChipTable(first, reason));  // the lock is recursive
    loader = std::thread([&] {
      std::string threadReason;
      LoadChipTable(second, threadReason);
    });
    // The pause gives the other thread time to reach its load; the count of 1 holds whether or not
    // it has started.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(GetChipTableCount(), 1);  // the other load waits for the lock
  }
  loader.join();
  EXPECT_EQ(GetChipTableCount(), 2);
}

}  // namespace
