#include "platform/ResourceMutex.h"

#include <map>
#include <memory>
#include <string>
#include <thread>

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
  const auto start = std::chrono::steady_clock::now();
  if (!m_mutex.try_lock_for(wait)) return false;
  if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
