// Classifying and echoing the lines received from a TimingSense box.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Language.h"
#include "base/Log.h"
#include "boxes/TSenseProtocol.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

class DecodeBoxLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(100);
    SetFrenchLanguage(false);
  }

  // Runs DecodeBoxLine with outputs holding stale values, so each test sees them reset.
  bool Decode(std::string& line) {
    // Nonzero and non-empty values show that every output is overwritten, even for a refused line.
    m_json = "stale";
    m_status = 7;
    m_out = 7;
    return DecodeBoxLine(line, m_json, m_status, m_out);
  }

  // Emptying the log file leaves LogFileMessages with only the current case's lines.
  static void ClearLog() { WriteWholeFile(LogFile(), ""); }

  CDataDirScope m_data;
  std::string m_json;
  int m_status = 0;
  int m_out = 0;
};

TEST_F(DecodeBoxLineTest, ClassifiesTrimmedLines) {
  struct CCase {
    std::string line;
    std::string trimmed;
    bool accepted;
    bool json;
  };
  // Leading blanks of every kind go, but trailing ones only as carriage return, line feed and
  // space. A line is accepted when it starts with '[', which is taken as JSON, or with the exact,
  // case-sensitive "<buffered-detection>", which sets no JSON.
  const CCase cases[] = {
      {"[{\"Chip\":1}]", "[{\"Chip\":1}]", true, true},
      // The line feed after the previous carriage return starts the next line.
      {"\n[1]", "[1]", true, true},
      {" \t\v\f[1] \r\n \r", "[1]", true, true},
      // Only carriage returns, line feeds and spaces go at the end.
      {"[1]\t \r", "[1]\t", true, true},
      {"[", "[", true, true},
      {"<buffered-detection>", "<buffered-detection>", true, false},
      {"\n<buffered-detection>\r", "<buffered-detection>", true, false},
      {"<buffered-detection>[1]", "<buffered-detection>[1]", true, false},
      {"<buffered-detection", "<buffered-detection", false, false},
      {"<BUFFERED-DETECTION>", "<BUFFERED-DETECTION>", false, false},
      {"{\"Chip\":1}", "{\"Chip\":1}", false, false},
      {"x[1]", "x[1]", false, false},
      {"\x01[1]", "\x01[1]", false, false},
      {"", "", false, false},
      {" \r\n ", "", false, false},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE("line: " + c.line);
    ClearLog();
    std::string line = c.line;
    EXPECT_EQ(Decode(line), c.accepted);
    EXPECT_EQ(line, c.trimmed);
    // Status is 0 for an accepted line and -1 otherwise, and the last output is always 0.
    EXPECT_EQ(m_status, c.accepted ? 0 : -1);
    EXPECT_EQ(m_out, 0);
    EXPECT_EQ(m_json, c.json ? c.trimmed : "");
    // Every line is echoed, even an empty one, and a refused line adds the unknown-command
    // message.
    std::vector<std::string> expected = {"<<-<< .. Cmd: " + c.trimmed};
    if (!c.accepted) expected.push_back(".. Unknown command: " + c.trimmed);
    EXPECT_EQ(LogFileMessages(), expected);
  }
}

TEST_F(DecodeBoxLineTest, LongLinesAreCutInTheLogFromFourHundredCharacters) {
  struct CCase {
    std::size_t length;
    char first;
    std::string expected[2];
  };
  const std::string a399(399, 'a');
  const std::string a400(400, 'a');
  // Up to 399 characters are logged whole. From 400 on, the first 400 are kept and a marker
  // follows: "...etc...." on the echo, with four dots, and "...etc..." on the unknown-command
  // message, with three.
  const CCase cases[] = {
      {399, '[', {"<<-<< .. Cmd: [" + a399.substr(1), ""}},
      // Nothing is cut at exactly 400, yet the marker is added.
      {400, '[', {"<<-<< .. Cmd: [" + a399 + "...etc....", ""}},
      {401, '[', {"<<-<< .. Cmd: [" + a399 + "...etc....", ""}},
      {399, 'x', {"<<-<< .. Cmd: x" + a399.substr(1), ".. Unknown command: x" + a399.substr(1)}},
      {400,
       'x',
       {"<<-<< .. Cmd: x" + a399 + "...etc....", ".. Unknown command: x" + a399 + "...etc..."}},
      {401,
       'x',
       {"<<-<< .. Cmd: x" + a399 + "...etc....", ".. Unknown command: x" + a399 + "...etc..."}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.first) + " length " + std::to_string(c.length));
    ClearLog();
    // One leading character decides the class, and 'a' bytes fill the rest up to length.
    const std::string received = c.first + std::string(c.length - 1, 'a');
    std::string line = received;
    EXPECT_EQ(Decode(line), c.first == '[');
    EXPECT_EQ(line, received);  // the line itself is never cut
    if (c.first == '[') {
      EXPECT_EQ(m_json, received);
    }
    std::vector<std::string> expected = {c.expected[0]};
    if (!c.expected[1].empty()) expected.push_back(c.expected[1]);
    EXPECT_EQ(LogFileMessages(), expected);
  }
}

TEST_F(DecodeBoxLineTest, EchoIsVerboseAndUnknownCommandAlwaysShown) {
  struct CCase {
    int level;
    std::vector<std::string> expected;
  };
  const CCase cases[] = {
      {100, {"<<-<< .. Cmd: hello", ".. Unknown command: hello"}},
      {75, {".. Unknown command: hello"}},
      {0, {".. Unknown command: hello"}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.level);
    ClearLog();
    // Overrides the level 100 that SetUp set, for this case only.
    SetCurrentLogLevel(c.level);
    std::string line = "hello";
    EXPECT_FALSE(Decode(line));
    EXPECT_EQ(LogFileMessages(), c.expected);
  }
}

TEST_F(DecodeBoxLineTest, MegabyteLinesOfBinaryBytesAreHandled) {
  // High bytes, with a NUL, a carriage return and a line feed past the part that is logged.
  std::string junk;
  // i % 128 + 0x80 cycles through every byte from 0x80 to 0xFF.
  for (std::size_t i = 0; i < (1u << 20); ++i) junk.push_back(static_cast<char>(0x80 + i % 128));
  junk[500] = '\0';
  junk[600] = '\r';
  junk[700] = '\n';
  // Only the first 400 bytes are logged, so the NUL, carriage return and line feed at 500, 600 and
  // 700 cannot reach the log or end the line early.
  const std::string shown = junk.substr(0, 400);

  std::string line = junk;
  EXPECT_FALSE(Decode(line));
  EXPECT_EQ(line, junk);
  EXPECT_EQ(LogFileMessages(),
            (std::vector<std::string>{"<<-<< .. Cmd: " + shown + "...etc....",
                                      ".. Unknown command: " + shown + "...etc..."}));

  ClearLog();
  line = "[" + junk;
  EXPECT_TRUE(Decode(line));
  EXPECT_EQ(m_json, "[" + junk);
  EXPECT_EQ(LogFileMessages(),
            (std::vector<std::string>{"<<-<< .. Cmd: [" + shown.substr(0, 399) + "...etc...."}));
}

}  // namespace
