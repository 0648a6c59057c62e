#pragma once

#include <mutex>
#include <string>

// A text setting that the main thread may replace while worker threads read it.
class CSharedText {
 public:
  explicit CSharedText(std::string value = {}) : m_value(std::move(value)) {}
  std::string Get() const {
    std::lock_guard lock(m_mutex);
    return m_value;
  }
  void Set(std::string value) {
    std::lock_guard lock(m_mutex);
    m_value = std::move(value);
  }

 private:
  mutable std::mutex m_mutex;
  std::string m_value;
};
