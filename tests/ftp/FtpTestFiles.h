#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes that a text-mode or line-end-mangling transfer would change: every byte value, CR LF
// pairs and lone CRs, repeated to the given size.
inline std::string BinaryBytes(std::size_t size) {
  std::string bytes;
  bytes.reserve(size);
  uint32_t x = 12345;
  while (bytes.size() < size) {
    x = x * 1103515245u + 12345u;
    const std::size_t i = bytes.size();
    bytes.push_back(i % 97 == 0 ? '\r' : i % 97 == 1 ? '\n' : static_cast<char>(x >> 24));
  }
  return bytes;
}
