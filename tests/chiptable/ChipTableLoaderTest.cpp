/*
 * Loads chip table files through LoadChipTable and checks the shared table that results, read back
 * as chip and bib pairs from ChipTableSnapshot by TableRows. The tests cover row order, a skipped
 * UTF-8 byte order mark, refused files with their reason in English and French, read errors, files
 * with no rows, long lines split into 510-character pieces, carriage returns and NUL bytes, random
 * bytes, the entry limit, memory use on a huge file, and reloads. Every test starts from the
 * fixture's empty table and English texts, and each refused load is expected to leave the table
 * empty.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ChipTableFixture.h"
#include "base/Language.h"
#include "chiptable/ChipTable.h"
#include "chiptable/ChipTableLoader.h"

namespace {

using namespace std::string_literals;

// The test data folder comes from the LUMETRA_TEST_DATA_DIR macro; the trailing slash lets file
// names be appended directly.
const std::string kDataDir = std::string(LUMETRA_TEST_DATA_DIR) + "/chiptable/";

using ChipTableLoad = ChipTableTest;

// Copies the snapshot's rows in their stored order, so comparing with a vector checks order and
// duplicates as well as contents; with no snapshot the vector stays empty.
std::vector<std::pair<std::string, int32_t>> TableRows() {
  std::vector<std::pair<std::string, int32_t>> rows;
  if (const auto table = ChipTableSnapshot()) {
    for (const CZidItem& row : table->Rows()) rows.emplace_back(row.chip, row.bib);
  }
  return rows;
}

TEST_F(ChipTableLoad, ExampleFileGivesItsRowsInFileOrder) {
  // The reason starts as "stale" so that the test shows a successful load writes an empty reason
  // over it.
  std::string reason = "stale";
  ASSERT_TRUE(LoadChipTable(kDataDir + "examples.dtb", reason));
  EXPECT_EQ(reason, "");
  // Rows are expected in the order of the file, not sorted by bib or by chip.
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"04A1B2", 123}, {"05C3D4", 124}, {"600", 500},    {"06E5F6", 125},
      {"07A8B9", 126}, {"08C1D2", 127}, {"09E3F4", 128}, {"0AA5B6", 130},
  };
  EXPECT_EQ(TableRows(), expected);
  EXPECT_EQ(GetChipTableCount(), 8);
}

TEST_F(ChipTableLoad, Utf8ByteOrderMarkIsSkipped) {
  std::string reason;
  ASSERT_TRUE(LoadChipTable(kDataDir + "utf8-bom.dtb", reason)) << reason;
  const std::vector<std::pair<std::string, int32_t>> expected = {{"A1B2", 1}, {"C3D4", 2}};
  EXPECT_EQ(TableRows(), expected);
}

// Each refusal is tried once in English and once in French, and each time after a good two-row
// load, so the test shows that a refusal empties a table that was full.
TEST_F(ChipTableLoad, RefusedFilesGiveTheirReasonInBothLanguagesAndLeaveTheTableEmpty) {
  const std::string oneByte = WriteFile("one.dtb", "1");
  const std::string twoBytes = WriteFile("two.dtb", "1\n");
  const std::string missing = m_dir.File("missing.dtb");
  const std::string folder = m_dir.Path();
  const std::string le = kDataDir + "utf16-le.dtb";
  const std::string be = kDataDir + "utf16-be.dtb";
  struct CRefusal {
    std::string path;
    std::string english;
    std::string french;
  };
  const CRefusal cases[] = {
      {oneByte, "Error empty file, or nearly empty: " + oneByte,
       "Erreur fichier vide ou presque: " + oneByte},
      {twoBytes, "Error empty file, or nearly empty: " + twoBytes,
       "Erreur fichier vide ou presque: " + twoBytes},
      {le, "Error file encoding (UTF16): " + le, "Erreur encodage (UTF16) fichier: " + le},
      {be, "Error file encoding (UTF16): " + be, "Erreur encodage (UTF16) fichier: " + be},
      {missing, "Error opening file: " + missing, "Erreur ouverture fichier: " + missing},
      {folder, "Error opening file: " + folder, "Erreur ouverture fichier: " + folder},
  };
  const std::string good = WriteFile("good.dtb", "1 A\n2 B\n");
  for (const bool french : {false, true}) {
    for (const CRefusal& c : cases) {
      SCOPED_TRACE(c.path + (french ? " (French)" : ""));
      std::string reason;
      ASSERT_TRUE(LoadChipTable(good, reason));
      ASSERT_EQ(GetChipTableCount(), 2);
      // French is set only around the failing load and reset before the check, so the reason text
      // is fixed by the language in force while loading.
      SetFrenchLanguage(french);
      EXPECT_FALSE(LoadChipTable(c.path, reason));
      SetFrenchLanguage(false);
      EXPECT_EQ(reason, french ? c.french : c.english);
      EXPECT_EQ(GetChipTableCount(), 0);
      // After a refusal the table behaves as if empty: LookupBib returns false and leaves the bib
      // at 42 instead of writing -1.
      int bib = 42;
      EXPECT_FALSE(LookupBib("A", bib));
      EXPECT_EQ(bib, 42);
    }
  }
}

// The test first checks that this system really fails a one-byte read of the file, and skips
// otherwise, so a pass means LoadChipTable reported the read error rather than loading zero rows.
TEST_F(ChipTableLoad, ReadErrorIsAFailureNotATableOfZeroEntries) {
  // Reading this process's memory at offset 0 fails with an I/O error.
  const std::string path = "/proc/self/mem";
  FILE* probe = std::fopen(path.c_str(), "rb");
  if (probe == nullptr) GTEST_SKIP() << "cannot open " << path;
  char byte = 0;
  const bool readFails = std::fread(&byte, 1, 1, probe) == 0 && std::ferror(probe);
  std::fclose(probe);
  if (!readFails) GTEST_SKIP() << path << " reads without error here";

  std::string reason;
  EXPECT_FALSE(LoadChipTable(path, reason));
  EXPECT_EQ(reason, "Error reading file: " + path);
  EXPECT_EQ(GetChipTableCount(), 0);
}

// Unlike the refused one- and two-byte files, a file whose lines hold no row loads with success,
// an empty reason and zero entries.
TEST_F(ChipTableLoad, FileWithoutRowsLoadsAsZeroEntries) {
  std::string reason;
  EXPECT_TRUE(LoadChipTable(WriteFile("words.dtb", "chip bib\nABC DEF\n\n"), reason));
  EXPECT_EQ(reason, "");
  EXPECT_EQ(GetChipTableCount(), 0);
}

TEST_F(ChipTableLoad, LongLinesAreReadInPiecesOf510Characters) {
  // The first piece ends inside "12345": it holds "12" alone and gives no row; the second
  // piece starts with "345" and gives the row.
  const std::string splitToken = std::string(508, ' ') + "12345 SPLIT\n";
  // A 600-character line whose first 510 characters give one row and the rest another.
  std::string twoRows = "77 FIRST";
  // Padding with blanks to exactly 510 characters makes "88 SECOND" start the second piece.
  twoRows.resize(510, ' ');
  twoRows += "88 SECOND";
  // With the newline the line is 600 characters, so the second piece holds 90 of them.
  twoRows.resize(599, ' ');
  twoRows += '\n';
  ASSERT_EQ(twoRows.size(), 600u);
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("long.dtb", twoRows + splitToken + "5 LAST\n"), reason));
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"FIRST", 77}, {"SECOND", 88}, {"SPLIT", 345}, {"LAST", 5}};
  EXPECT_EQ(TableRows(), expected);
}

TEST_F(ChipTableLoad, CarriageReturnsAndNulBytesNeverReachAChip) {
  // Traced line by line: "1 A" and "2 B" lose their "\r", the bare "\r\n" gives nothing, "3
  // CD\0EF" is cut at the NUL to chip "CD", the line starting with NUL is empty, and the last line
  // "5 H" counts even without a newline.
  const std::string bytes = "1 A\r\n2 B\r\n\r\n3 CD\0EF\n\0 4 G\n5 H"s;
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("crlf.dtb", bytes), reason));
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"A", 1}, {"B", 2}, {"CD", 3}, {"H", 5}};
  EXPECT_EQ(TableRows(), expected);
}

TEST_F(ChipTableLoad, BinaryFileLoadsOnlyWellFormedRows) {
  // A fixed seed gives the same 262144 bytes on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byteOf(0, 255);
  std::string bytes;
  // Mostly arbitrary bytes, with digits, blanks and line ends common enough to form rows.
  const std::string frequent = "0123456789 \t\n\r;,.\"";
  // Values 0 to 95 of each draw, 96 of the 256, pick one of the 19 frequent characters; values 96
  // to 255 stay as they are.
  for (int i = 0; i < 1 << 18; ++i) {
    const int b = byteOf(random);
    bytes +=
        b < 96 ? frequent[static_cast<std::size_t>(b) % frequent.size()] : static_cast<char>(b);
  }
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("binary.dtb", bytes), reason)) << reason;
  const auto table = ChipTableSnapshot();
  ASSERT_NE(table, nullptr);
  EXPECT_GT(table->Count(), 0);
  for (const CZidItem& row : table->Rows()) {
    const std::string chip = row.chip;
    SCOPED_TRACE(chip);
    EXPECT_FALSE(chip.empty());
    EXPECT_LE(chip.size(), 63u);
    EXPECT_EQ(chip.find_first_of(" \t\r\n\v\f"s), std::string::npos);
    EXPECT_GE(row.bib, 0);
  }
}

TEST_F(ChipTableLoad, AMillionRowsLoadAndOneMoreIsRefused) {
  // Doubling and then resizing to 4 times the limit gives exactly kMaxChipTableEntries copies of
  // the 4-byte line "7 A\n".
  std::string bytes = "7 A\n";
  while (bytes.size() < 4u * kMaxChipTableEntries) bytes += bytes;
  bytes.resize(4u * kMaxChipTableEntries);
  const std::string full = WriteFile("full.dtb", bytes);
  // The "# not a row" line adds no row, so only "8 B", row kMaxChipTableEntries + 1, pushes the
  // second file over the limit.
  const std::string over = WriteFile("over.dtb", bytes + "# not a row\n8 B\n");
  // The buffer of several megabytes is released before loading so that it does not stay in memory
  // while the tables load.
  bytes.clear();
  bytes.shrink_to_fit();

  std::string reason;
  ASSERT_TRUE(LoadChipTable(full, reason)) << reason;
  EXPECT_EQ(GetChipTableCount(), kMaxChipTableEntries);

  EXPECT_FALSE(LoadChipTable(over, reason));
  EXPECT_EQ(reason, "Error too many entries (more than 1000000): " + over);
  EXPECT_EQ(GetChipTableCount(), 0);

  SetFrenchLanguage(true);
  EXPECT_FALSE(LoadChipTable(over, reason));
  EXPECT_EQ(reason, "Erreur trop d'entrées (plus de 1000000) : " + over);
}

// Peak resident memory of this process (VmHWM), in kB; -1 when it cannot be read.
long PeakResidentKb() {
  // Reads whitespace-separated tokens; on "VmHWM:" it reads the number that follows, and for any
  // other key getline drops the rest of that line.
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long kb = -1;
      status >> kb;
      return kb;
    }
    std::getline(status, key);
  }
  return -1;
}

TEST_F(ChipTableLoad, HugeFileWithoutRowsLoadsInBoundedMemory) {
  const std::string path = m_dir.File("huge.dtb");
  {
    std::ofstream out(path, std::ios::binary);
    // The block repeats one 45-character line with no bib until it reaches at least 1 MiB; 48
    // blocks make a file of about 48 MiB.
    const std::string block = [] {
      std::string b;
      while (b.size() < (1 << 20)) b += "this line is not a row at all, no bib in it\n";
      return b;
    }();
    for (int i = 0; i < 48; ++i) out << block;
  }
  // Writing 5 to clear_refs resets the peak so that only the load is measured.
  {
    // If the write fails the test is skipped, because an unreset peak could hide the memory used
    // by the load.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    if (!clear) GTEST_SKIP() << "cannot reset the peak resident memory";
  }
  const long before = PeakResidentKb();
  if (before < 0) GTEST_SKIP() << "no VmHWM";

  std::string reason;
  EXPECT_TRUE(LoadChipTable(path, reason)) << reason;
  EXPECT_EQ(GetChipTableCount(), 0);
  // The file is 48 MiB; reading it whole would raise the peak by as much.
  EXPECT_LT(PeakResidentKb() - before, 8 * 1024);
}

// After the failed reload LookupChip behaves as on an empty table and gives bib 1 back as the text
// "1".
TEST_F(ChipTableLoad, FailedReloadLeavesTheTableEmpty) {
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("good.dtb", "1 A\n"), reason));
  ASSERT_EQ(GetChipTableCount(), 1);
  EXPECT_FALSE(LoadChipTable(m_dir.File("gone.dtb"), reason));
  EXPECT_EQ(GetChipTableCount(), 0);
  EXPECT_EQ(ChipOfBib(1), "1");
}

// After the reload, LookupBib on a loaded table that lacks "A" writes -1, which an empty table
// would not do.
TEST_F(ChipTableLoad, ReloadReplacesTheTable) {
  std::string reason;
  ASSERT_TRUE(LoadChipTable(WriteFile("first.dtb", "1 A\n2 B\n"), reason));
  ASSERT_TRUE(LoadChipTable(WriteFile("second.dtb", "3 C\n"), reason));
  const std::vector<std::pair<std::string, int32_t>> expected = {{"C", 3}};
  EXPECT_EQ(TableRows(), expected);
  int bib = 0;
  EXPECT_FALSE(LookupBib("A", bib));
  EXPECT_EQ(bib, -1);
}

}  // namespace
