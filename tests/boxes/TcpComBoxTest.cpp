// The TCP box link against a real peer on 127.0.0.1.

#include "boxes/TcpComBox.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BoundedRead.h"
#include "LoopbackPeer.h"
#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "support/LogLines.h"
#include "support/SocketProbe.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Whole milliseconds on the steady clock, which the timing checks use so that wall-clock changes
// cannot skew them.
milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

class TcpComBoxTest : public ::testing::Test {
 protected:
  // The connection timeout is in seconds; the one-second case below waits at least 990 ms. Level
  // 100 lets the long-line message reach the log.
  void SetUp() override {
    AttachLogWindow(nullptr);
    SetCurrentLogLevel(100);
    SetFrenchLanguage(false);
    AppSettings().GTSenseConnectionTimeout = 2;
  }

  // Connects the link to the listener; the accepted peer.
  CLoopbackPeer ConnectPeer() {
    // Name "7" and the listener's port make up the label that Label() expects. EXPECT rather than
    // ASSERT lets the helper still return the peer.
    m_link.SetParameters("7", "127.0.0.1", m_listener.Port());
    std::string error;
    EXPECT_TRUE(m_link.Connect(error)) << error;
    CLoopbackPeer peer = m_listener.Accept();
    EXPECT_TRUE(peer.Valid());
    return peer;
  }

  // The label shows only the last dot-separated part of the host, "1" for 127.0.0.1.
  std::string Label() const { return "[1:" + std::to_string(m_listener.Port()) + " 7]"; }

  CDataDirScope m_data;
  CLoopbackListener m_listener;
  // Declared last, the link is destroyed before the listener and the data directory.
  CTcpComBox m_link;
};

// --- Parameters and texts ---

TEST(TcpComBoxParametersTest, DefaultsAreTheStandardTsConnector) {
  const CTcpComBox link;
  std::string name;
  std::string host;
  int port = 0;
  link.GetParameters(name, host, port);
  EXPECT_EQ(name, "31");
  EXPECT_EQ(host, "localhost");
  EXPECT_EQ(port, 10000);
  EXPECT_EQ(link.GetHost(), "localhost");
  EXPECT_EQ(link.GetPort(), 10000);
  EXPECT_FALSE(link.IsSerial());
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(link.IsDisconnectRequested());
}

TEST(TcpComBoxParametersTest, LabelAndIdShowTheLastPartOfTheHost) {
  struct CCase {
    std::string host;
    int port;
    std::string name;
    std::string label;
    std::string id;
  };
  // The part after the last dot is shown, so a trailing dot shows an empty host and a host without
  // dots shows whole. The id joins the same parts with dashes.
  const std::vector<CCase> cases = {
      {"192.168.1.12", 10000, "1", "[12:10000 1]", "12-10000-1"},
      {"localhost", 10000, "31", "[localhost:10000 31]", "localhost-10000-31"},
      {"box.example.org", 4000, "A", "[org:4000 A]", "org-4000-A"},
      {"trailing.", 1, "x", "[:1 x]", "-1-x"},
      {"", 0, "", "[:0 ]", "-0-"},
  };
  for (const CCase& c : cases) {
    CTcpComBox link;
    link.SetParameters(c.name, c.host, c.port);
    EXPECT_EQ(link.GetLabel(), c.label) << c.host;
    EXPECT_EQ(link.GetId(), c.id) << c.host;
  }
}

TEST(TcpComBoxParametersTest, AHostAndANonZeroPortMakeItConfigured) {
  struct CCase {
    std::string host;
    int port;
    bool hasPort;
    bool configured;
  };
  // A port counts when it is non-zero; being configured also needs a non-empty host.
  const std::vector<CCase> cases = {
      {"localhost", 10000, true, true},
      {"localhost", 0, false, false},
      {"", 10000, true, false},
      {"", 0, false, false},
  };
  for (const CCase& c : cases) {
    CTcpComBox link;
    link.SetParameters("31", c.host, c.port);
    EXPECT_EQ(link.HasPort(), c.hasPort) << c.host << ":" << c.port;
    EXPECT_EQ(link.IsConfigured(), c.configured) << c.host << ":" << c.port;
  }
}

