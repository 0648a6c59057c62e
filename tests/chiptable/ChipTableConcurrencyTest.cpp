#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "ChipTableFixture.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"

namespace {

using ChipTableConcurrency = ChipTableTest;

constexpr int kRows = 1000;
constexpr int kSecondOffset = 5000;

// Chip "C<i>" maps to bib i + offset for every i below kRows.
std::string TableText(int offset) {
  std::string text;
  for (int i = 0; i < kRows; ++i) {
    text += std::to_string(i + offset) + " C" + std::to_string(i) + "\n";
  }
  return text;
}

// One thread reloads, clears and fails to load in a loop while another looks up: every answer
// must come from one whole table (the first file, the second or none), never from a table
// being built or freed.
TEST_F(ChipTableConcurrency, LookupsDuringReloadsSeeWholeTables) {
  const std::string first = WriteFile("first.dtb", TableText(0));
  const std::string second = WriteFile("second.dtb", TableText(kSecondOffset));
  const std::string missing = m_dir.File("missing.dtb");

  std::atomic<bool> done{false};
  std::atomic<int> lookups{0};
  std::thread reader([&] {
    int i = 0;
    do {
      i = (i + 7) % kRows;
      const std::string chip = "c" + std::to_string(i);  // other letter case than the file
      int bib = -42;
      if (LookupBib(chip, bib)) {
        if (bib != i && bib != i + kSecondOffset) ADD_FAILURE() << chip << " gave bib " << bib;
      } else if (bib != -42) {
        ADD_FAILURE() << chip << " not found in a loaded table, bib " << bib;
      }
      std::string text;
      LookupChip(static_cast<uint16_t>(i + kSecondOffset), text);
      if (text != "C" + std::to_string(i) && text != std::to_string(i + kSecondOffset)) {
        ADD_FAILURE() << "bib " << i + kSecondOffset << " gave chip " << text;
      }
      const int count = GetChipTableCount();
      if (count != 0 && count != kRows) ADD_FAILURE() << "count " << count;
      if (const auto table = ChipTableSnapshot()) {
        const int offset = table->Rows().front().bib;
        for (int row = 0; row < table->Count(); row += 97) {
          if (table->Rows()[static_cast<std::size_t>(row)].bib != row + offset) {
            ADD_FAILURE() << "row " << row << " mixes two tables";
          }
        }
      }
      ++lookups;
    } while (!done.load());
  });

  for (int round = 0; round < 100; ++round) {
    std::string reason;
    EXPECT_TRUE(LoadChipTable(first, reason)) << reason;
    EXPECT_TRUE(LoadChipTable(second, reason)) << reason;
    ClearChipTable();
    EXPECT_TRUE(LoadChipTable(first, reason)) << reason;
    EXPECT_FALSE(LoadChipTable(missing, reason));
    EXPECT_TRUE(LoadChipTable(second, reason)) << reason;
  }
  done = true;
  reader.join();
  EXPECT_GT(lookups.load(), 0);
  EXPECT_EQ(GetChipTableCount(), kRows);
}

}  // namespace
