/*
 * Builds the text of a recorded detection: its time text, its tab-separated journal line, its
 * forwarding text and fields with control bytes blanked. The journal line and the forwarding text
 * write their middle fields through the same helper, so those columns always match.
 */
#include "detections/JournalLine.h"

#include <charconv>

namespace {

void AppendNumber(std::string& out, long value) {
  char digits[24];
  // Twenty-four characters hold any long with its sign, so to_chars has room, and its ptr marks
  // where the digits end.
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// detector, bib, 1 and the time text, each after a tab.
void AppendRecordFields(std::string& out, const CZidResult& result) {
  out += '\t';
  out += result.detectorId;
  out += '\t';
  out += result.bib;
  out += "\t1\t";
  out += result.timeText;
}

}  // namespace

std::string MakeTimeText(const CChrono& moment, const CChrono& timeOfDay, int absoluteClock) {
  if (absoluteClock == 0) return timeOfDay.Format();
  std::string text;
  AppendNumber(text, moment.Seconds());
  text += '.';
  // Hundredths are millis / 10 with no zero padding: 70 ms gives "7" and 700 ms gives "70".
  AppendNumber(text, moment.Millis() / 10);
  return text;
}

std::string JournalLine(int row, const CZidResult& result) {
  std::string line;
  line.reserve(16 + result.detectorId.size() + result.bib.size() + result.timeText.size());
  AppendNumber(line, row);
  AppendRecordFields(line, result);
  line += result.absoluteClock != 0 ? "\t2\r\n" : "\t1\r\n";
  return line;
}

std::string ForwardingText(const CZidResult& result) {
  std::string text = "1";
  AppendRecordFields(text, result);
  return text;
}

std::string JournalField(std::string_view text) {
  std::string field(text);
  for (char& c : field) {
    // The cast to unsigned char keeps bytes 0x80 and above, such as UTF-8, unchanged. As a signed
    // char they would be negative and would count as below 0x20.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return field;
}
