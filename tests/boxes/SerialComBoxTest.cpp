// The serial box link and its port helper on real pseudo-terminals: the test writes to the
// master side what a serial box would send.

#include "boxes/SerialComBox.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BoundedRead.h"
#include "PseudoTerminal.h"
#include "base/Language.h"
#include "base/Log.h"
#include "boxes/SerialBuffer.h"
#include "boxes/SerialCommHelper.h"
#include "support/LogLines.h"
#include "support/TempDir.h"

namespace {

using std::chrono::milliseconds;

// Polls the condition for up to 5 s.
bool WaitUntil(const std::function<bool()>& condition) {
  // The deadline is checked only after the condition has failed, so a condition that turns true on
  // the last poll still counts. Each failed poll sleeps 5 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// Each test gets its own data directory, pseudo-terminal and unconnected link. Members are
// destroyed in reverse order, so m_data outlives both the terminal and the link.
class SerialComBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Log level 100 lets verbose messages reach the log file. English is what the capped-line log
    // text expects, while the connection error texts below are in French whatever this setting is.
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(100);
    SetFrenchLanguage(false);
    // A fatal assertion in SetUp skips the test body, so no test runs without a working terminal.
    ASSERT_TRUE(m_pty.Valid());
  }

  void ConnectLink() {
    m_link.SetParameters("7", m_pty.Path(), 9600);
    std::string error;
    // ASSERT_TRUE here only returns from this helper on failure; the calling test goes on running.
    ASSERT_TRUE(m_link.Connect(error)) << error;
  }

  CDataDirScope m_data;
  CPseudoTerminal m_pty;
  CSerialComBox m_link;  // after the terminal: it lets the port go first
};

// --- Parameters and texts ---

TEST(SerialComBoxParametersTest, DefaultsNameComOneWithoutANumber) {
  const CSerialComBox link;
  std::string name;
  std::string host;
  int port = -1;
  link.GetParameters(name, host, port);
  EXPECT_EQ(name, "31");
  EXPECT_EQ(host, "COM1");
  // A port number of 0 is what makes HasPort and IsConfigured false on a fresh link.
  EXPECT_EQ(port, 0);
  EXPECT_TRUE(link.IsSerial());
  EXPECT_FALSE(link.HasPort());
  EXPECT_FALSE(link.IsConfigured());
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(link.IsActive());
}

TEST(SerialComBoxParametersTest, LabelIdAndConfiguredFollowThePortNameAndNumber) {
  struct CCase {
    std::string portName;
    int number;
    std::string name;
    std::string label;
    std::string id;
    bool configured;
  };
  // The label reads "[host:number name]" and the id "host-number-name". A path with a dot shows
  // only what follows its last dot, so "/dev/serial.box" becomes "box". An empty port name still
  // has a port, but the link is not configured.
  const std::vector<CCase> cases = {
      {"COM3", 9600, "1", "[COM3:9600 1]", "COM3-9600-1", true},
      {"/dev/ttyUSB0", 9600, "2", "[/dev/ttyUSB0:9600 2]", "/dev/ttyUSB0-9600-2", true},
      {"/dev/serial.box", 9600, "3", "[box:9600 3]", "box-9600-3", true},
      {"COM3", 0, "1", "[COM3:0 1]", "COM3-0-1", false},
      {"", 9600, "1", "[:9600 1]", "-9600-1", false},
  };
  for (const CCase& c : cases) {
    CSerialComBox link;
    link.SetParameters(c.name, c.portName, c.number);
    EXPECT_EQ(link.GetLabel(), c.label) << c.portName;
    EXPECT_EQ(link.GetId(), c.id) << c.portName;
    // HasPort depends only on the number; the port name plays no part.
    EXPECT_EQ(link.HasPort(), c.number != 0) << c.portName;
    EXPECT_EQ(link.IsConfigured(), c.configured) << c.portName;
  }
}

TEST(SerialComBoxParametersTest, WithoutAPortEveryOperationFailsAtOnce) {
  CSerialComBox link;
  // The 5000 ms timeout is never waited out; -1 comes back at once without a port.
  EXPECT_EQ(link.WaitReadable(5000), -1);
  std::string text = "kept";
  EXPECT_EQ(link.ReadLine(text), -1);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(link.Write("x", 1), -1);
  EXPECT_TRUE(link.Close());
  // A link that is connecting counts as active even though nothing is open.
  link.SetConnecting(true);
  EXPECT_TRUE(link.IsActive());
  EXPECT_FALSE(link.IsConnected());
}

// --- Opening ---

