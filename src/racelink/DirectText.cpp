/*
 * Bounds a received line before it is handed over: it is cut at its first zero byte, then cut to
 * kDirectLineMax bytes by CutUtf8, then ended with kDirectLineEnd.
 */
#include "racelink/DirectText.h"

#include "platform/TextUtil.h"

namespace {

std::string BoundedLine(std::string_view line) {
  std::string out(line.substr(0, line.find('\0')));
  CutUtf8(out, kDirectLineMax);
  return out;
}

}  // namespace

std::string MakeDirectText(std::string_view line) {
  std::string text = BoundedLine(line);
  text += kDirectLineEnd;
  return text;
}

std::string ClipDirectText(std::string_view text) {
  // A text without the final end marker gets none appended, so it stays without one after
  // clipping.
  if (!text.ends_with(kDirectLineEnd)) return BoundedLine(text);
  return MakeDirectText(text.substr(0, text.size() - kDirectLineEnd.size()));
}

std::string ReceivedLineLogText(std::string_view text) {
  std::string line = ">>> ";
  line += text;
  return line;
}