// --- Without a connection ---

TEST(TcpComBoxUnconnectedTest, EveryOperationFailsAtOnce) {
  // Without a socket each call fails with -1 at once, even with a 5 s wait asked for. ReadLine
  // leaves the caller's text untouched, and Close still reports success.
  CTcpComBox link;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(link.WaitReadable(5000), -1);
  std::string text = "kept";
  EXPECT_EQ(link.ReadLine(text), -1);
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(link.Write("x", 1), -1);
  EXPECT_LT(Since(start), milliseconds(1000));
  EXPECT_TRUE(link.Close());
  EXPECT_FALSE(link.IsConnected());
}

TEST(TcpComBoxUnconnectedTest, ConnectingCountsAsActive) {
  CTcpComBox link;
  EXPECT_FALSE(link.IsActive());
  // Marking a link as connecting makes it active before any socket exists.
  link.SetConnecting(true);
  EXPECT_TRUE(link.IsActive());
  EXPECT_FALSE(link.IsConnected());
  link.SetConnecting(false);
  EXPECT_FALSE(link.IsActive());
}

// --- Connecting ---

TEST_F(TcpComBoxTest, OpenConnectsAndClearsDisconnectRequested) {
  // The flag is set first so the test shows Open clearing it on success.
  m_link.SetDisconnectRequested(true);
  std::string error;
  ASSERT_TRUE(m_link.Open("7", "127.0.0.1", m_listener.Port(), error));
  EXPECT_EQ(error, "");
  EXPECT_TRUE(m_listener.Accept().Valid());
  EXPECT_TRUE(m_link.IsConnected());
  EXPECT_TRUE(m_link.IsActive());
  EXPECT_FALSE(m_link.IsDisconnectRequested());
  EXPECT_EQ(m_link.GetLabel(), Label());
}

TEST_F(TcpComBoxTest, FailedConnectsReportTheirReasonWithoutWaiting) {
  const CRefusingPort refusing;
  struct CCase {
    std::string host;
    int port;
    std::string error;
  };
  // Unresolvable or empty hosts fail at name lookup, and refused or out-of-range ports fail to
  // connect. With a 5 s timeout, each case must fail in under 4 s, so none of them waits out the
  // timeout.
  const std::vector<CCase> cases = {
      {"no-such-host.invalid", 10000, "Error gethostbyname"},
      {"", 10000, "Error gethostbyname"},
      {"127.0.0.1", refusing.Port(), "Unable to Connect"},
      {"localhost", refusing.Port(), "Unable to Connect"},
      {"127.0.0.1", 65536 + m_listener.Port(), "Unable to Connect"},
      {"127.0.0.1", -1, "Unable to Connect"},
  };
  AppSettings().GTSenseConnectionTimeout = 5;
  for (const CCase& c : cases) {
    m_link.SetParameters("7", c.host, c.port);
    std::string error;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(m_link.Connect(error)) << c.host << ":" << c.port;
    EXPECT_LT(Since(start), milliseconds(4000)) << c.host << ":" << c.port;
    EXPECT_EQ(error, c.error) << c.host << ":" << c.port;
    EXPECT_FALSE(m_link.IsConnected());
  }
  // A port taken modulo 65536 would have reached the listener.
  EXPECT_FALSE(m_listener.Accept(100).Valid());
}

// Only a peer that never answers makes Connect wait. With a timeout of 1 s, the wait is at least
// 990 ms and well under 5 s.
TEST_F(TcpComBoxTest, ConnectGivesUpWhenTheTimeOutExpires) {
  // A listener whose accept queue is full drops new connection requests unanswered.
  const CUnansweredPort full;
  if (!full.Ready()) GTEST_SKIP() << "the loopback accept queue never filled up";

  AppSettings().GTSenseConnectionTimeout = 1;
  m_link.SetParameters("7", "127.0.0.1", full.Port());
  std::string error;
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(m_link.Connect(error));
  const milliseconds waited = Since(start);
  EXPECT_EQ(error, "Unable to Connect");
  EXPECT_GE(waited, milliseconds(990));
  EXPECT_LT(waited, milliseconds(5000));
  EXPECT_FALSE(m_link.IsConnected());
}

