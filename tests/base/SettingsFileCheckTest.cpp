/*
 * Checks how CheckSettingsFile sorts the settings file before startup reads it. Content that is
 * not a settings file, or a path that cannot be read, is renamed aside under a time-stamped name
 * so ReadStartupSettings can write defaults in its place. Each test works in the scoped data
 * folder of the fixture, and AsideNames lists the renamed copies found there. Results are read
 * from the state, reason, asidePath and moveError fields and from the texts of
 * SettingsNoticeLogLine and SettingsNoticeMessage. Oversized files stay where they are, sound or
 * missing files give no notice, and an aside name never overwrites an existing file.
 */
#include "base/SettingsFileCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "support/TempDir.h"

namespace {

class SettingsFileCheckTest : public ::testing::Test {
 protected:
  // The same path that CheckSettingsFile and ReadStartupSettings use, so every write and check
  // here touches the file the code under test sees.
  std::string Path() const { return SettingsFile(); }
  // The names in the data folder that start with "Lumetra.ini.unreadable-".
  std::vector<std::string> AsideNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_data.Path())) {
      const std::string name = entry.path().filename().string();
      // rfind from position 0 can only match at index 0, so this is a prefix test: a name that
      // holds the prefix anywhere but at its start is not counted.
      if (name.rfind("Lumetra.ini.unreadable-", 0) == 0) names.push_back(name);
    }
    return names;
  }
  // Every file of a test lives in this folder, and both AsideNames and m_data.File resolve names
  // against it.
  CDataDirScope m_data;
};

// Pairs a trace label with the exact bytes to write; a std::string keeps any embedded NUL bytes.
struct BadFileCase {
  const char* name;
  std::string bytes;
};

TEST_F(SettingsFileCheckTest, NotASettingsFileIsRenamedAsideAndDefaultsAreWritten) {
  // Dropping the array's final terminator with sizeof elf - 1 keeps every byte, including the
  // embedded NULs that a plain const char* conversion would stop at.
  const char elf[] =
      "\x7f"
      "ELF\x02\x01\x01\0\0\0[Settings]\nGDaysToAdd=3\n";
  const std::vector<BadFileCase> cases = {
      {"binary with NUL bytes", std::string(elf, sizeof elf - 1)},
      {"control bytes in a settings file", "[Settings]\r\nGDaysToAdd=2\x1b[1m\r\n"},
      {"text without any section", "GDaysToAdd=3\r\nPort=1\r\n"},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes aside copies from the previous case, so the count of 1 checked below refers only to
    // this case's rename.
    for (const std::string& name : AsideNames()) std::filesystem::remove(m_data.File(name));
    WriteWholeFile(Path(), c.bytes);

    // The check itself moves the bad file: by the time it returns, asidePath names the renamed
    // copy and the original path is free.
    const CSettingsFileCheck check = CheckSettingsFile(Path());
    EXPECT_EQ(check.state, EIniState::kNotSettings);
    EXPECT_TRUE(check.NeedsNotice());
    ASSERT_FALSE(check.asidePath.empty());
    EXPECT_EQ(ReadWholeFile(check.asidePath), c.bytes);  // every byte kept
    // An empty original path is what lets the startup read that follows write a fresh file there.
    EXPECT_FALSE(std::filesystem::exists(Path()));
    EXPECT_EQ(AsideNames().size(), 1u);

    ReadStartupSettings();  // starts on defaults and writes a new file
    // Defaults are in force, and GBoxReconnectSeconds reads back as 30 because the startup wrote
    // the file.
    EXPECT_EQ(AppSettings().GDaysToAdd, 0);
    EXPECT_EQ(ReadIntSetting("Settings", "GBoxReconnectSeconds", -1), 30);
    EXPECT_EQ(CIniFile::State(Path()), EIniState::kSettings);

    const std::string line = SettingsNoticeLogLine(check);
    // rfind with position 0 equals 0 only when the log line begins with this text.
    EXPECT_EQ(line.rfind("######## The settings file " + Path() + " is not a settings file", 0), 0u)
        << line;
    EXPECT_NE(line.find("renamed to " + check.asidePath), std::string::npos);
    // The log notice must fit on one line, while the dialog message below uses line breaks.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(SettingsNoticeMessage(check), "The settings file could not be read:\n" + Path() +
                                                "\n\nIt was renamed to:\n" + check.asidePath +
                                                "\n\nLumetra starts with default settings.");
  }
}

