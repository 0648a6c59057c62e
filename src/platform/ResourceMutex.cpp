/*
 * Hands out process-wide locks by name from a registry kept under its own mutex; each lock is a
 * held flag that Lock waits on with a time-out and Unlock clears.
 */
#include "platform/ResourceMutex.h"

#include <map>
#include <memory>
#include <string>

CResourceMutex& CResourceMutex::Named(std::string_view name) {
  static std::mutex registryMutex;
  static std::map<std::string, std::unique_ptr<CResourceMutex>, std::less<>> registry;
  std::lock_guard lock(registryMutex);
  auto it = registry.find(name);
  if (it == registry.end()) {
    it = registry.emplace(std::string(name), std::make_unique<CResourceMutex>()).first;
  }
  return *it->second;
}

bool CResourceMutex::Lock(std::chrono::milliseconds wait) {
  std::unique_lock lock(m_mutex);
  if (!m_released.wait_for(lock, wait, [this] { return !m_held; })) return false;
  m_held = true;
  return true;
}

void CResourceMutex::Unlock() {
  {
    std::lock_guard lock(m_mutex);
    m_held = false;
  }
  // Notified after the inner mutex is released, so the woken waiter can take it at once.
  m_released.notify_one();
}
