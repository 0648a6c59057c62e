/*
 * Tests that appending lines to a file that runs out of room keeps only whole lines, cutting a
 * partly written line back to the last line end. Each case runs in a space of kCapacity bytes,
 * first on a small tmpfs and then under a file size limit. When neither space can be set up, the
 * test is skipped with the reasons.
 */
#include "platform/FileWrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/LimitedSpace.h"
#include "support/TempDir.h"

namespace {

constexpr std::size_t kCapacity = 8192;

// A file that holds before bytes of whole lines, in a space of kCapacity bytes.
int FileOf(const std::string& path, std::size_t before) {
  // before - 1 'o' bytes plus a line feed, so the file starts at a line end; before must be at
  // least 1.
  WriteWholeFile(path, std::string(before - 1, 'o') + "\n");
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

TEST(AppendWholeLines, AShortWriteIsCutBackToTheLastLineEnd) {
  const struct {
    const char* name;
    std::size_t before;  // bytes in the file; the space then has kCapacity - before left
    std::string lines;
    // With 12 bytes left, the first 8-byte line fits and the second is torn after 4 bytes and cut
    // back, so kept is 8; with 20 left, three 6-byte lines fit (18) and the 5-byte fourth does
    // not.
    std::size_t kept;
  } cases[] = {
      {"all fit", kCapacity - 16, "1234567\n1234567\n", 16},
      {"second line torn", kCapacity - 12, "1234567\n1234567\n", 8},
      {"first line torn", kCapacity - 5, "1234567\n1234567\n", 0},
      {"no room at all", kCapacity, "1234567\n", 0},
      {"three lines, last torn", kCapacity - 20, "12345\n12345\n12345\n1234\n", 18},
  };
  int ran = 0;
  std::string problems;
  for (ESpaceKind kind : {ESpaceKind::kTmpfs, ESpaceKind::kFileSizeLimit}) {
    for (const auto& c : cases) {
      CLimitedSpace space(kind, kCapacity);
      if (!space.Ready()) {
        problems += space.Problem() + "; ";
        // A space that cannot be set up fails for every case, so the rest of that kind is skipped.
        break;
      }
      SCOPED_TRACE(std::string(space.Name()) + ": " + c.name);
      const std::string path = space.File("lines.txt");
      const int fd = FileOf(path, c.before);
      ASSERT_GE(fd, 0);
      const CLineAppendResult result = AppendWholeLines(fd, c.lines);
      ::close(fd);
      EXPECT_EQ(result.kept, c.kept);
      // An error is reported exactly when some of the lines were not kept.
      EXPECT_EQ(result.error != 0, c.kept < c.lines.size());
      EXPECT_EQ(result.tornEnd, -1);
      EXPECT_EQ(ReadWholeFile(path),
                std::string(c.before - 1, 'o') + "\n" + c.lines.substr(0, c.kept));
      ++ran;
    }
  }
  if (ran == 0) GTEST_SKIP() << "no way to run out of room here: " << problems;
}

}  // namespace