TEST_F(TcpComBoxTest, EveryConnectionWatchesForADeadBox) {
  // A pulled cable sends nothing and closes nothing: only probes notice it.
  for (int connection = 0; connection < 2; ++connection) {
    const CLoopbackPeer peer = ConnectPeer();
    // The link's socket is found by its peer port so its options can be read from the outside.
    const int fd = FindSocketConnectedTo(m_listener.Port());
    ASSERT_GE(fd, 0);
    CSocketKeepAlive in;
    ASSERT_TRUE(ReadKeepAlive(fd, in));
    EXPECT_EQ(in.enabled, 1);
    EXPECT_EQ(in.idleSeconds, 5);
    EXPECT_EQ(in.intervalSeconds, 2);
    EXPECT_EQ(in.probes, 3);
    // Five idle seconds plus three probes two seconds apart make 5 + 3×2 = 11 s, matching the
    // 11000 ms user timeout. Two connections in a row show each new socket is set up again.
    EXPECT_EQ(in.userTimeoutMs, 11000);
    m_link.Close();
  }
}

TEST_F(TcpComBoxTest, ConnectingAgainClosesThePreviousConnection) {
  // The second Connect ends the first peer's connection while the link stays connected.
  const CLoopbackPeer first = ConnectPeer();
  const CLoopbackPeer second = ConnectPeer();
  EXPECT_TRUE(first.WaitForEnd(2000));
  EXPECT_TRUE(m_link.IsConnected());

  // A failed attempt leaves no connection at all.
  const CRefusingPort refusing;
  m_link.SetParameters("7", "127.0.0.1", refusing.Port());
  std::string error;
  EXPECT_FALSE(m_link.Connect(error));
  EXPECT_FALSE(m_link.IsConnected());
  EXPECT_TRUE(second.WaitForEnd(2000));
}

// --- Lines ---

