/*
 * Drives the logging functions with a data folder and a pane model attached, then reads back both
 * the log file and the pane. A file line holds a time stamp, the text " : " and the message, ended
 * by CR LF; FileLines and MessageOf split lines apart on that shape and fail the test on any
 * other. The tests cover level filtering, escaping of line breaks, the 1023-byte cut, the pane
 * purge above 8000 lines, changing the level through the settings, translated level names and
 * whole lines under concurrent writers. SetUp and TearDown put the level back to 50 and French
 * off, because these settings outlive the fixture.
 */
#include "base/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "base/Language.h"
#include "base/LogPane.h"
#include "base/LogPaneModel.h"
#include "base/Settings.h"
#include "base/SettingsCatalogue.h"
#include "support/TempDir.h"

namespace {

using ::testing::ElementsAre;

// Two digits, a month word, four digits, then a dash and hh:mm:ss.
const std::regex kStamp(R"(\d{2} [A-Za-z]+ \d{4} - \d{2}:\d{2}:\d{2})");

// The log file's lines, each without its CR LF; fails the test on a bare line feed.
std::vector<std::string> FileLines() {
  const std::string text = ReadWholeFile(LogFile());
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start moves past each CR LF pair; a trailing piece without one is reported and dropped.
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The message part of a file line "<stamp> : <text>".
std::string MessageOf(const std::string& line) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(line, m, kStamp)) << line;
  // The stamp must open the line, not just appear somewhere in it.
  EXPECT_EQ(m.position(0), 0) << line;
  EXPECT_EQ(line.substr(static_cast<std::size_t>(m.length(0)), 3), " : ") << line;
  return line.substr(static_cast<std::size_t>(m.length(0)) + 3);
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLogLevel(50);
    // The pane model collects the window lines, so each test can compare the pane with the file.
    AttachLogWindow(&m_pane);
  }
  void TearDown() override {
    DetachLogWindow();
    SetCurrentLogLevel(50);
    SetFrenchLanguage(false);
  }
  CDataDirScope m_data;
  CLogPaneModel m_pane;
};

TEST_F(LogTest, LevelFiltersPaneAndFileAlike) {
  // At level 50, a message at 75 is dropped everywhere while 50 and 0 pass, so a message passes
  // when its level is at most the current one.
  LogMessage(75, "too verbose");
  LogMessage(50, "medium");
  LogMessage(0, "always");
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(MessageOf(lines[0]), "medium");
  EXPECT_EQ(MessageOf(lines[1]), "always");
  const auto pane = m_pane.Lines();
  ASSERT_EQ(pane.size(), 2u);
  // Pane lines have the stamp and a single space, without the file's " : " separator.
  EXPECT_TRUE(
      std::regex_match(pane[0], std::regex(R"(\d{2} [A-Za-z]+ \d{4} - \d{2}:\d{2}:\d{2} medium)")))
      << pane[0];
}

TEST_F(LogTest, LineBreaksAreEscapedInPaneAndFile) {
  // CR and LF are written as <CR> and <LF>, so one message stays one file line.
  LogMessage(0, "a\r\nb\nc");
  LogMessage(0, "\n");
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(MessageOf(lines[0]), "a<CR><LF>b<LF>c");
  EXPECT_EQ(MessageOf(lines[1]), "<LF>");
  EXPECT_THAT(m_pane.Lines()[0], ::testing::EndsWith(" a<CR><LF>b<LF>c"));
}

TEST_F(LogTest, LogToFileSkipsLevelAndPane) {
  // At level 0, LogToFile output still reaches the file, but never the pane.
  SetCurrentLogLevel(0);
  LogToFile("bookkeeping %d", 7);
  LogToFile("\n");
  EXPECT_EQ(m_pane.LineCount(), 0u);
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(MessageOf(lines[0]), "bookkeeping 7");
  EXPECT_EQ(lines[1], "");  // a bare line, no time stamp
}

TEST_F(LogTest, LogFormatIsDroppedBeforeTheWindowExists) {
  // Before a window is attached, LogFormat drops the message rather than holding it for later.
  DetachLogWindow();
  LogFormat("Internal", 0, "early %s", "message");
  EXPECT_TRUE(FileLines().empty());
  AttachLogWindow(nullptr);  // headless: a window without a pane
  LogFormat("Internal", 0, "late %s", "message");
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(MessageOf(lines[0]), "late message");
}

