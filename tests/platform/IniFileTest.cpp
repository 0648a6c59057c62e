#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace {

struct ReadCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

TEST(IniFileRead, FollowsPrivateProfileRules) {
  const std::string longValue(3000, 'x');
  const std::vector<ReadCase> cases = {
      {"plain", "[Settings]\r\nPort=8283\r\n", "Settings", "Port", "8283"},
      {"bare line feeds", "[Settings]\nPort=8283\n", "Settings", "Port", "8283"},
      {"no final line end", "[Settings]\nPort=8283", "Settings", "Port", "8283"},
      {"section and key ignore case", "[settings]\nPORT=1\n", "SETTINGS", "port", "1"},
      {"blanks around names and value", " [ Settings ] \n  Port  =  42  \n", "Settings", "Port",
       "42"},
      {"first key wins", "[S]\nk=first\nk=second\n", "S", "k", "first"},
      {"first section wins", "[S]\na=1\n[S]\nk=second\n", "S", "k", std::nullopt},
      {"key of another section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", std::nullopt},
      {"key before any section", "k=1\n[S]\n", "S", "k", std::nullopt},
      {"missing section", "[Other]\nk=1\n", "S", "k", std::nullopt},
      {"empty value is present", "[S]\nk=\n", "S", "k", ""},
      {"matching quotes dropped", "[S]\nk=\"a b\"\n", "S", "k", "a b"},
      {"single quotes dropped", "[S]\nk='a b'\n", "S", "k", "a b"},
      {"unmatched quote kept", "[S]\nk=\"a b\n", "S", "k", "\"a b"},
      {"garbage lines ignored", "[S]\n\x01\x02 garbage\n=novalue\n[broken\nk=v\n", "S", "k", "v"},
      {"value with equals sign", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"value cut to 2047", "[S]\nk=" + longValue + "\n", "S", "k", std::string(2047, 'x')},
      {"binary bytes pass", "[S]\nk=\xC3\xA9\xFF\n", "S", "k", "\xC3\xA9\xFF"},
  };
  CTempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("t.ini");
    WriteWholeFile(path, c.content);
    EXPECT_EQ(CIniFile::Read(path, c.section, c.key), c.expected);
  }
}

TEST(IniFileRead, MissingFileHasNoKeys) {
  CTempDir dir;
  EXPECT_EQ(CIniFile::Read(dir.File("none.ini"), "S", "k"), std::nullopt);
  EXPECT_EQ(CIniFile::Read(dir.Path(), "S", "k"), std::nullopt);  // a folder
}

TEST(ProfileInt, ReadsLeadingDigits) {
  const std::vector<std::pair<const char*, unsigned>> cases = {
      {"123", 123u}, {"12abc", 12u}, {"abc", 0u},        {"", 0u},
      {"-5", 0u},    {"007", 7u},    {"4294967297", 1u}, {"99999999999999999999", 1661992959u},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseProfileInt(text), expected);
  }
}

struct WriteCase {
  const char* name;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

TEST(IniFileWrite, RewritesOnlyTheKeyLine) {
  const std::vector<WriteCase> cases = {
      {"new file", "", "Settings", "Port", "8283", "[Settings]\r\nPort=8283\r\n"},
      {"replace keeps other lines",
       "; comment\r\n[Settings]\r\nA=1\r\nPort=1\r\nB=2\r\n\r\n[Other]\r\nPort=9\r\n", "Settings",
       "Port", "8283",
       "; comment\r\n[Settings]\r\nA=1\r\nPort=8283\r\nB=2\r\n\r\n[Other]\r\nPort=9\r\n"},
      {"replace ignores case, keeps the spelling", "[settings]\r\nport=1\r\n", "Settings", "Port",
       "2", "[settings]\r\nport=2\r\n"},
      {"new key after the section's last line", "[Settings]\r\nA=1\r\n\r\n[Other]\r\nX=1\r\n",
       "Settings", "B", "2", "[Settings]\r\nA=1\r\nB=2\r\n\r\n[Other]\r\nX=1\r\n"},
      {"new key in an empty section", "[Settings]\r\n[Other]\r\n", "Settings", "B", "2",
       "[Settings]\r\nB=2\r\n[Other]\r\n"},
      {"new section at the end", "[A]\r\nk=1\r\n", "B", "k", "2", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n"},
      {"bare line feeds become CR LF", "[A]\nk=1\ngarbage\n", "A", "k", "2",
       "[A]\r\nk=2\r\ngarbage\r\n"},
      {"line break cut from value", "", "A", "k", "one\r\nPort=1", "[A]\r\nk=one\r\n"},
  };
  CTempDir dir;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("t.ini");
    std::filesystem::remove(path);
    if (!c.before.empty()) WriteWholeFile(path, c.before);
    ASSERT_TRUE(CIniFile::Write(path, c.section, c.key, c.value));
    EXPECT_EQ(ReadWholeFile(path), c.after);
  }
}

TEST(IniFileWrite, FileIsOwnerOnlyAndNoTemporaryIsLeft) {
  CTempDir dir;
  const std::string path = dir.File("Lumetra.ini");
  ASSERT_TRUE(CIniFile::Write(path, "FtpSettings", "Password", "secret"));
  ASSERT_TRUE(CIniFile::Write(path, "FtpSettings", "User", "me"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(IniFileWrite, FailureLeavesTheFileAsItWas) {
  CTempDir dir;
  EXPECT_FALSE(CIniFile::Write(dir.File("missing/t.ini"), "S", "k", "v"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

  // Too large to be a settings file: never truncated to a stub.
  const std::string big = dir.File("big.ini");
  WriteWholeFile(big, "[S]\r\n");
  std::filesystem::resize_file(big, CIniFile::kMaxFileSize + 1);
  EXPECT_FALSE(CIniFile::Write(big, "S", "k", "v"));
  EXPECT_EQ(std::filesystem::file_size(big), CIniFile::kMaxFileSize + 1);
  EXPECT_EQ(CIniFile::Read(big, "S", "k"), std::nullopt);
}

TEST(IniFileWrite, ConcurrentWritersLoseNoKey) {
  CTempDir dir;
  const std::string path = dir.File("t.ini");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&path, t] {
      for (int i = 0; i < 25; ++i) {
        CIniFile::Write(path, "S", "k" + std::to_string(t) + "_" + std::to_string(i), "v");
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 25; ++i) {
      EXPECT_EQ(CIniFile::Read(path, "S", "k" + std::to_string(t) + "_" + std::to_string(i)), "v");
    }
  }
}

}  // namespace