TEST_F(SerialComBoxTest, OpenSetsTheLineAndClearsDisconnectRequested) {
  // Set beforehand so the test can show that a successful Open resets it.
  m_link.SetDisconnectRequested(true);
  std::string error = "old";
  ASSERT_TRUE(m_link.Open("7", m_pty.Path(), 9600, error)) << error;
  EXPECT_EQ(error, "old");  // a success leaves the caller's text alone
  EXPECT_TRUE(m_link.IsConnected());
  EXPECT_TRUE(m_link.IsActive());
  EXPECT_FALSE(m_link.IsDisconnectRequested());
  EXPECT_EQ(m_link.GetLabel(), "[" + m_pty.Path() + ":9600 7]");

  // 9600 baud, 8 data bits, no parity, one stop bit, raw bytes; a read returns at once.
  const int probe = open(m_pty.Path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(probe, 0);
  termios line{};
  ASSERT_EQ(tcgetattr(probe, &line), 0);
  close(probe);
  EXPECT_EQ(cfgetispeed(&line), B9600);
  EXPECT_EQ(cfgetospeed(&line), B9600);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_NE(line.c_cflag & CREAD, 0u);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON), 0u);
  EXPECT_EQ(line.c_oflag & OPOST, 0u);
  EXPECT_EQ(line.c_cc[VMIN], 0);
  EXPECT_EQ(line.c_cc[VTIME], 0);
}

TEST_F(SerialComBoxTest, PortsThatCannotBeOpenedGiveTheReasonAndTheSystemError) {
  const CTempDir dir;
  const std::string plainFile = dir.File("COM3.txt");
  WriteWholeFile(plainFile, "not a port\n");
  struct CCase {
    std::string portName;
    std::string error;
  };
  // Each error quotes the errno number and the system's message for it. A directory fails at open,
  // with errno 21. A plain file and /dev/null open, but their line settings cannot be read, with
  // errno 25, so they report the GetCommState text instead.
  const std::vector<CCase> cases = {
      {"/dev/lumetra-no-such-port",
       "Erreur de connexion au port /dev/lumetra-no-such-port : [#2]= \"No such file or "
       "directory\""},
      // COMn is the n-th standard port of this system.
      {"COM250", "Erreur de connexion au port /dev/ttyS249 : [#2]= \"No such file or directory\""},
      {dir.Path(), "Erreur de connexion au port " + dir.Path() + " : [#21]= \"Is a directory\""},
      {plainFile, "Erreur GetCommState pour le port " + plainFile +
                      " : [#25]= \"Inappropriate ioctl for device\""},
      {"/dev/null",
       "Erreur GetCommState pour le port /dev/null : [#25]= \"Inappropriate ioctl for device\""},
  };
  // The same link object is reused for every case, so each failed Open must leave it closed and
  // able to try again.
  for (const CCase& c : cases) {
    std::string error;
    EXPECT_FALSE(m_link.Open("7", c.portName, 9600, error)) << c.portName;
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(m_link.IsConnected()) << c.portName;
    EXPECT_FALSE(m_link.IsActive()) << c.portName;
    EXPECT_EQ(m_link.WaitReadable(5), -1) << c.portName;
  }
  EXPECT_EQ(ReadWholeFile(plainFile), "not a port\n");  // opened, never written
}

TEST_F(SerialComBoxTest, APortIsNotShared) {
  ConnectLink();
  CSerialComBox second;
  second.SetParameters("8", m_pty.Path(), 9600);
  std::string error;
  EXPECT_FALSE(second.Connect(error));
  // A second link is refused with errno 11 while the first holds the port.
  EXPECT_EQ(error, "Erreur de connexion au port " + m_pty.Path() +
                       " : [#11]= \"Resource temporarily unavailable\"");
  EXPECT_TRUE(m_link.Close());
  EXPECT_FALSE(m_link.IsConnected());
  // Once the first link closes, the same second link connects, so Close releases whatever kept the
  // port from being shared.
  EXPECT_TRUE(second.Connect(error)) << error;
}

TEST_F(SerialComBoxTest, ALineThatCannotTakeTheSettingsIsNotOpened) {
  struct CCase {
    int baud;
    int dataBits;
  };
  // A baud of 12345 is no standard speed and 9 data bits are not supported. Both are refused with
  // errno 22 after the port was opened.
  for (const CCase& c : {CCase{12345, 8}, CCase{9600, 9}}) {
    CSerialCommHelper helper;
    std::string error;
    EXPECT_FALSE(helper.Init(m_pty.Path(), c.baud, kNoParity, kOneStopBit, c.dataBits, error));
    EXPECT_EQ(error, "Erreur GetCommState pour le port " + m_pty.Path() +
                         " : [#22]= \"Invalid argument\"");
    EXPECT_FALSE(helper.IsOpen());
    EXPECT_EQ(helper.State(), kSerialClosed);
  }
  ConnectLink();  // and the port was let go
}

