/*
 * Keeps the language flag in a relaxed atomic: readable from any thread, ordering nothing else.
 */
#include "base/Language.h"

#include <atomic>

namespace {
std::atomic<bool> g_french{false};
}

bool IsFrenchLanguage() {
  return g_french.load(std::memory_order_relaxed);
}
void SetFrenchLanguage(bool french) {
  g_french.store(french, std::memory_order_relaxed);
}
