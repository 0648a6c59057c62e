/*
 * Keeps, in arrival order, each status and line the link posts; one mutex guards both vectors, so
 * a test thread can read them while link threads post.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "racelink/DirectConnection.h"

// Stands for the main window: keeps what the link posts.
class CPostLog : public IDirectConnectionHost {
 public:
  void PostDirectStatus(int state) override {
    std::lock_guard lock(m_mutex);
    m_states.push_back(state);
  }
  void PostDirectText(std::string line) override {
    std::lock_guard lock(m_mutex);
    m_lines.push_back(std::move(line));
  }
  // Returns a copy made under the lock, so later posts leave it unchanged.
  std::vector<int> States() {
    std::lock_guard lock(m_mutex);
    return m_states;
  }
  std::vector<std::string> Lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  std::mutex m_mutex;
  std::vector<int> m_states;
  std::vector<std::string> m_lines;
};
