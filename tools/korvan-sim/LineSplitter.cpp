/*
 * Carries an unfinished line in m_partial across calls, so a line split over several reads comes
 * out whole once its line feed arrives.
 */
#include "LineSplitter.h"

#include <algorithm>
#include <cstring>

void CLineSplitter::Feed(const char* data, std::size_t size, std::vector<std::string>& lines) {
  const char* const end = data + size;
  while (data < end) {
    const auto* feed = static_cast<const char*>(std::memchr(data, '\n', end - data));
    const char* const stop = feed != nullptr ? feed : end;
    const std::size_t room = kMaxLine - m_partial.size();
    m_partial.append(data, std::min<std::size_t>(room, stop - data));
    // No line feed yet: the partial line waits for the next call.
    if (feed == nullptr) return;
    if (!m_partial.empty() && m_partial.back() == '\r') m_partial.pop_back();
    lines.push_back(std::move(m_partial));
    m_partial.clear();
    data = feed + 1;
  }
}
