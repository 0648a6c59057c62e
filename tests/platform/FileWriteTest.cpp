/*
 * Tests the atomic file replacement and the no-replace rename. The replacement checks cover the
 * mode a new file gets under several umasks and the umask that other threads see during writes.
 * They also cover the stamp reported for the new file, that no temporary is left, and failure when
 * the parent folder is missing. The rename checks show it never overwrites an existing target,
 * sets errno on failure, and moves folders with their contents.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/FileStamp.h"
#include "support/TempDir.h"

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  // 07777 is returned when stat fails; no mode masked with 0777 can equal it, so a missing file
  // never matches an expected mode.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 07777;
}

// Sets the process's umask for the life of the object.
class CUmaskScope {
 public:
  explicit CUmaskScope(mode_t mask) : m_old(::umask(mask)) {}
  ~CUmaskScope() { ::umask(m_old); }
  CUmaskScope(const CUmaskScope&) = delete;
  CUmaskScope& operator=(const CUmaskScope&) = delete;

 private:
  mode_t m_old;
};

struct ModeCase {
  mode_t umask;
  bool ownerOnly;
  mode_t expected;
};

TEST(ReplaceFile, ModeIsGivenAtCreation) {
  // Owner-only files get 0600 whatever the umask; otherwise the mode is 0666 narrowed by the
  // umask, e.g. 0666 & ~022 gives 0644 and 0666 & ~077 gives 0600.
  const std::vector<ModeCase> cases = {
      {0, true, 0600},  {022, true, 0600},  {077, true, 0600},
      {0, false, 0666}, {022, false, 0644}, {077, false, 0600},
  };
  CTempDir dir;
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.umask) + (c.ownerOnly ? ", owner only" : ""));
    const std::string path = dir.File("f");
    // Removed first so each case checks a newly created file rather than the one left by the
    // previous case.
    std::filesystem::remove(path);
    CUmaskScope mask(c.umask);
    ASSERT_TRUE(ReplaceFileAtomically(path, "bytes\r\n", c.ownerOnly));
    EXPECT_EQ(ModeOf(path), c.expected);
    EXPECT_EQ(ReadWholeFile(path), "bytes\r\n");
    // umask returns the mask it replaces; setting the same value again reads it back unchanged,
    // showing the write restored the process's mask.
    EXPECT_EQ(::umask(c.umask), c.umask);  // left as it was
  }
}

// Other threads create files while exports are written: each of their files must get the mode
// the process's umask gives, never a wider one.
TEST(ReplaceFile, FilesOtherThreadsCreateKeepTheirMode) {
  CTempDir dir;
  CUmaskScope mask(077);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 300; ++i) ReplaceFileAtomically(dir.File("export.zid"), "x", false);
    stop = true;
  });
  int wider = 0;
  int created = 0;
  // Under umask 077 a file opened with 0666 must come out 0600; any wider mode means this thread
  // saw the umask changed while a write was running.
  while (!stop) {
    const std::string path = dir.File("other-" + std::to_string(created++));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    if (ModeOf(path) != 0600) ++wider;
    std::filesystem::remove(path);
  }
  writer.join();
  EXPECT_GT(created, 0);
  EXPECT_EQ(wider, 0);
}

TEST(ReplaceFile, ReportsTheStampOfTheNewFileAndLeavesNoTemporary) {
  CTempDir dir;
  const std::string path = dir.File("t.ini");
  WriteWholeFile(path, "old");
  CFileStamp stamp;
  ASSERT_TRUE(ReplaceFileAtomically(path, "new bytes", true, &stamp));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(stamp, StampOf(st));
  // 9 is the length of "new bytes".
  EXPECT_EQ(stamp.size, 9);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  // Only t.ini remains in the folder, so nothing written beside it during the replace is left
  // over.
  EXPECT_EQ(entries, 1u);

  // A missing parent folder makes the replace fail.
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("missing/t.ini"), "x", true));
}

TEST(RenameNoReplace, NeverOverwritesAnotherFile) {
  CTempDir dir;
  WriteWholeFile(dir.File("a"), "first");
  WriteWholeFile(dir.File("b"), "second");
  EXPECT_FALSE(RenameNoReplace(dir.File("a"), dir.File("b")));
  // A refused rename reports EEXIST, and both files keep their own contents.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadWholeFile(dir.File("a")), "first");
  EXPECT_EQ(ReadWholeFile(dir.File("b")), "second");

  EXPECT_TRUE(RenameNoReplace(dir.File("a"), dir.File("c")));
  EXPECT_EQ(ReadWholeFile(dir.File("c")), "first");
  EXPECT_FALSE(std::filesystem::exists(dir.File("a")));

  std::filesystem::create_directory(dir.File("folder"));
  WriteWholeFile(dir.File("folder/inside"), "kept");
  // A folder can be moved too, and its contents come along.
  EXPECT_TRUE(RenameNoReplace(dir.File("folder"), dir.File("moved")));
  EXPECT_EQ(ReadWholeFile(dir.File("moved/inside")), "kept");

  EXPECT_FALSE(RenameNoReplace(dir.File("none"), dir.File("d")));
  // A missing source reports ENOENT.
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
