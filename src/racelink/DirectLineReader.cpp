/*
 * Keeps a partial line in m_line between calls, so a line split over two receives is joined; bytes
 * beyond kDirectLineMax are skipped.
 */
#include "racelink/DirectLineReader.h"

#include "racelink/DirectText.h"

void CDirectLineReader::Feed(const char* bytes, std::size_t length,
                             std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < length; ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      lines.push_back(std::move(m_line));
      m_line.clear();
    } else if (m_line.size() < kDirectLineMax) {
      m_line.push_back(c);
    }
  }
}
