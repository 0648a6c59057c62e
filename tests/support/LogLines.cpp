/*
 * Reads the whole log file and splits it at each CR LF, keeping of each line the text after its
 * first " : ", or the whole line when it has none; trailing text without CR LF fails the test and
 * is dropped.
 */
#include "support/LogLines.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "support/TempDir.h"

std::vector<std::string> LogFileMessages() {
  const std::string text = ReadWholeFile(LogFile());
  std::vector<std::string> messages;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "log line without CR LF";
    if (end == std::string::npos) break;
    const std::string line = text.substr(start, end - start);
    const std::size_t mark = line.find(" : ");
    messages.push_back(mark == std::string::npos ? line : line.substr(mark + 3));
    start = end + 2;
  }
  return messages;
}
