// Feeds arbitrary bytes to the ini reader, applies a few writes derived from the input and
// reads the result back: every written key must read as its last written value. Traps on a
// mismatch; the sanitizers catch the memory faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/IniRewrite.h"
#include "platform/IniText.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

const char* const kSections[] = {"S", "t", "Settings", "s"};
const char* const kKeys[] = {"a", "B", "Port", "b"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The last bytes choose the writes, the rest is the file.
  const std::size_t writes = size < 4 ? 0 : 4;
  const std::string file(reinterpret_cast<const char*>(data), size - writes);
  const CIniText text(file);
  for (std::size_t i = 0; i < text.LineCount(); ++i) {
    Check(text.Text(i).size() + text.Ending(i).size() <= file.size());
  }
  std::vector<CIniEdit> edits;
  for (std::size_t w = 0; w < writes; ++w) {
    const std::uint8_t choice = data[size - writes + w];
    edits.push_back(
        CIniEdit{kSections[choice & 3], kKeys[(choice >> 2) & 3], std::to_string(choice >> 4)});
  }
  const CIniText after(ApplyIniEdits(text, edits));
  Check(after.LineCount() >= text.LineCount());
  for (std::size_t e = 0; e < edits.size(); ++e) {
    std::string expected = edits[e].value;
    for (std::size_t later = e + 1; later < edits.size(); ++later) {
      if (EqualsNoCase(edits[later].section, edits[e].section) &&
          EqualsNoCase(edits[later].key, edits[e].key)) {
        expected = edits[later].value;
      }
    }
    const auto value = after.Value(edits[e].section, edits[e].key);
    Check(value.has_value() && *value == expected);
  }
  return 0;
}