TEST_F(LogTest, LongTextsAreCutTo1023Bytes) {
  LogFormat("Internal", 0, "%s", std::string(5000, 'x').c_str());
  // The 5000 x's keep 1023 bytes. After 1022 y's, the four-byte <LF> would pass 1023, so it is
  // dropped whole; the two-byte character after 1022 z's is also dropped, not split.
  LogMessage(0, std::string(1022, 'y') + "\n");        // the escape would not fit whole
  LogMessage(0, std::string(1022, 'z') + "\xC3\xA9");  // nor would the whole character
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(MessageOf(lines[0]), std::string(1023, 'x'));
  EXPECT_EQ(MessageOf(lines[1]), std::string(1022, 'y'));
  EXPECT_EQ(MessageOf(lines[2]), std::string(1022, 'z'));
}

TEST_F(LogTest, PanePurgesItsOldestLinesAbove8000) {
  SetCurrentLogLevel(0);
  // AddLogPaneLine writes to the pane only, so the file stays empty.
  for (int i = 1; i <= 8000; ++i) AddLogPaneLine(m_pane, "line " + std::to_string(i));
  EXPECT_EQ(m_pane.LineCount(), 8000u);
  EXPECT_TRUE(FileLines().empty());
  // The 8001st line starts the purge: the oldest 2000 lines go, leaving 6000 plus the new line,
  // 6001 in all. The purge logs its start and end to the file before the new message.
  LogMessage(0, "line 8001");
  const auto pane = m_pane.Lines();
  ASSERT_EQ(pane.size(), 6001u);
  EXPECT_EQ(pane.front(), "line 2001");
  EXPECT_THAT(pane.back(), ::testing::EndsWith(" line 8001"));
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(MessageOf(lines[0]), "Purge Log Window content...");
  EXPECT_EQ(MessageOf(lines[1]), "Purge Log Window done");
  EXPECT_EQ(MessageOf(lines[2]), "line 8001");
}

TEST_F(LogTest, SetLogLevelLogsStoresAndApplies) {
  // Index 0 is level 0; it is applied, stored in AppSettings, written to the settings file, and
  // logged once with a leading plus.
  EXPECT_TRUE(SetLogLevel(LogLevelChoices()[0]));
  EXPECT_EQ(CurrentLogLevel(), 0);
  EXPECT_EQ(AppSettings().LogWinLevel, 0);
  EXPECT_EQ(ReadIntSetting("Settings", "LogWinLevel", -1), 0);
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(MessageOf(lines[0]), "+ Log level set to 0");

  // "[Maximum]" lacks the level number and the empty text is refused too; neither changes the
  // level or adds a file line.
  EXPECT_FALSE(SetLogLevel("[Maximum]"));
  EXPECT_FALSE(SetLogLevel(""));
  EXPECT_EQ(CurrentLogLevel(), 0);
  EXPECT_EQ(FileLines().size(), 1u);
}

TEST_F(LogTest, LevelListTexts) {
  // Each entry is a right-aligned level followed by a bracketed name; only the names change with
  // the language.
  EXPECT_THAT(LogLevelChoices(), ElementsAre("  0    [Minimum]", " 25   [Low]", " 50   [Medium]",
                                             " 75   [High]", "100  [Maximum]"));
  SetFrenchLanguage(true);
  EXPECT_THAT(LogLevelChoices(), ElementsAre("  0    [Minimum]", " 25   [Faible]", " 50   [Moyen]",
                                             " 75   [Fort]", "100  [Maximum]"));
  EXPECT_EQ(LogLevelChoiceIndex(75), 3);
  // 60 is not a listed level, so the index is -1.
  EXPECT_EQ(LogLevelChoiceIndex(60), -1);
}

TEST_F(LogTest, UnopenableLogFileFailsSilently) {
  // The folder does not exist, so the file cannot be opened; the pane still gets the line and
  // nothing fails.
  SetLogFile(m_data.File("missing-folder/Lumetra.log"));
  LogMessage(0, "nowhere to go");
  EXPECT_EQ(m_pane.LineCount(), 1u);
}

TEST_F(LogTest, ConcurrentMessagesStayWholeLines) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Four threads of 200 messages give 800 lines; a line cut or merged by another thread would
    // fail the CR LF or regex check.
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) LogFormat("Test", 0, "thread %d message %d", t, i);
    });
  }
  for (auto& th : threads) th.join();
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 800u);
  for (const auto& line : lines) {
    EXPECT_TRUE(std::regex_match(MessageOf(line), std::regex(R"(thread \d message \d+)")));
  }
  EXPECT_EQ(m_pane.LineCount(), 800u);
}

}  // namespace
