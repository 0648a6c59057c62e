/*
 * Checks FindAndLoadChipTable, which looks for ChipTable.dtb and then the given file name, first
 * in the shared data folder and then in the program folder, and loads the first file that exists.
 * The ChipTableSearch fixture points both folders at temporary folders of their own, so only files
 * the test writes can be found. A successful search reports "+++" with the entry count and path. A
 * search that finds nothing reports "###" and keeps the table loaded earlier, while a found file
 * that fails to load stops the search and empties the table.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ChipTableFixture.h"
#include "base/Folders.h"
#include "base/Language.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"

namespace {

// The shared data folder and the program folder each point at a temporary folder of their own.
class ChipTableSearch : public ChipTableTest {
 protected:
  // The base SetUp runs first so the table is empty and texts are English before the folders
  // change; the assertion stops the test if the shared folder is not the temporary one.
  void SetUp() override {
    ChipTableTest::SetUp();
    SetProgramFolder(m_program.Path());
    ASSERT_EQ(SharedDataFolder(), m_shared.Path());
  }
  void TearDown() override {
    // The program folder is reset before the base TearDown empties the table.
    SetProgramFolder("");  // back to the running program's folder
    ChipTableTest::TearDown();
  }

  // The four places searched, in the order they are tried.
  std::string Candidate(int index) const {
    // Any index from 3 up gives the last candidate.
    switch (index) {
      case 0:
        return m_shared.File("ChipTable.dtb");
      case 1:
        return m_shared.File("IpicoTable.dtb");
      case 2:
        return m_program.File("ChipTable.dtb");
      default:
        return m_program.File("IpicoTable.dtb");
    }
  }

  CDataDirScope m_shared;
  CTempDir m_program;
};

// Bit k of the mask means candidate k exists, and the expected file is the lowest set bit: mask 6
// (0110) writes candidates 1 and 2, so candidate 1 loads and bib 2 gives "CHIP1".
TEST_F(ChipTableSearch, LoadsTheFirstCandidateThatExists) {
  // Every combination of present candidates; candidate k holds the row "k+1 CHIPk".
  for (int present = 0; present < 16; ++present) {
    SCOPED_TRACE(testing::Message() << "present candidates mask " << present);
    // Emptying the table first means a search that finds nothing, which keeps the table, must show
    // zero entries.
    ClearChipTable();
    int expected = -1;
    for (int k = 0; k < 4; ++k) {
      // Every candidate is removed first so files from the previous mask do not remain.
      std::remove(Candidate(k).c_str());
      if ((present & (1 << k)) == 0) continue;
      WriteWholeFile(Candidate(k), std::to_string(k + 1) + " CHIP" + std::to_string(k) + "\n");
      if (expected < 0) expected = k;
    }
    std::string message;
    const bool loaded = FindAndLoadChipTable("IpicoTable.dtb", message);
    if (expected < 0) {
      EXPECT_FALSE(loaded);
      EXPECT_EQ(message,
                "### No chip translation table found (file ChipTable.dtb or IpicoTable.dtb)");
      EXPECT_EQ(GetChipTableCount(), 0);
      continue;
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(message,
              "+++ Chip translation table loaded (1 entries). File " + Candidate(expected));
    EXPECT_EQ(GetChipTableCount(), 1);
    EXPECT_EQ(ChipOfBib(static_cast<uint16_t>(expected + 1)), "CHIP" + std::to_string(expected));
  }
}

TEST_F(ChipTableSearch, FoldersAndOtherFilesAreNotCandidates) {
  // A folder named ChipTable.dtb and a file named tsensetable.dtb, which is not the name searched
  // for here, are both passed over, so the search reaches candidate 3.
  ASSERT_TRUE(MakeDirectoryTree(Candidate(0)));  // a folder named ChipTable.dtb
  WriteWholeFile(m_shared.File("tsensetable.dtb"), "1 OTHER\n");
  WriteWholeFile(Candidate(3), "4 PROGRAM\n");
  std::string message;
  EXPECT_TRUE(FindAndLoadChipTable("IpicoTable.dtb", message));
  EXPECT_EQ(message, "+++ Chip translation table loaded (1 entries). File " + Candidate(3));
  EXPECT_EQ(ChipOfBib(4), "PROGRAM");
}

// With nothing found, the two rows loaded earlier stay, and the message names ChipTable.dtb and
// the given name.
TEST_F(ChipTableSearch, NothingFoundKeepsTheTableLoadedEarlier) {
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("earlier.dtb", "1 A\n2 B\n"), reason));
  std::string message;
  EXPECT_FALSE(FindAndLoadChipTable("tsensetable.dtb", message));
  EXPECT_EQ(message, "### No chip translation table found (file ChipTable.dtb or tsensetable.dtb)");
  EXPECT_EQ(GetChipTableCount(), 2);

  SetFrenchLanguage(true);
  EXPECT_FALSE(FindAndLoadChipTable("tsensetable.dtb", message));
  EXPECT_EQ(
      message,
      "### Pas de table de correspondance trouvée (fichier ChipTable.dtb ou tsensetable.dtb)");
  EXPECT_EQ(GetChipTableCount(), 2);
}

// Candidate 1 holds only two bytes and is refused, so candidate 2 is never tried and the earlier
// row is gone; the English message has no path, the French one ends with it.
TEST_F(ChipTableSearch, FailedLoadStopsTheSearchAndEmptiesTheTable) {
  WriteWholeFile(Candidate(1), "1\n");  // too short: refused
  WriteWholeFile(Candidate(2), "2 B\n");
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("earlier.dtb", "1 A\n"), reason));
  std::string message;
  EXPECT_FALSE(FindAndLoadChipTable("IpicoTable.dtb", message));
  EXPECT_EQ(message, "### Error loading file");
  EXPECT_EQ(GetChipTableCount(), 0);

  SetFrenchLanguage(true);
  EXPECT_FALSE(FindAndLoadChipTable("IpicoTable.dtb", message));
  EXPECT_EQ(message, "### Erreur chargement du fichier " + Candidate(1));
}

// Candidate 0 is found even though the given name is tsensetable.dtb; the line "not a row" is not
// counted, giving 3 entries.
TEST_F(ChipTableSearch, ReportsInFrenchAndCountsRows) {
  WriteWholeFile(Candidate(0), "1 A\n2 B\nnot a row\n3 C\n");
  SetFrenchLanguage(true);
  std::string message;
  EXPECT_TRUE(FindAndLoadChipTable("tsensetable.dtb", message));
  EXPECT_EQ(message, "+++ Table de correspondance chargée (3 entrées). Fichier " + Candidate(0));
}

TEST_F(ChipTableSearch, EmptyFileFoundLoadsZeroEntries) {
  // These 10 bytes are enough not to be refused as nearly empty but hold no row, so the search
  // still reports a load, of 0 entries.
  WriteWholeFile(Candidate(2), "chip bib\r\n");
  std::string message;
  EXPECT_TRUE(FindAndLoadChipTable("IpicoTable.dtb", message));
  EXPECT_EQ(message, "+++ Chip translation table loaded (0 entries). File " + Candidate(2));
  EXPECT_EQ(GetChipTableCount(), 0);
}

}  // namespace