TEST_F(SerialComBoxTest, TheHelperReadsOnlyWhileStarted) {
  CSerialCommHelper helper;
  EXPECT_EQ(helper.State(), kSerialClosed);
  std::string error;
  ASSERT_TRUE(helper.Init(m_pty.Path(), 9600, kNoParity, kOneStopBit, 8, error)) << error;
  // The helper moves Closed, Opened, Started, Stopped, Closed, and the checks follow that order.
  EXPECT_EQ(helper.State(), kSerialOpened);
  EXPECT_TRUE(helper.IsOpen());
  std::string line = "old";
  // Before Start nothing is read, and the caller's text is emptied even though Read fails.
  EXPECT_FALSE(helper.Read(line, '\n', 10));
  EXPECT_EQ(line, "");

  helper.Start();
  EXPECT_EQ(helper.State(), kSerialStarted);
  ASSERT_TRUE(m_pty.Send("abc\n"));
  // Read is retried because the bytes reach the helper some time after Send returns.
  EXPECT_TRUE(WaitUntil([&] { return helper.Read(line, '\n', 10); }));
  EXPECT_EQ(line, "abc\n");

  helper.Stop();
  EXPECT_EQ(helper.State(), kSerialStopped);
  ASSERT_TRUE(m_pty.Send("def\n"));
  // Bytes sent after Stop are not handed out, and after Close none remain unread.
  EXPECT_FALSE(helper.Read(line, '\n', 10));
  helper.Close();
  EXPECT_EQ(helper.State(), kSerialClosed);
  EXPECT_FALSE(helper.IsOpen());
  EXPECT_FALSE(helper.HasUnread());
}

// --- Lines ---

