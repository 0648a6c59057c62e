/*
 * Checks what an export writes for each export kind, the kind's extension, label and best-time
 * text, how detector ids are made fit for file names, and the atomic file write. Row tests build
 * working copies with the fixture's Work helper and hand ExportFileContent a handicap time. The
 * last test works in a temporary folder under a set umask.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>

#include "ExportFixture.h"
#include "export/ExportKind.h"

namespace {

CChrono Time(const char* text) {
  CChrono value;
  EXPECT_TRUE(value.ParseTime(text)) << text;
  return value;
}

TEST(ExportFileContent, ZidKindsNumberRowsFromOneAndApplyTheHandicapToPassingTimes) {
  CWorkList list;
  list.push_back(Work("Finish", "12", "09:45:30.50"));
  list.push_back(Work("Finish", "7", "09:46:00.07"));
  auto absolute = Work("Finish", "8", "1781082303.7");
  // A set absoluteClock keeps the time text as given and turns this row's last column from 1 into
  // 2, as the third expected row shows.
  absolute->absoluteClock = 1;
  list.push_back(std::move(absolute));
  const CWorkRefs refs = RefsOf(list);

  EXPECT_EQ(ExportFileContent(kDetectionTimes, refs, Time("09:00:00.00")),
            "1\tFinish\t12\t1\t09:45:30.50\t1\r\n"
            "2\tFinish\t7\t1\t09:46:00.07\t1\r\n"
            "3\tFinish\t8\t1\t1781082303.7\t2\r\n");
  // Passing times subtract the handicap, so 09:45:30.50 minus 09:00:00.00 gives 00:45:30.50. The
  // text is cut where the third row ("3\t") starts, so only the two time-of-day rows are compared.
  const std::string passing = ExportFileContent(kPassingTimes, refs, Time("09:00:00.00"));
  EXPECT_EQ(passing.substr(0, passing.find("3\t")),
            "1\tFinish\t12\t1\t00:45:30.50\t1\r\n"
            "2\tFinish\t7\t1\t00:46:00.07\t1\r\n");
}

TEST(ExportFileContent, LogicaHasBothHeadersAndCompactRoundedTimes) {
  CWorkList list;
  list.push_back(Work("Finish", "12", "09:45:30.50"));
  list.push_back(Work("Finish", "3", "10:02:03.40"));
  // Logica output starts with two header rows. The handicap comes off first and the seconds are
  // rounded, with no leading zero hour: 00:45:30.50 gives 4531 and 01:02:03.40 gives 10204.
  EXPECT_EQ(ExportFileContent(kLogicaTimes, RefsOf(list), Time("09:00:00.00")),
            "dossard\ttemps\tcommentaire\r\n"
            "dossard\tperformancen\tcommentaire\r\n"
            "12\t4531\t\r\n"
            "3\t10204\t\r\n");
}

TEST(ExportKind, ExtensionsTextsAndUnknownKinds) {
  EXPECT_STREQ(ExportKindExtension(kDetectionTimes), ".zid");
  EXPECT_STREQ(ExportKindExtension(kPassingTimes), ".zid");
  EXPECT_STREQ(ExportKindExtension(kLogicaTimes), "-ljk.txt");
  EXPECT_EQ(ValidExportKind(7), 0);
  EXPECT_EQ(ValidExportKind(-1), 0);
  EXPECT_STREQ(ExportKindText(kLogicaTimes), "Temps format LOGICA");
  EXPECT_EQ(BestTimeText(kLogicaTimes, Time("09:45:30.50"), Time("09:00:00")), "4531");
  EXPECT_EQ(BestTimeText(kPassingTimes, Time("09:45:30.50"), Time("09:00:00")), "00:45:30.50");
  EXPECT_EQ(BestTimeText(kDetectionTimes, Time("09:45:30.50"), Time("09:00:00")), "09:45:30.50");
}

TEST(FileNameSafe, CharactersThatCannotNameAFileBecomeUnderscores) {
  // Slashes, backslashes, tabs and each of : * ? " < > | become one underscore, so the eight
  // characters of C:*?"<>| give C and seven underscores. The names . and .. become underscores
  // only. Spaces and accented letters stay.
  const std::pair<const char*, const char*> cases[] = {
      {"Finish", "Finish"}, {"km 10", "km 10"},        {"a/b", "a_b"},
      {"a\\b", "a_b"},      {"C:*?\"<>|", "C_______"}, {"..", "__"},
      {".", "_"},           {"tab\there", "tab_here"}, {"Arrivée", "Arrivée"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(FileNameSafe(text), expected) << text;
}

TEST(WriteFileAtomically, WritesInFullAndLeavesNothingWhenItCannot) {
  CTempDir dir;
  // A 022 umask lets the group read bit through, and the permission check below relies on that.
  const mode_t oldMask = ::umask(022);
  WriteWholeFile(dir.File("a.zid"), "old content that is longer");
  ASSERT_TRUE(WriteFileAtomically(dir.File("a.zid"), "new"));
  EXPECT_EQ(ReadWholeFile(dir.File("a.zid")), "new");
  // Nothing else is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);

  WriteWholeFile(dir.File("plain"), "");
  EXPECT_FALSE(WriteFileAtomically(dir.File("plain/b.zid"), "x"));
  // Export files are for everyone the umask lets read them, not owner-only like the settings.
  EXPECT_NE(
      std::filesystem::status(dir.File("a.zid")).permissions() & std::filesystem::perms::group_read,
      std::filesystem::perms::none);
  ::umask(oldMask);
}

}  // namespace