TEST_F(SettingsFileCheckTest, UnreadableInItsPlaceIsRenamedAside) {
  // Tests run as root here, so permissions cannot make a file unreadable: a folder and a pipe
  // in the file's place can.
  std::filesystem::create_directory(Path());
  WriteWholeFile(Path() + "/inside", "kept");
  // A folder sitting at the file's path is reported as unreadable, with the system's error text as
  // reason, and is still moved aside with its contents.
  CSettingsFileCheck check = CheckSettingsFile(Path());
  EXPECT_EQ(check.state, EIniState::kUnreadable);
  EXPECT_EQ(check.reason, "Is a directory");
  ASSERT_FALSE(check.asidePath.empty());
  EXPECT_EQ(ReadWholeFile(check.asidePath + "/inside"), "kept");
  EXPECT_NE(SettingsNoticeLogLine(check).find("cannot be read (Is a directory): renamed to " +
                                              check.asidePath),
            std::string::npos);
  // Removes the moved folder and its contents before the same path is reused for a named pipe.
  std::filesystem::remove_all(check.asidePath);

  // A named pipe at the file's path must also be classed as unreadable and moved, after which
  // startup writes a regular settings file there.
  ASSERT_EQ(::mkfifo(Path().c_str(), 0600), 0);
  check = CheckSettingsFile(Path());
  EXPECT_EQ(check.state, EIniState::kUnreadable);
  ASSERT_FALSE(check.asidePath.empty());
  EXPECT_TRUE(std::filesystem::is_fifo(check.asidePath));
  ReadStartupSettings();
  EXPECT_EQ(CIniFile::State(Path()), EIniState::kSettings);
}

// A file its user may not read, in a folder the user may or may not write: checked in a child
// process that gives up root first (as root every file can be read).
void CheckAsUnprivileged(const std::string& path, bool expectRenamed) {
  // setgid must come before setuid, because once root is given up the process can no longer change
  // its group. Each nonzero exit code names the check that failed, since EXPECT_EXIT only compares
  // against 0; std::_Exit ends the child without running exit handlers.
  if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(10);
  const CSettingsFileCheck check = CheckSettingsFile(path);
  if (check.state != EIniState::kUnreadable) std::_Exit(11);
  if (check.reason != "Permission denied") std::_Exit(12);
  // True when the outcome disagrees with the expectation: a rename was expected but asidePath is
  // empty, or the reverse.
  if (expectRenamed != !check.asidePath.empty()) std::_Exit(13);
  // With a folder that cannot be written, the rename fails, and its error is kept apart from the
  // read error in reason.
  if (!expectRenamed && check.moveError != "Permission denied") std::_Exit(14);
  if (!expectRenamed && SettingsNoticeLogLine(check).find(
                            "cannot be renamed (Permission denied)") == std::string::npos) {
    std::_Exit(15);
  }
  std::_Exit(0);
}

TEST_F(SettingsFileCheckTest, WithoutReadPermissionItIsRenamedWhenTheFolderAllows) {
  WriteWholeFile(Path(), "[Settings]\r\nGDaysToAdd=1\r\n");
  // Mode 0 removes every permission bit, so the unprivileged child cannot open the file.
  ASSERT_EQ(::chmod(Path().c_str(), 0), 0);

  ASSERT_EQ(::chmod(m_data.Path().c_str(), 0555), 0);  // nobody may rename in it
  // EXPECT_EXIT runs the check in a child process, so giving up root there leaves the test process
  // unchanged.
  EXPECT_EXIT(CheckAsUnprivileged(Path(), false), ::testing::ExitedWithCode(0), "");
  // The failed rename leaves the original file and its bytes in place.
  EXPECT_EQ(ReadWholeFile(Path()), "[Settings]\r\nGDaysToAdd=1\r\n");

  // 0777 lets the unprivileged child rename inside the folder.
  ASSERT_EQ(::chmod(m_data.Path().c_str(), 0777), 0);
  EXPECT_EXIT(CheckAsUnprivileged(Path(), true), ::testing::ExitedWithCode(0), "");
  ASSERT_EQ(AsideNames().size(), 1u);
  EXPECT_EQ(ReadWholeFile(m_data.File(AsideNames()[0])), "[Settings]\r\nGDaysToAdd=1\r\n");
  ::chmod(m_data.Path().c_str(), 0700);
}

