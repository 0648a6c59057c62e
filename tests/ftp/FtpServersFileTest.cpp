/*
 * Checks the FTP server list file: loading tab-separated records of label, site, user, password
 * and directory, finding a server by label, saving the list back, and locating the file. The load
 * cases are a table; each one writes raw bytes to a temporary file, loads them and compares the
 * parsed fields. Together they show that reading accepts CR LF or bare LF line ends and keeps
 * blanks inside fields. They also show that reading ends quietly at the first line that is blank,
 * has other than five fields, holds a semicolon or is too long. The save tests check the exact
 * bytes, owner-only permissions, that no temporary file is left, and a round trip back through
 * load.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ftp/FtpServer.h"
#include "support/TempDir.h"

namespace {

// label, site, user, password, directory
using Fields = std::vector<std::string>;

// Flattens each server into its five fields, in list order, so that whole lists compare in one
// EXPECT_EQ and a mismatch prints the differing strings.
std::vector<Fields> FieldsOf(const CFtpServerList& list) {
  std::vector<Fields> out;
  for (const CFtpServer& s : list)
    out.push_back({s.label, s.site, s.user, s.password, s.directory});
  return out;
}

CFtpServer Server(const std::string& label, const std::string& site, const std::string& user,
                  const std::string& password, const std::string& directory) {
  CFtpServer s;
  s.label = label;
  s.site = site;
  s.user = user;
  s.password = password;
  s.directory = directory;
  return s;
}

// name becomes the suffix of the test name, bytes are the exact file content, and expected is the
// list that load must give for it.
struct LoadCase {
  const char* name;
  std::string bytes;
  std::vector<Fields> expected;
};

// The prefix "L\ts\tu\tp\t" is 8 characters, so the directory is 1014 'd' characters and the
// record line is 1022 characters before its CR LF; the next-but-one case adds an "x" to make it
// 1023, which stops reading.
const std::string kLongDirectory(1022 - std::string("L\ts\tu\tp\t").size(), 'd');

// Every case expects load to return 0, even when reading stops early: a malformed line ends the
// list instead of failing the load, and well-formed lines after it (the "C" lines) are dropped.
std::vector<LoadCase> LoadCases() {
  return {
      {"CrLfLines",
       "Main\tftp.example.org\ttimer\tpw\t/results\r\nBackup\t10.0.0.2:2121\tt2\tp2\tout\r\n",
       {{"Main", "ftp.example.org", "timer", "pw", "/results"},
        {"Backup", "10.0.0.2:2121", "t2", "p2", "out"}}},
      {"BareLfLines",
       "Main\tsite\tu\tp\td\nBackup\tsite2\tu2\tp2\td2\n",
       {{"Main", "site", "u", "p", "d"}, {"Backup", "site2", "u2", "p2", "d2"}}},
      {"EmptyFifthField",
       "Main\tsite\tu\tp\t\r\nNext\ts\tu\tp\td\r\n",
       {{"Main", "site", "u", "p", ""}, {"Next", "s", "u", "p", "d"}}},
      {"LastLineWithoutLineEnd",
       "Main\tsite\tu\tp\td\r\nLast\ts\tu\tp\t",
       {{"Main", "site", "u", "p", "d"}, {"Last", "s", "u", "p", ""}}},
      {"BlanksInFieldsKept",
       " Main \t site \tu\tp w\t my dir \r\n",
       {{" Main ", " site ", "u", "p w", " my dir "}}},
      {"SemicolonInAFieldStopsReading",
       "A\ts\tu\tp\td\r\nB\ts\tu\tpass;word\td\r\nC\ts\tu\tp\td\r\n",
       {{"A", "s", "u", "p", "d"}}},
      {"BlankLineStopsReading",
       "A\ts\tu\tp\td\r\n\r\nC\ts\tu\tp\td\r\n",
       {{"A", "s", "u", "p", "d"}}},
      {"FourFieldsStopReading",
       "A\ts\tu\tp\td\r\nB\ts\tu\tp\r\nC\ts\tu\tp\td\r\n",
       {{"A", "s", "u", "p", "d"}}},
      {"SixFieldsStopReading",
       "A\ts\tu\tp\td\r\nB\ts\tu\tp\td\textra\r\nC\ts\tu\tp\td\r\n",
       {{"A", "s", "u", "p", "d"}}},
      {"LineOfTheLongestLengthIsRead",
       "L\ts\tu\tp\t" + kLongDirectory + "\r\nC\ts\tu\tp\td\r\n",
       {{"L", "s", "u", "p", kLongDirectory}, {"C", "s", "u", "p", "d"}}},
      {"LongerLineStopsReadingInsteadOfCuttingAField",
       "A\ts\tu\tp\td\r\nL\ts\tu\tp\t" + kLongDirectory + "x\r\nC\ts\tu\tp\td\r\n",
       {{"A", "s", "u", "p", "d"}}},
      {"EmptyFile", "", {}},
  };
}

class LoadFtpServersTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadFtpServersTest, ReadsServersUpToTheFirstMalformedLine) {
  CTempDir dir;
  const std::string path = dir.File("FtpServers.dat");
  WriteWholeFile(path, GetParam().bytes);
  CFtpServerList list;
  std::string error;
  EXPECT_EQ(LoadFtpServers(list, path, error), 0);
  EXPECT_EQ(FieldsOf(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadFtpServersTest, testing::ValuesIn(LoadCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(LoadFtpServers, MissingFileGivesMinusOneAndAnEmptyList) {
  CTempDir dir;
  // The list starts with an entry, so the test shows that a failed load clears whatever the list
  // held.
  CFtpServerList list{Server("Old", "s", "u", "p", "d")};
  std::string error;
  EXPECT_EQ(LoadFtpServers(list, dir.File("FtpServers.dat"), error), -1);
  EXPECT_EQ(error, "File does not exist");
  EXPECT_TRUE(list.empty());
}

TEST(FindFtpServer, FirstServerWithTheTrimmedLabelExactly) {
  const CFtpServerList list{Server("Main", "first", "u", "p", ""),
                            Server("Main", "second", "u", "p", ""),
                            Server("Other", "third", "u", "p", "")};
  // The query has a leading blank and tab and trailing blanks; once trimmed it is "Main", and of
  // the two "Main" entries the first one wins. Matching is exact: no case folding and no prefix
  // match.
  const CFtpServer* found = FindFtpServer(list, " \tMain  ");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->site, "first");
  EXPECT_EQ(FindFtpServer(list, "main"), nullptr);  // case counts
  EXPECT_EQ(FindFtpServer(list, "Mai"), nullptr);
  EXPECT_EQ(FindFtpServer(list, ""), nullptr);
  EXPECT_EQ(FindFtpServer(CFtpServerList{}, "Main"), nullptr);
}

TEST(SaveFtpServers, WritesCrLfLinesInListOrderReadableByTheOwnerOnly) {
  CTempDir dir;
  const std::string path = dir.File("FtpServers.dat");
  // Stale content and mode 0644 are set up first, so the test shows that save replaces the whole
  // content and ends with 0600 instead of keeping the earlier mode.
  WriteWholeFile(path, "stale content\n");
  ::chmod(path.c_str(), 0644);
  // Zeta comes before Alpha so that any sorting would show. An empty directory still writes its
  // tab, giving "\t\r\n" at the line end, and the blank in "z p" is written as is.
  const CFtpServerList list{Server("Zeta", "z.example.org:2121", "zu", "z p", ""),
                            Server("Alpha", "a.example.org", "au", "ap", "/up/here")};
  std::string error;
  ASSERT_EQ(SaveFtpServers(list, path, error), 0);
  EXPECT_EQ(ReadWholeFile(path),
            "Zeta\tz.example.org:2121\tzu\tz p\t\r\nAlpha\ta.example.org\tau\tap\t/up/here\r\n");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing but the list is left in the folder (no temporary file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);

  // Loading what was saved must give the same fields, so save and load agree on the format.
  CFtpServerList back;
  ASSERT_EQ(LoadFtpServers(back, path, error), 0);
  EXPECT_EQ(FieldsOf(back), FieldsOf(list));
}

TEST(SaveFtpServers, EmptyListWritesAnEmptyFile) {
  CTempDir dir;
  const std::string path = dir.File("FtpServers.dat");
  std::string error;
  // An empty list still creates the file with no bytes, and the EmptyFile load case reads that
  // back as an empty list.
  ASSERT_EQ(SaveFtpServers({}, path, error), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(ReadWholeFile(path), "");
}

TEST(SaveFtpServers, UnwritableFolderGivesMinusOneAndKeepsNothing) {
  CTempDir dir;
  std::string error;
  // The folder "missing" does not exist, so the file cannot be created; the result is -1 and the
  // error text names that.
  EXPECT_EQ(
      SaveFtpServers({Server("A", "s", "u", "p", "")}, dir.File("missing/FtpServers.dat"), error),
      -1);
  EXPECT_EQ(error, "Cannot create file");
}

TEST(GetFtpServersPath, IsTheListFileOfTheDataFolder) {
  CDataDirScope data;
  // The path must be FtpServers.dat inside the folder that data stands for during the test.
  EXPECT_EQ(GetFtpServersPath(), data.File("FtpServers.dat"));
}

}  // namespace
