/*
 * Parses ini bytes into a line table and a section index. SplitLines records each line's offset,
 * text length and ending length, and marks any binary content. BuildIndex records the first header
 * of each name and where its block ends, and each Section indexes its own key lines lazily on
 * first use. Value looks up the section, then the key line, and strips one pair of matching quotes
 * from the trimmed value.
 */
#include "platform/IniText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Drops quotes only when at least two bytes exist and both ends hold the same quote character, so
// a value of just two quotes becomes empty and 'a" stays as it is.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value.remove_prefix(1);
    value.remove_suffix(1);
  }
  return value;
}

}  // namespace

std::optional<std::string_view> IniSectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.size() < 2 || line.front() != '[') return std::nullopt;
  // The name runs to the first ']', so anything after it on the line is ignored: [ A ]x gives A.
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

std::optional<CIniKeyLine> IniKeyLine(std::string_view line) {
  // Splits at the first '=', so a value may itself contain '='; a line whose key is blank is not a
  // key line.
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view key = TrimBlanks(line.substr(0, eq));
  if (key.empty()) return std::nullopt;
  return CIniKeyLine{key, TrimBlanks(line.substr(eq + 1))};
}

CIniText::CIniText(std::string bytes) : m_bytes(std::move(bytes)) {
  SplitLines();
  BuildIndex();
}

void CIniText::SplitLines() {
  const char* const begin = m_bytes.data();
  const std::size_t size = m_bytes.size();
  m_lines.reserve(static_cast<std::size_t>(std::count(m_bytes.begin(), m_bytes.end(), '\n')) + 1);
  std::size_t at = 0;
  // An empty file has no lines, and a trailing LF does not start an extra empty line, because the
  // loop ends once at reaches size.
  while (at < size) {
    const void* found = std::memchr(begin + at, '\n', size - at);
    const std::size_t newline =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - begin) : size;
    CIniLine line{at, newline - at, found ? 1u : 0u};
    // Both CR LF and a bare LF end a line; a carriage return right before the end is part of
    // the end, not of the text.
    if (line.length > 0 && begin[newline - 1] == '\r') {
      --line.length;
      ++line.endLength;
    }
    m_lines.push_back(line);
    at = found ? newline + 1 : size;
  }
  for (const char c : m_bytes) {
    if (IsBinaryByte(c)) {
      m_readsAsSettings = false;
      break;
    }
  }
}

std::string_view CIniText::Text(std::size_t line) const {
  const CIniLine& l = m_lines[line];
  return std::string_view(m_bytes).substr(l.offset, l.length);
}

std::string_view CIniText::Ending(std::size_t line) const {
  const CIniLine& l = m_lines[line];
  return std::string_view(m_bytes).substr(l.offset + l.length, l.endLength);
}

// Only the section headers are looked for here; the lines inside a section wait until one of
// its keys is asked for.
void CIniText::BuildIndex() {
  bool anyHeader = false;
  bool anyText = false;
  Section* open = nullptr;  // the section whose block the lines belong to, if it is a first one
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    std::string_view line = Text(i);
    // An editor's UTF-8 mark before the first header does not hide that section.
    if (i == 0 && line.starts_with(kUtf8Mark)) line.remove_prefix(kUtf8Mark.size());
    std::size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first == line.size()) continue;
    anyText = true;
    if (line[first] != '[') continue;
    const auto name = IniSectionName(line);
    if (!name) continue;
    anyHeader = true;
    // Any header, even a repeated one, closes the block of the open section; lines under a
    // repeated header belong to no section.
    if (open) open->m_end = i;
    open = nullptr;
    const auto [it, added] = m_sectionIndex.emplace(*name, m_sections.size());
    if (!added) continue;  // only the first section of a name counts
    m_sections.push_back(std::make_unique<Section>(*this, i));
    open = m_sections.back().get();
  }
  if (open) open->m_end = m_lines.size();
  // Text without any header is marked as not settings, while an empty or all-blank file is not
  // marked.
  if (anyText && !anyHeader) m_readsAsSettings = false;
}

void CIniText::Section::Index() const {
  // call_once lets several threads sharing one const text ask for keys while each section is
  // indexed exactly once.
  std::call_once(m_indexed, [this] {
    // With no non-blank line in the block, LastContent stays the header itself, so added keys go
    // right after it.
    m_lastContent = m_header;
    for (std::size_t i = m_header + 1; i < m_end; ++i) {
      const std::string_view line = m_text.Text(i);
      if (TrimBlanks(line).empty()) continue;
      m_lastContent = i;
      // emplace keeps the first line of a repeated key, so the first key wins.
      if (const auto kv = IniKeyLine(line)) m_keys.emplace(kv->key, i);
    }
  });
}

std::size_t CIniText::Section::LastContent() const {
  Index();
  return m_lastContent;
}

std::optional<std::size_t> CIniText::Section::Key(std::string_view key) const {
  Index();
  const auto it = m_keys.find(key);
  if (it == m_keys.end()) return std::nullopt;
  return it->second;
}

const CIniText::Section* CIniText::FindSection(std::string_view name) const {
  const auto it = m_sectionIndex.find(name);
  return it == m_sectionIndex.end() ? nullptr : m_sections[it->second].get();
}

std::optional<std::string_view> CIniText::Value(std::string_view section,
                                                std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const auto line = s->Key(key);
  if (!line) return std::nullopt;
  return Unquote(IniKeyLine(Text(*line))->value);
}