TEST_F(TcpComBoxTest, HandsOutEveryByteUpToEachCarriageReturn) {
  struct CCase {
    const char* what;
    std::vector<std::string> pieces;  // sent one by one while the link reads
    std::vector<std::string> lines;
  };
  // A carriage return ends a line and is not returned. A line feed after it becomes the first byte
  // of the next line, and other bytes, zero included, pass unchanged. The sender pauses 20 ms
  // between pieces so they arrive apart.
  const std::vector<CCase> cases = {
      {"one packet", {"abc\r"}, {"abc"}},
      {"in pieces", {"a", "bc", "d", "\r"}, {"abcd"}},
      {"line feed starts the next line", {"abc\r\n", "def\r"}, {"abc", "\ndef"}},
      {"two lines in one packet", {"one\rtwo\r"}, {"one", "two"}},
      {"empty lines", {"\r\r"}, {"", ""}},
      {"bytes as they come",
       {std::string("\0\xE9\n\x01", 4) + "\r"},
       {std::string("\0\xE9\n\x01", 4)}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    const CLoopbackPeer peer = ConnectPeer();
    std::thread sender([&] {
      for (const std::string& piece : c.pieces) {
        EXPECT_TRUE(peer.Send(piece));
        std::this_thread::sleep_for(milliseconds(20));
      }
    });
    for (const std::string& expected : c.lines) {
      std::string text;
      EXPECT_EQ(ReadLineWithin5s(m_link, text), static_cast<int>(expected.size()));
      EXPECT_EQ(text, expected);
    }
    sender.join();
    EXPECT_TRUE(m_link.IsConnected());
  }
}

TEST_F(TcpComBoxTest, AppendsToTheCallersTextAndCountsOnlyTheLine) {
  const CLoopbackPeer peer = ConnectPeer();
  ASSERT_TRUE(peer.Send("abc\r"));
  std::string text = "x";
  // The result counts only the three line bytes, although the text grows from "x" to "xabc".
  EXPECT_EQ(ReadLineWithin5s(m_link, text), 3);
  EXPECT_EQ(text, "xabc");
}

TEST_F(TcpComBoxTest, AnEndedStreamClosesTheLinkKeepingTheBytesRead) {
  struct CCase {
    const char* what;
    bool reset;
  };
  // Whether the peer closes in order or resets, the bytes of an unfinished line stay in the text.
  // The read returns -1 and the link counts as lost, not as asked to disconnect.
  for (const CCase& c : {CCase{"orderly close", false}, CCase{"reset", true}}) {
    SCOPED_TRACE(c.what);
    CLoopbackPeer peer = ConnectPeer();
    ASSERT_TRUE(peer.Send("abc"));
    ASSERT_EQ(m_link.WaitReadable(2000), 1);
    std::this_thread::sleep_for(milliseconds(20));  // let all three bytes arrive first
    if (c.reset) {
      peer.Reset();
    } else {
      peer.Close();
    }
    std::string text;
    EXPECT_EQ(ReadLineWithin5s(m_link, text), -1);
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(m_link.IsConnected());
    EXPECT_FALSE(m_link.IsDisconnectRequested());  // a loss, not a request
    EXPECT_EQ(m_link.WaitReadable(5000), -1);
  }
}

TEST_F(TcpComBoxTest, WaitReadableReportsDataAndWaitsOutItsTimeOut) {
  const CLoopbackPeer peer = ConnectPeer();
  Clock::time_point start = Clock::now();
  // With nothing received, 0 comes back after at least the 5 ms asked for.
  EXPECT_EQ(m_link.WaitReadable(5), 0);
  EXPECT_GE(Since(start), milliseconds(5));
  EXPECT_LT(Since(start), milliseconds(1000));

  ASSERT_TRUE(peer.Send("one\rtwo\r"));
  EXPECT_EQ(m_link.WaitReadable(2000), 1);
  std::this_thread::sleep_for(milliseconds(20));
  std::string text;
  EXPECT_EQ(ReadLineWithin5s(m_link, text), 3);

  // "two" was received with "one": it is already waiting, though the socket has nothing.
  start = Clock::now();
  // A line already buffered in the link makes WaitReadable return 1 at once, without waiting on
  // the socket.
  EXPECT_EQ(m_link.WaitReadable(5000), 1);
  EXPECT_LT(Since(start), milliseconds(1000));
  text.clear();
  EXPECT_EQ(ReadLineWithin5s(m_link, text), 3);
  EXPECT_EQ(text, "two");
  EXPECT_EQ(m_link.WaitReadable(5), 0);
}

TEST_F(TcpComBoxTest, LongLinesAreCutAtOneMebibyteAndTheRestDropped) {
  // Each line is cut at 1048576 bytes and the rest up to its carriage return is dropped, with one
  // log message per cut line. The "abc" line sent afterwards shows reading resumes at the next
  // line.
  constexpr std::size_t kCap = CTcpComBox::kMaxLineBytes;
  ASSERT_EQ(kCap, 1048576u);
  struct CCase {
    const char* what;
    std::vector<std::size_t> lengths;  // long lines, each followed by a carriage return
  };
  const std::vector<CCase> cases = {
      {"exactly the cap", {kCap}},
      {"one byte more", {kCap + 1}},
      {"ten megabytes", {10 * 1000 * 1000}},
      {"two long lines", {kCap + 5, 2 * kCap}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(LogFile(), "");
    const CLoopbackPeer peer = ConnectPeer();
    std::vector<std::string> payloads;
    for (const std::size_t length : c.lengths) {
      std::string payload(length, ' ');
      for (std::size_t i = 0; i < length; ++i) payload[i] = static_cast<char>('a' + i % 26);
      payloads.push_back(std::move(payload));
    }
    std::thread sender([&] {
      for (const std::string& payload : payloads) EXPECT_TRUE(peer.Send(payload + "\r"));
      EXPECT_TRUE(peer.Send("abc\r"));
    });
    std::vector<std::string> expectedLog;
    for (const std::string& payload : payloads) {
      std::string text;
      // std::min gives the cap for an oversize payload, so the count never exceeds 1048576.
      EXPECT_EQ(ReadLineWithin5s(m_link, text), static_cast<int>(std::min(payload.size(), kCap)));
      EXPECT_TRUE(text == payload.substr(0, kCap)) << "line of " << text.size() << " bytes";
      if (payload.size() > kCap) {
        expectedLog.push_back("## " + Label() +
                              " : Line of more than 1048576 bytes from the box, the rest of "
                              "it is dropped");
      }
    }
    std::string text;
    EXPECT_EQ(ReadLineWithin5s(m_link, text), 3);
    EXPECT_EQ(text, "abc");
    sender.join();
    EXPECT_EQ(LogFileMessages(), expectedLog);
  }
}

// --- Disconnection from another thread ---

TEST_F(TcpComBoxTest, RequestDisconnectWakesABlockedReaderAtOnce) {
  struct CCase {
    const char* what;
    bool readLine;  // else WaitReadable
  };
  // A reader blocked in WaitReadable, or in ReadLine holding half a line, must return within 500
  // ms of RequestDisconnect from another thread. The link must stop counting as connected at once
  // and remember that the disconnect was asked for.
  for (const CCase& c : {CCase{"WaitReadable", false}, CCase{"ReadLine", true}}) {
    SCOPED_TRACE(c.what);
    const CLoopbackPeer peer = ConnectPeer();
    if (c.readLine) {
      ASSERT_TRUE(peer.Send("ab"));  // half a line: ReadLine waits for the rest
    }
    std::string text;
    std::promise<Clock::time_point> returnedAt;
    std::future<Clock::time_point> returned = returnedAt.get_future();
    int result = 0;
    std::thread reader([&] {
      // The result is written on the reader thread and read only after join, so the main thread
      // never reads it while it may change.
      result = c.readLine ? m_link.ReadLine(text) : m_link.WaitReadable(5000);
      returnedAt.set_value(Clock::now());
    });
    std::this_thread::sleep_for(milliseconds(100));  // let it block
    const Clock::time_point requestedAt = Clock::now();
    EXPECT_TRUE(m_link.RequestDisconnect());
    EXPECT_FALSE(m_link.IsConnected());
    EXPECT_TRUE(m_link.IsDisconnectRequested());
    const bool woke = returned.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!woke) peer.Send("\r");  // unblock it so that the test can end
    reader.join();
    ASSERT_TRUE(woke);
    EXPECT_LT(returned.get() - requestedAt, milliseconds(500));
    if (c.readLine) {
      // The interrupted ReadLine gives -1 and keeps the half line "ab" it had read.
      EXPECT_EQ(result, -1);
      EXPECT_EQ(text, "ab");
    } else {
      // Woken by the disconnect, WaitReadable gives a non-zero result instead of the 0 of a
      // timeout, and the next read fails.
      EXPECT_NE(result, 0);  // woken, not timed out
      EXPECT_EQ(ReadLineWithin5s(m_link, text), -1);
    }
    EXPECT_TRUE(peer.WaitForEnd(2000));  // the socket was really closed
    EXPECT_EQ(m_link.WaitReadable(5), -1);
  }
}

TEST_F(TcpComBoxTest, CloseWithoutAReaderClosesTheSocketAtOnce) {
  const CLoopbackPeer peer = ConnectPeer();
  // Unlike RequestDisconnect, Close leaves the disconnect-requested flag false.
  EXPECT_TRUE(m_link.Close());
  EXPECT_FALSE(m_link.IsConnected());
  EXPECT_FALSE(m_link.IsDisconnectRequested());
  EXPECT_TRUE(peer.WaitForEnd(2000));
}

// --- Writing ---

TEST_F(TcpComBoxTest, WriteSendsTheBytesAndFailsQuietlyOnceThePeerIsGone) {
  CLoopbackPeer peer = ConnectPeer();
  // Write returns the count of bytes sent, five here.
  EXPECT_EQ(m_link.Write("hello", 5), 5);
  EXPECT_EQ(peer.Receive(5, 2000), "hello");

  peer.Reset();
  // The first sends after a reset may still be accepted; a later one fails, and the process
  // is not ended by SIGPIPE.
  int result = 0;
  // Up to 100 tries 10 ms apart, stopping at the first failure, which must come back as -1.
  for (int i = 0; i < 100 && result >= 0; ++i) {
    result = m_link.Write("again", 5);
    if (result >= 0) std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(result, -1);
}

}  // namespace
