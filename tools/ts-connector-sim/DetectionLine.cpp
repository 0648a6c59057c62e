/*
 * Builds the JSON text of a wire line: JsonString quotes and escapes one value, and DetectionLine
 * joins one object per detection into an array, escaping the timing point once and repeating it in
 * each object.
 */
#include "DetectionLine.h"

#include <cstdio>

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      json += escape;
    } else {
      json += c;
    }
  }
  return json + '"';
}

std::string DetectionLine(const std::vector<CSimDetection>& detections,
                          const std::string& timingPoint) {
  const std::string point = JsonString(timingPoint);
  std::string line = "[";
  for (const CSimDetection& detection : detections) {
    // A comma goes before every object but the first, known because the line is longer than "[";
    // an empty vector gives "[]".
    if (line.size() > 1) line += ',';
    line += "{\"Chip\":" + std::to_string(detection.chip) +
            ",\"Moment\":" + JsonString(detection.moment) + ",\"TimingPoint\":" + point +
            ",\"Type\":" + std::to_string(detection.type) + '}';
  }
  return line + ']';
}
