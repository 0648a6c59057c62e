/*
 * Turns a batch of edits into new file bytes in two passes. The first pass sorts each edit into
 * one of three kinds: a replacement of an existing key line, a key to add after its section's last
 * non-blank line, or a key of a section to append. A later edit of the same key in the batch
 * overwrites the earlier one. The second pass copies the lines in order with those changes spliced
 * in, then writes the new sections at the end.
 */
#include "platform/IniRewrite.h"

#include <string_view>
#include <unordered_map>

#include "platform/IniText.h"
#include "platform/TextUtil.h"

namespace {

// Stops at the first binary byte, CR or LF, so a section, key or value can never spill onto a line
// of its own.
std::string_view UpToControlByte(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsBinaryByte(text[i]) || text[i] == '\r' || text[i] == '\n') return text.substr(0, i);
  }
  return text;
}

// A key line this batch adds; the key keeps the spelling of its first write.
struct AddedKey {
  std::string key;
  std::string value;
};

struct AddedSection {
  std::string name;
  std::vector<AddedKey> keys;
};

void PutKey(std::vector<AddedKey>& keys, std::string_view key, std::string_view value) {
  for (AddedKey& added : keys) {
    if (EqualsNoCase(added.key, key)) {
      added.value = value;
      return;
    }
  }
  keys.push_back(AddedKey{std::string(key), std::string(value)});
}

void AppendKeyLine(std::string& out, const AddedKey& added) {
  out += added.key;
  out += '=';
  out += added.value;
  out += "\r\n";
}

}  // namespace

std::string ApplyIniEdits(const CIniText& text, const std::vector<CIniEdit>& edits) {
  std::unordered_map<std::size_t, std::string> replaced;              // line -> its new text
  std::unordered_map<std::size_t, std::vector<AddedKey>> addedAfter;  // line -> keys after it
  std::vector<AddedSection> addedSections;
  std::size_t addedBytes = 0;

  for (const CIniEdit& edit : edits) {
    const std::string_view section = UpToControlByte(edit.section);
    const std::string_view key = UpToControlByte(edit.key);
    const std::string_view value = UpToControlByte(edit.value);
    // The extra eight bytes exceed the brackets, the '=' and the two CR LF that a new section line
    // and key line can add; the sum only sizes the reserve.
    addedBytes += section.size() + key.size() + value.size() + 8;
    if (const CIniText::Section* s = text.FindSection(section)) {
      if (const auto line = s->Key(key)) {
        // An existing key keeps its spelling; only its value changes.
        replaced[*line] = std::string(IniKeyLine(text.Text(*line))->key) + "=" + std::string(value);
      } else {
        PutKey(addedAfter[s->LastContent()], key, value);
      }
      continue;
    }
    AddedSection* target = nullptr;
    for (AddedSection& added : addedSections) {
      if (EqualsNoCase(added.name, section)) {
        target = &added;
        break;
      }
    }
    if (!target) target = &addedSections.emplace_back(AddedSection{std::string(section), {}});
    PutKey(target->keys, key, value);
  }

  std::string out;
  out.reserve(text.Bytes().size() + addedBytes);
  const std::size_t count = text.LineCount();
  for (std::size_t i = 0; i < count; ++i) {
    const auto newText = replaced.find(i);
    out += newText != replaced.end() ? std::string_view(newText->second) : text.Text(i);
    const auto after = addedAfter.find(i);
    std::string_view ending = text.Ending(i);
    // A last line without its line feed gets one when something now follows it.
    const bool followed = i + 1 < count || after != addedAfter.end() || !addedSections.empty();
    // For example, a last line a=1 with no line feed, followed by an added key, is written as a=1
    // plus CR LF; a last line ending in a bare CR gets CR LF in place of that CR.
    if (followed && (ending.empty() || ending.back() != '\n')) ending = "\r\n";
    out += ending;
    if (after != addedAfter.end()) {
      for (const AddedKey& added : after->second) AppendKeyLine(out, added);
    }
  }
  for (const AddedSection& added : addedSections) {
    out += '[';
    out += added.name;
    out += "]\r\n";
    for (const AddedKey& key : added.keys) AppendKeyLine(out, key);
  }
  return out;
}