TEST_F(SettingsFileCheckTest, OversizedFileIsKeptUnreadAndUnwritten) {
  WriteWholeFile(Path(), "[Settings]\r\nGDaysToAdd=2\r\n");
  // resize_file pads with zero bytes up to one byte past kMaxFileSize, which is just enough to
  // cross the limit.
  std::filesystem::resize_file(Path(), CIniFile::kMaxFileSize + 1);
  const CSettingsFileCheck check = CheckSettingsFile(Path());
  EXPECT_EQ(check.state, EIniState::kTooLarge);
  EXPECT_TRUE(check.NeedsNotice());
  // Too large is the one notice state that moves nothing: asidePath stays empty and no aside copy
  // appears.
  EXPECT_TRUE(check.asidePath.empty());
  EXPECT_TRUE(AsideNames().empty());
  ReadStartupSettings();
  EXPECT_EQ(AppSettings().GDaysToAdd, 0);
  // The size is unchanged after startup, so the file was neither read into settings nor rewritten.
  EXPECT_EQ(std::filesystem::file_size(Path()), CIniFile::kMaxFileSize + 1);
  EXPECT_NE(SettingsNoticeLogLine(check).find("is larger than 64 MiB: it is kept as it is"),
            std::string::npos);
  EXPECT_EQ(SettingsNoticeMessage(check).rfind(
                "The settings file is larger than 64 MiB and is not read:\n" + Path(), 0),
            0u);
}

TEST_F(SettingsFileCheckTest, SoundFilesAreLeftAlone) {
  // Includes an empty file and a file with line feeds only; all three must be accepted as settings
  // with their bytes untouched.
  const std::vector<std::string> files = {"", "[Settings]\nGDaysToAdd=1\n",
                                          "\xEF\xBB\xBF; note\r\n[Settings]\r\n"};
  for (const std::string& bytes : files) {
    WriteWholeFile(Path(), bytes);
    const CSettingsFileCheck check = CheckSettingsFile(Path());
    EXPECT_EQ(check.state, EIniState::kSettings);
    EXPECT_FALSE(check.NeedsNotice());
    EXPECT_EQ(ReadWholeFile(Path()), bytes);
  }
  std::filesystem::remove(Path());
  // A missing file has its own state, with no notice and no rename.
  EXPECT_EQ(CheckSettingsFile(Path()).state, EIniState::kMissing);
  EXPECT_FALSE(CheckSettingsFile(Path()).NeedsNotice());
  EXPECT_TRUE(AsideNames().empty());
}

TEST_F(SettingsFileCheckTest, AsideNameIsLocalTimeAndNeverReplacesAnother) {
  {
    CTimeZoneScope paris("Europe/Paris");
    // Sequence 1 gives the bare time stamp in the local time of the scoped zone, and sequence 3
    // adds "-3" to it.
    EXPECT_EQ(SettingsAsidePath("/d/Lumetra.ini", 1700000000, 1),
              "/d/Lumetra.ini.unreadable-20231114-231320");
    EXPECT_EQ(SettingsAsidePath("/d/Lumetra.ini", 1700000000, 3),
              "/d/Lumetra.ini.unreadable-20231114-231320-3");
  }
  // The first name of this second and of the next ones is taken: the check picks "-2".
  const std::time_t now = std::time(nullptr);
  // Taking three seconds in a row means that even if the clock moves on before the check runs, the
  // sequence-1 name for that second is already taken.
  for (int ahead = 0; ahead < 3; ++ahead) {
    WriteWholeFile(SettingsAsidePath(Path(), now + ahead, 1), "older");
  }
  // Two NUL bytes are enough to make the content not a settings file, so it gets renamed.
  WriteWholeFile(Path(), std::string("\0\0", 2));
  const CSettingsFileCheck check = CheckSettingsFile(Path());
  ASSERT_FALSE(check.asidePath.empty());
  EXPECT_EQ(check.asidePath.substr(check.asidePath.size() - 2), "-2");
  EXPECT_EQ(ReadWholeFile(check.asidePath), std::string("\0\0", 2));
  // The earlier files with the sequence-1 names keep their content: the rename moved to the next
  // free name instead of replacing them.
  for (int ahead = 0; ahead < 3; ++ahead) {
    EXPECT_EQ(ReadWholeFile(SettingsAsidePath(Path(), now + ahead, 1)), "older");
  }
}

}  // namespace
