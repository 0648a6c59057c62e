/*
 * Tests the settings file reader and writer. Reads check how a value is found: case, blanks,
 * quotes, first match, length cut and a leading UTF-8 mark. Writes check that only the key's line
 * changes and that each line keeps its end. Apply is checked against the same edits written one at
 * a time, and State against how it tells a settings file from other bytes. Writes must be
 * owner-only, leave no temporary, refuse files that are not settings or too large, and lose no key
 * under concurrent writers. The cache tests count DiskReads to show a still file is loaded once
 * while changes on disk are seen.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/FileWatch.h"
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
  // Only the first section of a name is searched, so a key in a later [S] is absent. A line
  // "[broken" with no closing bracket opens no section, so k=v still belongs to [S]. A 3000-byte
  // value comes back as its first 2047 bytes. An empty value is present, not missing. Quotes are
  // dropped only when both ends carry the same one, and an equals sign after the first stays in
  // the value.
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
      {"editor's UTF-8 mark before the first section", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1"},
  };
  CTempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("t.ini");
    WriteWholeFile(path, c.content);
    // The same path is rewritten for every case, so no case reads another's file.
    EXPECT_EQ(CIniFile::Read(path, c.section, c.key), c.expected);
  }
}

TEST(IniFileRead, MissingFileHasNoKeys) {
  CTempDir dir;
  EXPECT_EQ(CIniFile::Read(dir.File("none.ini"), "S", "k"), std::nullopt);
  // A folder at the path gives no keys rather than an error.
  EXPECT_EQ(CIniFile::Read(dir.Path(), "S", "k"), std::nullopt);  // a folder
}

TEST(ProfileInt, ReadsLeadingDigits) {
  // Digits are read up to the first non-digit, and a leading minus gives 0. The result wraps as in
  // 32 unsigned bits: 4294967297 is 2^32 + 1, giving 1, and 10^20 - 1 modulo 2^32 gives
  // 1661992959.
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
  std::string value;
  std::string after;
};

TEST(IniFileWrite, RewritesOnlyTheKeyLine) {
  // A replaced line keeps its own spelling and line end, while new lines always end in CR LF. A
  // new key goes right after the section's last non-blank line, before any blank lines and the
  // next section. A missing section is added at the end of the file. A last line without an end,
  // or with a lone CR, gets CR LF before anything is appended. A value is cut at its first control
  // byte other than tab, so "one\r\nPort=1" cannot add a line.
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
      {"bare line feeds kept, new lines CR LF", "[A]\nk=1\ngarbage\n", "A", "j", "2",
       "[A]\nk=1\ngarbage\nj=2\r\n"},
      {"changed line keeps its own end", "[A]\nk=1\r\nx=0\n", "A", "k", "2", "[A]\nk=2\r\nx=0\n"},
      {"last line without end: changed, still without", "[A]\nk=1", "A", "k", "2", "[A]\nk=2"},
      {"last line without end gets one before a new line", "[A]\nk=1", "A", "j", "2",
       "[A]\nk=1\r\nj=2\r\n"},
      {"lone carriage return at the end", "[A]\nk=1\r", "B", "j", "2",
       "[A]\nk=1\r\n[B]\r\nj=2\r\n"},
      {"editor's UTF-8 mark before the first section", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2",
       "\xEF\xBB\xBF[A]\nk=2\n"},
      {"key of a repeated section goes to the first", "[A]\nx=1\n\n[A]\nk=1\n", "a", "k", "2",
       "[A]\nx=1\nk=2\r\n\n[A]\nk=1\n"},
      {"line break cut from value", "", "A", "k", "one\r\nPort=1", "[A]\r\nk=one\r\n"},
      {"control byte cut from value", "", "A", "k",
       std::string("a\x01"
                   "b\0c",
                   5),
       "[A]\r\nk=a\r\n"},
      {"tab kept in value", "", "A", "k", "a\tb", "[A]\r\nk=a\tb\r\n"},
  };
  CTempDir dir;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("t.ini");
    std::filesystem::remove(path);
    // An empty before means there is no file at all, so the write must create it.
    if (!c.before.empty()) WriteWholeFile(path, c.before);
    ASSERT_TRUE(CIniFile::Write(path, c.section, c.key, c.value));
    EXPECT_EQ(ReadWholeFile(path), c.after);
  }
}

TEST(IniFileWrite, FileIsOwnerOnlyAndNoTemporaryIsLeft) {
  CTempDir dir;
  const std::string path = dir.File("Lumetra.ini");
  // The first write creates the file while it holds a password; the second must keep the
  // owner-only mode when it replaces it.
  ASSERT_TRUE(CIniFile::Write(path, "FtpSettings", "Password", "secret"));
  ASSERT_TRUE(CIniFile::Write(path, "FtpSettings", "User", "me"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  // Only the settings file remains after both replaces.
  EXPECT_EQ(entries, 1u);
}

TEST(IniFileWrite, FailureLeavesTheFileAsItWas) {
  CTempDir dir;
  EXPECT_FALSE(CIniFile::Write(dir.File("missing/t.ini"), "S", "k", "v"));
  // A failed write does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

  // Too large to be a settings file: never truncated to a stub.
  const std::string big = dir.File("big.ini");
  WriteWholeFile(big, "[S]\r\n");
  // One byte over the limit is enough. The size check stops the write, and Read also finds nothing
  // in the file, so the limit holds for reading as well.
  std::filesystem::resize_file(big, CIniFile::kMaxFileSize + 1);
  EXPECT_FALSE(CIniFile::Write(big, "S", "k", "v"));
  EXPECT_EQ(std::filesystem::file_size(big), CIniFile::kMaxFileSize + 1);
  EXPECT_EQ(CIniFile::Read(big, "S", "k"), std::nullopt);
}

TEST(IniFileWrite, ConcurrentWritersLoseNoKey) {
  CTempDir dir;
  const std::string path = dir.File("t.ini");
  std::vector<std::thread> threads;
  // Four threads each add 25 distinct keys to one file. All 100 must be found afterwards, so no
  // write may rebuild the file from a copy taken before another thread's replace.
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

struct StateCase {
  const char* name;
  std::string content;
  EIniState expected;
};

TEST(IniFileState, TellsASettingsFileFromOtherBytes) {
  // Empty and blank-only files count as settings. Tab, CR, LF, printable ASCII and bytes above 127
  // are allowed, while NUL, escape, DEL and form feed make the file not settings. Keys with no
  // section before them, or plain text, are not settings either, though a comment may come before
  // the first section.
  const std::vector<StateCase> cases = {
      {"empty", "", EIniState::kSettings},
      {"blank lines only", "\r\n  \n\t\n", EIniState::kSettings},
      {"one empty section", "[S]\r\n", EIniState::kSettings},
      {"comment before a section", "; note\n[S]\nk=1\n", EIniState::kSettings},
      {"editor's UTF-8 mark", "\xEF\xBB\xBF[S]\nk=1\n", EIniState::kSettings},
      {"tabs and letters above 127", "[S]\r\nk=\ta\xC3\xA9\xE9\r\n", EIniState::kSettings},
      {"keys without a section", "k=1\nj=2\n", EIniState::kNotSettings},
      {"plain text", "hello world\n", EIniState::kNotSettings},
      {"a NUL byte", std::string("[S]\nk=1\n\0", 9), EIniState::kNotSettings},
      {"an escape byte", "[S]\nk=\x1b[0m\n", EIniState::kNotSettings},
      {"a DEL byte", "[S]\nk=\x7f\n", EIniState::kNotSettings},
      {"a form feed", "[S]\n\f\n", EIniState::kNotSettings},
  };
  CTempDir dir;
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a file named after it, so a case never sees bytes of the one before.
    const std::string path = dir.File(std::string(c.name) + ".ini");
    WriteWholeFile(path, c.content);
    EXPECT_EQ(CIniFile::State(path), c.expected);
  }
  EXPECT_EQ(CIniFile::State(dir.File("none.ini")), EIniState::kMissing);
  // A path whose folder is missing is also kMissing rather than kUnreadable.
  EXPECT_EQ(CIniFile::State(dir.File("none/t.ini")), EIniState::kMissing);
}

TEST(IniFileState, WhatCannotBeReadSaysWhy) {
  CTempDir dir;
  std::string error;
  // The error text is the system's message for the failed open or read.
  EXPECT_EQ(CIniFile::State(dir.Path(), &error), EIniState::kUnreadable);
  EXPECT_EQ(error, "Is a directory");

  // A pipe in the file's place: opened without waiting for a writer, never read.
  const std::string pipe = dir.File("pipe.ini");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(CIniFile::State(pipe, &error), EIniState::kUnreadable);
  EXPECT_FALSE(error.empty());
  // Read on the pipe also gives nothing and returns without blocking.
  EXPECT_EQ(CIniFile::Read(pipe, "S", "k"), std::nullopt);

  const std::string big = dir.File("big.ini");
  WriteWholeFile(big, "[S]\r\n");
  std::filesystem::resize_file(big, CIniFile::kMaxFileSize + 1);
  // Size alone gives kTooLarge, even though the file starts with a valid section.
  EXPECT_EQ(CIniFile::State(big, &error), EIniState::kTooLarge);
}

TEST(IniFileWrite, NeverRewritesWhatIsNotASettingsFile) {
  // A binary header with NUL bytes comes ahead of a well-formed section; the NULs alone make the
  // file not settings.
  const char elf[] =
      "\x7f"
      "ELF\0\0\x01[S]\nk=1\n";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"binary", std::string(elf, sizeof elf - 1)},
      {"text without a section", "Lumetra settings\nPort=8283\n"},
  };
  CTempDir dir;
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string path = dir.File("t.ini");
    WriteWholeFile(path, bytes);
    EXPECT_FALSE(CIniFile::Write(path, "S", "k", "2"));
    EXPECT_FALSE(CIniFile::Apply(path, {{"S", "k", "2"}, {"T", "j", "3"}}));
    // Both Write and Apply refuse, and the file's bytes are exactly as they were.
    EXPECT_EQ(ReadWholeFile(path), bytes);
  }
  const std::string pipe = dir.File("pipe.ini");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(CIniFile::Write(pipe, "S", "k", "v"));
  const std::string folder = dir.File("folder.ini");
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(CIniFile::Write(folder, "S", "k", "v"));
  // The pipe and the folder are still in place, not replaced by a settings file.
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(IniFileApply, EqualsTheSameWritesOneByOne) {
  // The starting files include no file at all, comments and blank lines, a last line without an
  // end, a section repeated after another, and a key before any section with blanks and quotes.
  const std::vector<std::string> befores = {
      "",
      "; comment\r\n[Settings]\r\nA=1\r\nPort=1\r\n\r\n[Other]\r\nX=1\r\n",
      "[s]\nb=1",
      "; c\n[A]\n[B]\nk=1\n[A]\nz=9\n\n",
      "k=before any section\n[settings]\n  a = \"quoted\" \n",
  };
  const std::vector<std::vector<CIniEdit>> batches = {
      {{"Settings", "A", "2"}, {"Settings", "B", "3"}, {"settings", "b", "4"}},
      {{"New", "k", "v"}, {"NEW", "K", "w"}, {"Other", "X", "5"}, {"New", "j", "x"}},
      {{"A", "z", "1"}, {"B", "k", "2"}, {"A", "y", "3"}, {"s", "c", "4"}, {"s", "b", "5"}},
      {{"Settings", "a", "same"}, {"Settings", "a", "again"}, {"Other", "Y", "line\nbreak"}},
  };
  CTempDir dir;
  const std::string oneByOne = dir.File("one.ini");
  const std::string together = dir.File("together.ini");
  // Every starting file is paired with every batch. Batches repeat keys with other letter cases,
  // set a key twice, add sections and carry a line break in a value. Apply must give byte for byte
  // what the same edits give when written one at a time.
  for (std::size_t b = 0; b < befores.size(); ++b) {
    for (std::size_t e = 0; e < batches.size(); ++e) {
      SCOPED_TRACE("file " + std::to_string(b) + ", batch " + std::to_string(e));
      std::filesystem::remove(oneByOne);
      std::filesystem::remove(together);
      if (!befores[b].empty()) {
        WriteWholeFile(oneByOne, befores[b]);
        WriteWholeFile(together, befores[b]);
      }
      for (const CIniEdit& edit : batches[e]) {
        ASSERT_TRUE(CIniFile::Write(oneByOne, edit.section, edit.key, edit.value));
      }
      ASSERT_TRUE(CIniFile::Apply(together, batches[e]));
      EXPECT_EQ(ReadWholeFile(together), ReadWholeFile(oneByOne));
    }
  }
}

TEST(IniFileApply, OneReplaceForTheBatchAndNoneWhenNothingChanges) {
  CTempDir dir;
  const std::string path = dir.File("t.ini");
  const std::string before = "[S]\nkeep=1\n; note\n[T]\nx=1\n";
  WriteWholeFile(path, before);
  // The watch counts renames onto a name in the folder, which is how each replace of t.ini shows
  // up.
  CRenameWatch watch(dir.Path());
  ASSERT_TRUE(watch.Ok());
  ASSERT_TRUE(CIniFile::Apply(
      path,
      {{"S", "a", "1"}, {"S", "b", "2"}, {"T", "x", "3"}, {"U", "c", "4"}, {"S", "keep", "1"}}));
  // Five edits, one of them already the file's value, give a single rename onto t.ini.
  EXPECT_EQ(watch.RenamesOnto("t.ini"), 1);
  // a and b go after "; note", the last non-blank line of [S], and take CR LF. x keeps its LF end.
  // The new [U] is appended at the end.
  EXPECT_EQ(ReadWholeFile(path), "[S]\nkeep=1\n; note\na=1\r\nb=2\r\n[T]\nx=3\n[U]\r\nc=4\r\n");

  struct stat first {};
  ASSERT_EQ(::stat(path.c_str(), &first), 0);
  // Both edits match what is on disk, with t and X in another case, so nothing is written: no
  // rename happens and the inode stays the same.
  ASSERT_TRUE(CIniFile::Apply(path, {{"S", "a", "1"}, {"t", "X", "3"}}));
  EXPECT_EQ(watch.RenamesOnto("t.ini"), 0);
  struct stat second {};
  ASSERT_EQ(::stat(path.c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);
}

// About 50 MB: the start-up keys, then many keys nobody reads.
std::string LargeSettings() {
  // Each filler line is about 100 bytes, so the loop writes roughly half a million keys numbered
  // from 0, and Key12345 lies well inside.
  std::string bytes = "[Settings]\r\nPort=8283\r\n[Filler]\r\n";
  const std::string tail = "=" + std::string(90, 'x') + "\r\n";
  for (int n = 0; bytes.size() < 50u * 1024 * 1024; ++n) {
    bytes += "Key" + std::to_string(n) + tail;
  }
  return bytes + "[Last]\r\nk=end\r\n";
}

TEST(IniFileCache, AStillFileIsReadFromDiskOnce) {
  CTempDir dir;
  const std::string path = dir.File("Lumetra.ini");
  WriteWholeFile(path, LargeSettings());
  ASSERT_TRUE(AgeFile(path, 60));
  // The first Read loads the whole file from disk once; every later Read of any key, and State,
  // use what was loaded.
  const std::uint64_t before = CIniFile::DiskReads();
  EXPECT_EQ(CIniFile::Read(path, "Settings", "Port"), "8283");
  EXPECT_EQ(CIniFile::DiskReads(), before + 1);
  for (int second = 0; second < 5; ++second) {  // the background export's reads
    EXPECT_EQ(CIniFile::Read(path, "Settings", "Port"), "8283");
    EXPECT_EQ(CIniFile::Read(path, "Last", "k"), "end");
    EXPECT_EQ(CIniFile::Read(path, "Filler", "Key12345"), std::string(90, 'x'));
    EXPECT_EQ(CIniFile::Read(path, "Filler", "Missing"), std::nullopt);
    EXPECT_EQ(CIniFile::State(path), EIniState::kSettings);
  }
  // 25 more calls still leave the count at one disk read.
  EXPECT_EQ(CIniFile::DiskReads(), before + 1);
}

TEST(IniFileCache, ChangesOnDiskAreSeen) {
  CTempDir dir;
  const std::string path = dir.File("t.ini");
  WriteWholeFile(path, "[S]\nk=1\n");
  ASSERT_TRUE(AgeFile(path, 60));
  EXPECT_EQ(CIniFile::Read(path, "S", "k"), "1");

  // Rewritten in place, same size, its time set back: the change time still tells.
  {
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fputs("[S]\nk=2\n", f);
    std::fclose(f);
  }
  ASSERT_TRUE(AgeFile(path, 60));
  // The new value is seen although the size is unchanged and the time was set back again.
  EXPECT_EQ(CIniFile::Read(path, "S", "k"), "2");

  // Replaced by another file of the same size: another inode.
  const std::string other = dir.File("other");
  WriteWholeFile(other, "[S]\nk=3\n");
  ASSERT_TRUE(AgeFile(other, 60));
  ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
  // The rename puts a new inode at the path, so the cached copy of the old file is not used.
  EXPECT_EQ(CIniFile::Read(path, "S", "k"), "3");

  std::filesystem::remove(path);
  // Once the file is removed, Read gives nothing rather than the cached value.
  EXPECT_EQ(CIniFile::Read(path, "S", "k"), std::nullopt);
}

TEST(IniFileCache, OwnWritesAreNotReadBack) {
  CTempDir dir;
  const std::string path = dir.File("t.ini");
  WriteWholeFile(path, "[S]\nk=1\n");
  ASSERT_TRUE(AgeFile(path, 60));
  EXPECT_EQ(CIniFile::Read(path, "S", "k"), "1");
  const std::uint64_t before = CIniFile::DiskReads();
  ASSERT_TRUE(CIniFile::Write(path, "S", "k", "2"));
  ASSERT_TRUE(CIniFile::Apply(path, {{"S", "j", "3"}, {"T", "m", "4"}}));
  EXPECT_EQ(CIniFile::Read(path, "S", "k"), "2");
  EXPECT_EQ(CIniFile::Read(path, "T", "m"), "4");
  // Write and Apply update what is cached from the bytes they wrote, so reading those keys back
  // needs no disk read.
  EXPECT_EQ(CIniFile::DiskReads(), before);
}

TEST(IniFileCache, ReadersOnOtherThreadsAlwaysSeeAWholeFile) {
  CTempDir dir;
  const std::string path = dir.File("t.ini");
  WriteWholeFile(path, "[S]\nfixed=yes\n");
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        // fixed is never changed, so any other result means a reader saw a file partly written or
        // partly replaced.
        if (CIniFile::Read(path, "S", "fixed") != "yes") ++wrong;
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(CIniFile::Write(path, "S", "k" + std::to_string(i), std::to_string(i)));
  }
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
  // The last of the 200 writes is there, so no write was lost while readers ran.
  EXPECT_EQ(CIniFile::Read(path, "S", "k199"), "199");
}

}  // namespace
