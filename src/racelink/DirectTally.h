#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The counts of the direct connection over the whole run, and the commands that came back
// from connections that ended before sending them. Shared by the link and its threads.
struct CDirectTally {
  std::atomic<long long> sent{0};     // lines the socket took whole
  std::atomic<long long> dropped{0};  // commands lost whole: link down, peer not reading, end

  void Return(std::vector<std::string> lines) {
    if (lines.empty()) return;
    std::lock_guard lock(m_mutex);
    m_returned.insert(m_returned.end(), std::make_move_iterator(lines.begin()),
                      std::make_move_iterator(lines.end()));
  }
  std::vector<std::string> TakeReturned() {
    std::lock_guard lock(m_mutex);
    return std::move(m_returned);
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_returned;
};
