/*
 * Tests the text parsers for FTP folder listings and the name matcher used to filter them.
 * ParseMlsdListing and ParseListListing turn raw listing text into name and size pairs in listing
 * order and keep only plain files. FtpNameMatches is checked one case at a time against
 * shell-style patterns.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ftp/FtpListing.h"

namespace {

using Entries = std::vector<std::pair<std::string, int64_t>>;

Entries EntriesOf(const CFtpFileList& files) {
  Entries out;
  for (const CFtpFileDesc& f : files) out.emplace_back(f.name, f.size);
  return out;
}

TEST(FtpListingParse, MlsdKeepsFilesWithTheirSizesInOrder) {
  // Kept: type=file entries with their size, keys and values in any case, and a size beyond 32
  // bits (5000000000). Dropped: the current and parent folder entries, a folder, the OS.unix link,
  // a line with no blank before the name, and a file entry whose name is empty.
  const std::string listing =
      "type=cdir;modify=20240101000000; .\r\n"
      "type=pdir;modify=20240101000000; ..\r\n"
      "modify=20240101000000;perm=adfrw;size=1234;type=file;unique=a1; export-1.zid\r\n"
      "type=dir;size=4096; archive\r\n"
      "Type=File;Size=5000000000; big file.csv\r\n"
      "size=7;type=OS.unix=slink:/x; link\r\n"
      "garbage-without-blank\r\n"
      "type=file; \r\n";
  EXPECT_EQ(EntriesOf(ParseMlsdListing(listing)),
            (Entries{{"export-1.zid", 1234}, {"big file.csv", 5000000000}}));
}

TEST(FtpListingParse, ListReadsUnixAndDosLines) {
  // Unix lines with "-" in the mode are kept, including a "+" after the mode, a year in place of
  // the time, and a name with blanks. The total line, the folder and the link are dropped. For DOS
  // lines, <DIR> is dropped and a sized entry is kept.
  const std::string listing =
      "total 12\n"
      "-rw-r--r--   1 timer    timer        1234 Jan 01 10:00 export-1.zid\n"
      "drwxr-xr-x   2 timer    timer        4096 Jan 01 10:00 archive\n"
      "-rw-r--r--+  1 timer    timer          42 Jan 01  2023 name with blanks.txt\n"
      "lrwxrwxrwx   1 timer    timer           4 Jan 01 10:00 link -> x\n"
      "01-02-24  10:00AM       <DIR>          Folder\n"
      "01-02-24  10:00AM                  987 dos.csv\n";
  EXPECT_EQ(EntriesOf(ParseListListing(listing)),
            (Entries{{"export-1.zid", 1234}, {"name with blanks.txt", 42}, {"dos.csv", 987}}));
}

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class FtpNameMatchesTest : public testing::TestWithParam<MatchCase> {};

TEST_P(FtpNameMatchesTest, MatchesAsTheShellDoes) {
  EXPECT_EQ(FtpNameMatches(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " / " << GetParam().name;
}

// An empty pattern and "*.*" match anything, even a name with no dot. Matching is case-sensitive,
// so "export.CSV" fails "*.csv". "?" takes exactly one character, so "export-12.zid" fails
// "export-?.zid".
INSTANTIATE_TEST_SUITE_P(Cases, FtpNameMatchesTest,
                         testing::Values(MatchCase{"", "anything", true},
                                         MatchCase{"*.*", "no-dot", true},
                                         MatchCase{"*", "x.csv", true},
                                         MatchCase{"*.csv", "export-1.csv", true},
                                         MatchCase{"*.csv", "export-1.zid", false},
                                         MatchCase{"*.csv", "export.CSV", false},
                                         MatchCase{"export-?.zid", "export-2.zid", true},
                                         MatchCase{"export-?.zid", "export-12.zid", false}));

}  // namespace
