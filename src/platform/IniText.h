#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/TextUtil.h"

// Section and key names compare with ASCII letters folded.
struct CNoCaseHash {
  std::size_t operator()(std::string_view text) const {
    std::size_t hash = 1469598103934665603ull;
    for (const char c : text) {
      hash ^= static_cast<unsigned char>(LowerAscii(c));
      hash *= 1099511628211ull;
    }
    return hash;
  }
};
struct CNoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// One line of an ini file: where its text starts, how long it is, and how many bytes of line
// end follow it ("\r\n", "\n", or none on a last line; a last line may end with a lone "\r").
struct CIniLine {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::size_t endLength = 0;
};

// The bytes of an ini file, split into lines that keep their own ends, with an index of the
// first section of each name and, inside it, of the first line of each key (the profile rules:
// the first match wins). A section's keys are indexed when first asked for, so a large section
// nobody reads costs nothing. Shared between threads without a lock of theirs.
// Not copyable or movable: the index points into the bytes.
class CIniText {
 public:
  class Section {
   public:
    Section(const CIniText& text, std::size_t header) : m_text(text), m_header(header) {}
    std::size_t Header() const { return m_header; }  // line of "[name]"
    // Last non-blank line of the section (a new key goes after it).
    std::size_t LastContent() const;
    // The line of the first key of that name, or nothing.
    std::optional<std::size_t> Key(std::string_view key) const;

   private:
    friend class CIniText;
    void Index() const;

    const CIniText& m_text;
    std::size_t m_header;
    std::size_t m_end = 0;  // the next section header, or the line count
    mutable std::once_flag m_indexed;
    mutable std::size_t m_lastContent = 0;
    mutable std::unordered_map<std::string_view, std::size_t, CNoCaseHash, CNoCaseEqual> m_keys;
  };

  explicit CIniText(std::string bytes);
  CIniText(const CIniText&) = delete;
  CIniText& operator=(const CIniText&) = delete;

  const std::string& Bytes() const { return m_bytes; }
  std::size_t LineCount() const { return m_lines.size(); }
  std::string_view Text(std::size_t line) const;
  std::string_view Ending(std::size_t line) const;

  // The first section of that name, or null.
  const Section* FindSection(std::string_view name) const;
  // The value of the key (blanks and one pair of matching quotes dropped), or nothing.
  std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;

  // False when the bytes are not those of a settings file: a control byte other than tab,
  // carriage return and line feed, or text without a single section header.
  bool ReadsAsSettings() const { return m_readsAsSettings; }

 private:
  void SplitLines();
  void BuildIndex();

  std::string m_bytes;
  std::vector<CIniLine> m_lines;
  std::vector<std::unique_ptr<Section>> m_sections;
  std::unordered_map<std::string_view, std::size_t, CNoCaseHash, CNoCaseEqual> m_sectionIndex;
  bool m_readsAsSettings = true;
};

// The section name of a header line "[name]", or nothing.
std::optional<std::string_view> IniSectionName(std::string_view line);

struct CIniKeyLine {
  std::string_view key;
  std::string_view value;
};
// The key and raw value of a "key=value" line, or nothing.
std::optional<CIniKeyLine> IniKeyLine(std::string_view line);

// True for the bytes that never appear in a text settings file.
inline bool IsBinaryByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F;
}
