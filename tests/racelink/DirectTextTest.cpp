// The bounds of a received answer: one 2047-byte line, then "\n\r".

#include <gtest/gtest.h>

#include <string>

#include "racelink/DirectText.h"

namespace {

using namespace std::string_literals;

TEST(DirectTextTest, AReceivedLineIsHandedOverWithLineFeedAndCarriageReturn) {
  const std::pair<std::string, std::string> cases[] = {
      {"RES:1", "RES:1\n\r"},
      {"RES:1\r", "RES:1\r\n\r"},  // the peer's carriage return stays part of the line
      {std::string(2047, 'x'), std::string(2047, 'x') + "\n\r"},
      {std::string(2048, 'x'), std::string(2047, 'x') + "\n\r"},
      {std::string(100000, 'x'), std::string(2047, 'x') + "\n\r"},
      {"ERR:1\0tail"s, "ERR:1\n\r"},  // a zero byte ends the text
      // A cut never splits a character: the two bytes of "é" would straddle byte 2047.
      {std::string(2046, 'x') + "é", std::string(2046, 'x') + "\n\r"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(MakeDirectText(line), text);
}

TEST(DirectTextTest, AHandedOverTextIsBoundedTheSameWay) {
  const std::pair<std::string, std::string> cases[] = {
      {"NFO:20 \n\r", "NFO:20 \n\r"},
      {std::string(2047, 'x') + "\n\r", std::string(2047, 'x') + "\n\r"},
      {std::string(2048, 'x') + "\n\r", std::string(2047, 'x') + "\n\r"},
      {std::string(5000, 'x'), std::string(2047, 'x')},  // no line end: none is added
      {"ERR:1\0tail\n\r"s, "ERR:1\n\r"},
      {"ERR:1\n\r\0tail"s, "ERR:1\n\r"},
      {"\0\n\r"s, "\n\r"},
      {"", ""},
  };
  for (const auto& [text, clipped] : cases) {
    EXPECT_EQ(ClipDirectText(text), clipped);
    EXPECT_EQ(ClipDirectText(clipped), clipped);  // bounding twice changes nothing
  }
}

TEST(DirectTextTest, TheReceiptLineShowsTheTextAsHandedOver) {
  EXPECT_EQ(ReceivedLineLogText("NFO:20 \n\r"), ">>> NFO:20 \n\r");
  EXPECT_EQ(kReceivedLineLogLevel, 60);
}

}  // namespace
