/*
 * Checks the archiving calls zpZipFile and zpZipFiles from outside. Each test writes files into a
 * temporary folder, builds an archive and reads it back through the fixture helpers ZipEntries and
 * ZipEntryContent; ZipEntries gives one "name\tsize\tmethod" line per entry. A folder source
 * stores its plain files by bare name and skips subfolders, and a list source stores exactly its
 * files in list order. Both calls return 0 on success and -1 on failure. Further tests cover
 * byte-exact copies around 8192-byte multiples, replacing an existing archive, entry dates in
 * local time, and a failed archive that leaves no file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ExportFixture.h"
#include "export/ZipFile.h"
#include "support/TempDir.h"

namespace {

using ::testing::HasSubstr;

TEST(ZipFile, FolderGivesOneDeflatedEntryPerPlainFileWithoutFolderEntries) {
  CTempDir dir;
  const std::string folder = dir.File("export");
  // The subfolder and its file show that nested files are not stored and that no folder entry is
  // written: only a-1.zid and a-2.zid appear.
  std::filesystem::create_directories(folder + "/sub");
  WriteWholeFile(folder + "/a-1.zid", "1\tA\t7\t1\t10:00:00.00\t1\r\n");
  WriteWholeFile(folder + "/a-2.zid", "");
  WriteWholeFile(folder + "/sub/ignored.zid", "not stored");

  // The size column is the uncompressed length. For a-1.zid: "1", tab, "A", tab, "7", tab, "1",
  // tab is 8 bytes; "10:00:00.00" adds 11 for 19; tab and "1" give 21; CRLF gives 23.
  ASSERT_EQ(zpZipFile(folder, dir.File("export.zip")), 0);
  // Deflate is method 8; the empty file is an empty entry.
  EXPECT_EQ(ZipEntries(dir.File("export.zip")), "a-1.zid\t23\t8\na-2.zid\t0\t8\n");
  // The content read back must match byte for byte, CRLF included.
  EXPECT_EQ(ZipEntryContent(dir.File("export.zip"), "a-1.zid"), "1\tA\t7\t1\t10:00:00.00\t1\r\n");
}

TEST(ZipFile, AListStoresExactlyItsFilesInListOrder) {
  CTempDir dir;
  WriteWholeFile(dir.File("b-2.zid"), "two");
  WriteWholeFile(dir.File("a-1.zid"), "one");
  // letter.odt sits in the same folder but is not in the list, so it must not be stored.
  WriteWholeFile(dir.File("letter.odt"), "not ours");
  // The list puts b-2 before a-1, against name order, so the expected listing proves entries
  // follow the list and are not sorted.
  ASSERT_EQ(zpZipFiles({dir.File("b-2.zid"), dir.File("a-1.zid")}, dir.File("out.zip")), 0);
  EXPECT_EQ(ZipEntries(dir.File("out.zip")), "b-2.zid\t3\t8\na-1.zid\t3\t8\n");
  // A file gone from the list's folder fails the archive.
  EXPECT_EQ(zpZipFiles({dir.File("a-1.zid"), dir.File("gone.zid")}, dir.File("out.zip")), -1);
}

TEST(ZipFile, BlockBoundariesAndLargeFilesCopyExactly) {
  CTempDir dir;
  // The sizes sit exactly on one 8192-byte multiple, one byte past it, and five bytes past three
  // multiples, so copies across those edges are checked.
  for (const std::size_t size : {std::size_t{8192}, std::size_t{8193}, std::size_t{3 * 8192 + 5}}) {
    std::string bytes(size, '\0');
    // Consecutive bytes always differ, since each step adds 131 mod 251, and byte 0 is zero. A
    // shifted, truncated or padded copy therefore cannot match.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) % 251);
    const std::string source = dir.File("data-" + std::to_string(size) + ".bin");
    WriteWholeFile(source, bytes);
    // The same archive path is reused for every size, so each pass also overwrites the previous
    // archive.
    const std::string archive = dir.File("one.zip");
    ASSERT_EQ(zpZipFile(source, archive), 0) << size;
    EXPECT_EQ(ZipEntryContent(archive, "data-" + std::to_string(size) + ".bin"), bytes) << size;
  }
}

TEST(ZipFile, ZippingAgainReplacesTheArchive) {
  CTempDir dir;
  WriteWholeFile(dir.File("first.txt"), "one");
  WriteWholeFile(dir.File("second.txt"), "two");
  ASSERT_EQ(zpZipFile(dir.File("first.txt"), dir.File("out.zip")), 0);
  // Zipping a second time into the same path must replace the archive, not add to it: only
  // second.txt remains.
  ASSERT_EQ(zpZipFile(dir.File("second.txt"), dir.File("out.zip")), 0);
  EXPECT_EQ(ZipEntries(dir.File("out.zip")), "second.txt\t3\t8\n");
}

TEST(ZipFile, EntryDateIsTheFilesLastWriteInLocalTime) {
  CTempDir dir;
  // The scope fixes the local time zone, so the expected DOS date does not depend on the machine's
  // zone.
  CTimeZoneScope zone("Europe/Paris");
  const std::string source = dir.File("dated.txt");
  WriteWholeFile(source, "x");
  // 10 June 2026 09:05:04 UTC = 11:05:04 in Paris (DOS times have two-second steps).
  const auto when = std::filesystem::file_time_type::clock::from_sys(
      std::chrono::sys_seconds{std::chrono::seconds{1781082304}});
  // The file time is set after writing, so the entry date must come from the last write time and
  // not from the moment of archiving.
  std::filesystem::last_write_time(source, when);
  ASSERT_EQ(zpZipFile(source, dir.File("dated.zip")), 0);
  // Python's zipfile module decodes the stored DOS date and time into a tuple, which gives an
  // independent reading of the entry.
  EXPECT_EQ(CommandOutput("/usr/bin/python3 -c \"import sys, zipfile\n"
                          "print(zipfile.ZipFile(sys.argv[1]).infolist()[0].date_time)\" '" +
                          dir.File("dated.zip") + "'"),
            "(2026, 6, 10, 11, 5, 4)\n");
}

TEST(ZipFile, FailuresGiveMinusOne) {
  CTempDir dir;
  WriteWholeFile(dir.File("present.txt"), "x");
  // A source that does not exist.
  EXPECT_EQ(zpZipFile(dir.File("missing.txt"), dir.File("a.zip")), -1);
  // An archive that cannot be created: its folder is a plain file.
  WriteWholeFile(dir.File("plain"), "");
  // Creating "plain/a.zip" fails because "plain" is a file; the next line checks that no archive
  // was left there.
  EXPECT_EQ(zpZipFile(dir.File("present.txt"), dir.File("plain/a.zip")), -1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("plain/a.zip")));
}

}  // namespace