TEST_F(SerialComBoxTest, HandsOutEveryLineWithItsLineFeed) {
  struct CCase {
    const char* what;
    std::vector<std::string> pieces;  // written one by one while the link reads
    std::vector<std::string> lines;
  };
  // Pieces arrive 30 ms apart, so the link must join partial writes into one line. Zero bytes are
  // removed, but the bytes around them stay. For example "d\0\0" followed by "e\n\0" gives "de\n",
  // and the final zero byte does not start a line of its own.
  const std::vector<CCase> cases = {
      {"one write", {"abc\n"}, {"abc\n"}},
      {"in pieces", {"12345", "678\n"}, {"12345678\n"}},
      {"many small pieces", {"[", "{\"Chip\"", ":1}", "]", "\n"}, {"[{\"Chip\":1}]\n"}},
      {"two lines in one write", {"one\ntwo\n"}, {"one\n", "two\n"}},
      {"carriage return and line feed", {"abc\r\n", "def\r\n"}, {"abc\r\n", "def\r\n"}},
      {"a carriage return alone ends no line", {"a\rb", "\n"}, {"a\rb\n"}},
      {"empty lines", {"\n\n"}, {"\n", "\n"}},
      {"zero bytes are left out, nothing after them",
       {std::string("ab\0c\nd\0\0", 8), std::string("e\n\0", 3), "f\n"},
       {"abc\n", "de\n", "f\n"}},
      {"other bytes as they come", {"\xE9\x01\x7F\xFF\n"}, {"\xE9\x01\x7F\xFF\n"}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case after the first connects a link that the previous case left connected, and that
    // must still succeed.
    ConnectLink();
    std::thread sender([&] {
      for (const std::string& piece : c.pieces) {
        EXPECT_TRUE(m_pty.Send(piece));
        std::this_thread::sleep_for(milliseconds(30));
      }
    });
    for (const std::string& expected : c.lines) {
      std::string text;
      // The count returned is the line's length with its line feed, here also the length of text.
      EXPECT_EQ(ReadLineWithin5s(m_link, text), static_cast<int>(expected.size()));
      EXPECT_EQ(text, expected);
    }
    // Joined before the leftover check so that every piece has been written.
    sender.join();
    EXPECT_TRUE(m_link.IsConnected());
    EXPECT_EQ(m_link.WaitReadable(5), 0);  // nothing left over
  }
}

TEST_F(SerialComBoxTest, AppendsToTheCallersTextAndCountsAllOfIt) {
  ConnectLink();
  ASSERT_TRUE(m_pty.Send("abc\n"));
  std::string text = "x";
  // The count is the whole resulting text: the caller's one byte "x" plus the four bytes read
  // makes 5.
  EXPECT_EQ(ReadLineWithin5s(m_link, text), 5);
  EXPECT_EQ(text, "xabc\n");
}

TEST_F(SerialComBoxTest, WaitReadableTellsAtOnceWhetherBytesWait) {
  ConnectLink();
  EXPECT_EQ(m_link.WaitReadable(5), 0);
  ASSERT_TRUE(m_pty.Send("ab"));
  // Half a line already counts as readable: WaitReadable reports 1 before any line feed arrives.
  EXPECT_TRUE(WaitUntil([&] { return m_link.WaitReadable(0) == 1; }));
  ASSERT_TRUE(m_pty.Send("c\n"));
  std::string text;
  EXPECT_EQ(ReadLineWithin5s(m_link, text), 4);
  EXPECT_EQ(m_link.WaitReadable(5), 0);
}

TEST_F(SerialComBoxTest, BytesWithoutALineFeedAreCappedAndTheDropLoggedOnce) {
  constexpr std::size_t kCap = CSerialBuffer::kMaxBytes;
  // The expected log text below spells out this size, so the two must agree.
  ASSERT_EQ(kCap, 1048576u);
  struct CCase {
    const char* what;
    std::size_t length;  // bytes before the line feed
  };
  const std::vector<CCase> cases = {
      {"exactly the cap", kCap},
      {"one byte more", kCap + 1},
      {"three mebibytes", 3 * kCap},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is emptied for each case so that only this case's drop message is compared.
    WriteWholeFile(LogFile(), "");
    ConnectLink();
    std::string payload(c.length, ' ');
    // Letters cycling a to z let the kept prefix be compared byte for byte with what was sent.
    for (std::size_t i = 0; i < c.length; ++i) payload[i] = static_cast<char>('a' + i % 26);
    // Sending runs on its own thread, because a payload this large may not fit in the terminal's
    // buffer until the link reads from it.
    std::thread sender([&] { EXPECT_TRUE(m_pty.Send(payload + "\n")); });
    std::string text;
    // At kCap + 1 bytes, kept is 1048576, so the line is 1048577 bytes with its line feed. The one
    // extra byte is dropped, but the line feed still ends the line.
    const std::size_t kept = std::min(c.length, kCap);
    EXPECT_EQ(ReadLineWithin5s(m_link, text), static_cast<int>(kept + 1));
    // Compared with EXPECT_TRUE so that a failure prints only the size, not megabytes of text.
    EXPECT_TRUE(text == payload.substr(0, kept) + "\n") << "line of " << text.size() << " bytes";
    sender.join();
    // The next line is whole.
    ASSERT_TRUE(m_pty.Send("next\n"));
    text.clear();
    EXPECT_EQ(ReadLineWithin5s(m_link, text), 5);
    EXPECT_EQ(text, "next\n");
    std::vector<std::string> expectedLog;
    // Exactly kCap bytes fit without a drop, so only longer lines log. The message appears once
    // per case even at three times the cap.
    if (c.length > kCap) {
      expectedLog.push_back("## " + m_pty.Path() +
                            " : Receive buffer full (1048576 bytes), bytes from the box are "
                            "dropped up to the next line feed");
    }
    EXPECT_EQ(LogFileMessages(), expectedLog);
  }
}

// --- Disconnection and loss ---

TEST_F(SerialComBoxTest, RequestDisconnectEndsAPollingReadLineAndFreesThePort) {
  struct CCase {
    const char* what;
    std::string received;  // before the request
  };
  for (const CCase& c : {CCase{"nothing received", ""}, CCase{"half a line", "ab"}}) {
    SCOPED_TRACE(c.what);
    ConnectLink();
    if (!c.received.empty()) {
      ASSERT_TRUE(m_pty.Send(c.received));
      // Waiting until the link holds the bytes makes the request come while half a line is
      // pending.
      ASSERT_TRUE(WaitUntil([&] { return m_link.WaitReadable(0) == 1; }));
    }
    std::string text;
    // -2 is a value ReadLine is not expected to return, so it shows whether the reader ever stored
    // a result.
    int result = -2;
    // The promise lets the main thread wait for the reader with a timeout instead of blocking on
    // join.
    std::promise<void> returnedAt;
    std::future<void> returned = returnedAt.get_future();
    std::thread reader([&] {
      result = m_link.ReadLine(text);
      returnedAt.set_value();
    });
    std::this_thread::sleep_for(milliseconds(100));  // let it poll
    // Still waiting after 100 ms: ReadLine keeps polling for a line rather than returning early.
    EXPECT_EQ(returned.wait_for(milliseconds(0)), std::future_status::timeout);
    EXPECT_TRUE(m_link.RequestDisconnect());
    const bool woke = returned.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!woke) m_pty.Send("\n");  // let it end so that the test can
    reader.join();
    // Checked only after join, so a failure never leaves a joinable thread behind.
    ASSERT_TRUE(woke);
    EXPECT_EQ(result, 0);
    // A pending half line is discarded rather than handed out, and the result is 0, not the -1 of
    // a loss.
    EXPECT_EQ(text, "");
    EXPECT_TRUE(m_link.IsDisconnectRequested());
    EXPECT_FALSE(m_link.IsConnected());
    EXPECT_FALSE(m_link.IsActive());
    EXPECT_EQ(m_link.WaitReadable(5), -1);
    EXPECT_EQ(m_link.ReadLine(text), -1);

    // Really closed: another link may open the port.
    CSerialComBox other;
    other.SetParameters("8", m_pty.Path(), 9600);
    std::string error;
    // other is destroyed at the end of each case, which frees the port for the next case's
    // ConnectLink.
    EXPECT_TRUE(other.Connect(error)) << error;
  }
}

