// The drop rules of the serial receive buffer at its cap, where a pseudo-terminal cannot
// place the bytes exactly.

#include "boxes/SerialBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kCap = CSerialBuffer::kMaxBytes;

std::vector<std::string> TakeAll(CSerialBuffer& buffer) {
  std::vector<std::string> lines;
  std::string line;
  while (buffer.TakeThrough('\n', line)) lines.push_back(line);
  return lines;
}

TEST(SerialBufferTest, AFullBufferOfWholeLinesDropsTheNextLinesWithoutAnEmptyOne) {
  CSerialBuffer buffer;
  const std::string full(kCap - 1, 'x');
  EXPECT_FALSE(buffer.Append((full + "\n").data(), kCap));
  EXPECT_TRUE(buffer.Append("lost\nalso lost", 14));  // reported once
  EXPECT_FALSE(buffer.Append("\nstill lost\n", 12));  // not again before a read
  EXPECT_EQ(buffer.Unread(), kCap);
  EXPECT_EQ(TakeAll(buffer), std::vector<std::string>{full + "\n"});
  EXPECT_EQ(buffer.Unread(), 0u);
  EXPECT_FALSE(buffer.Append("kept\n", 5));
  EXPECT_EQ(TakeAll(buffer), std::vector<std::string>{"kept\n"});
}

TEST(SerialBufferTest, ALineBeingDroppedStaysDroppedWhenTheBufferEmpties) {
  CSerialBuffer buffer;
  const std::string full(kCap - 1, 'x');
  EXPECT_FALSE(buffer.Append((full + "\n").data(), kCap));
  EXPECT_TRUE(buffer.Append("the start of a line", 19));
  EXPECT_EQ(TakeAll(buffer).size(), 1u);
  // The rest of the dropped line does not come back as a line of its own.
  EXPECT_FALSE(buffer.Append(" and its end\nnew\n", 17));
  EXPECT_EQ(TakeAll(buffer), std::vector<std::string>{"new\n"});
  // A read was made since the first drop: a new one is reported again.
  const std::string big(kCap + 10, 'y');
  EXPECT_TRUE(buffer.Append(big.data(), big.size()));
  EXPECT_FALSE(buffer.Append("\n", 1));
  const std::vector<std::string> lines = TakeAll(buffer);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), kCap + 1);
}

TEST(SerialBufferTest, ClearForgetsTheBytesAndADropInProgress) {
  CSerialBuffer buffer;
  const std::string big(kCap + 1, 'z');
  EXPECT_TRUE(buffer.Append(big.data(), big.size()));
  buffer.Clear();
  EXPECT_EQ(buffer.Unread(), 0u);
  EXPECT_FALSE(buffer.Append("whole\n", 6));
  EXPECT_EQ(TakeAll(buffer), std::vector<std::string>{"whole\n"});
}

}  // namespace
