#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Journal lines waiting to be written, oldest first, kept as one run of bytes (each line ends
// with '\n'). Bounded in lines and in bytes: past a bound the oldest lines make room, and the
// caller is told how many went. Not locked: its owner guards it.
class CJournalBacklog {
 public:
  CJournalBacklog(std::size_t maxLines, std::size_t maxBytes);

  void SetLimits(std::size_t maxLines, std::size_t maxBytes);

  // Appends one line; returns how many of the oldest lines were dropped to stay in bounds.
  std::size_t Push(std::string_view line);
  // Puts lines taken by TakeFront back in front of the others (they could not be written);
  // returns how many of the oldest lines were dropped to stay in bounds.
  std::size_t PutBack(std::string_view lines);
  // Takes the oldest whole lines, at most maxBytes of them, but at least one line.
  std::string TakeFront(std::size_t maxBytes);
  std::string TakeAll();

  std::size_t Lines() const { return m_lines; }
  std::size_t Bytes() const { return m_bytes.size() - m_head; }
  bool Empty() const { return m_lines == 0; }

 private:
  std::size_t DropToLimits();
  void Compact();

  std::size_t m_maxLines;
  std::size_t m_maxBytes;
  std::string m_bytes;     // waiting lines start at m_head
  std::size_t m_head = 0;  // bytes already taken, reclaimed by Compact
  std::size_t m_lines = 0;
};

// Number of line ends in text.
std::size_t CountLines(std::string_view text);