TEST_F(SerialComBoxTest, CloseFromAnotherThreadEndsAPollingReadLineAsALoss) {
  ConnectLink();
  std::string text;
  // Atomic because the main thread polls it while the reader thread writes it.
  std::atomic<int> result{-2};
  std::thread reader([&] { result = m_link.ReadLine(text); });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(m_link.Close());
  const bool ended = WaitUntil([&] { return result != -2; });
  // Unblocks a reader that Close failed to end, so that join cannot hang.
  if (!ended) m_link.RequestDisconnect();
  reader.join();
  EXPECT_TRUE(ended);
  EXPECT_EQ(result, -1);
  // A Close is treated as a loss, not a requested disconnect.
  EXPECT_FALSE(m_link.IsDisconnectRequested());
}

TEST_F(SerialComBoxTest, ADeviceThatVanishesIsALostLinkOnceItsLinesAreRead) {
  ConnectLink();
  ASSERT_TRUE(m_pty.Send("one\n"));
  std::string text;
  EXPECT_EQ(ReadLineWithin5s(m_link, text), 4);
  ASSERT_TRUE(m_pty.Send("tw"));
  // Waits until "tw" has reached the link so that the hang-up comes with a half line pending.
  ASSERT_TRUE(WaitUntil([&] { return m_link.WaitReadable(0) == 1; }));
  m_pty.CloseMaster();

  text.clear();
  EXPECT_EQ(ReadLineWithin5s(m_link, text), -1);
  // Full lines were handed out before the loss, but the pending half line is not.
  EXPECT_EQ(text, "");
  EXPECT_FALSE(m_link.IsConnected());
  EXPECT_FALSE(m_link.IsActive());
  EXPECT_FALSE(m_link.IsDisconnectRequested());  // a loss, not a request
  EXPECT_EQ(m_link.WaitReadable(5), -1);
}

TEST_F(SerialComBoxTest, WaitReadableReportsAVanishedDeviceWithoutAReader) {
  ConnectLink();
  m_pty.CloseMaster();
  // WaitReadable alone notices the hang-up and reports -1, without any ReadLine running.
  EXPECT_TRUE(WaitUntil([&] { return m_link.WaitReadable(0) == -1; }));
  std::string text;
  EXPECT_EQ(ReadLineWithin5s(m_link, text), -1);
  EXPECT_FALSE(m_link.IsConnected());
}

// --- Writing ---

TEST_F(SerialComBoxTest, WriteSendsTheTextUpToItsEnd) {
  EXPECT_EQ(m_link.Write("x", 1), -1);  // not open
  ConnectLink();
  EXPECT_EQ(m_link.Write("hello", 5), 5);
  EXPECT_EQ(m_pty.Receive(5, 2000), "hello");
  // Write still returns 5, the length it was given.
  EXPECT_EQ(m_link.Write("ab\0cd", 5), 5);  // the text ends at its zero byte
  EXPECT_EQ(m_pty.Receive(5, 200), "ab");
  // Close's result is not checked here, only that writing afterwards fails.
  m_link.Close();
  EXPECT_EQ(m_link.Write("x", 1), -1);
}

}  // namespace
