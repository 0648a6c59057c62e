#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Cuts received bytes into request lines: a line ends with a line feed, and one carriage
// return before it is dropped (so CR LF and a bare LF both end a line). A line longer than
// kMaxLine bytes keeps its first kMaxLine bytes and loses the rest, so a client that never
// sends a line feed cannot grow our memory without end.
class CLineSplitter {
 public:
  static constexpr std::size_t kMaxLine = 65536;

  // Appends every line completed by these bytes to lines.
  void Feed(const char* data, std::size_t size, std::vector<std::string>& lines);

 private:
  std::string m_partial;
};
