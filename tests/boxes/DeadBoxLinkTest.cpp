// A box whose cable is pulled: the TCP link notices within a bounded time although the box
// neither sends nor closes anything, and connects again once the cable is back. Slow (about
// 15 s) and needs root for its network namespace: its own executable, label "netns".

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "CableLab.h"
#include "LoopbackPeer.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "boxes/TcpComBox.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

CLoopbackPeer AcceptWithin(int listener, int timeoutMs) {
  pollfd entry{listener, POLLIN, 0};
  if (poll(&entry, 1, timeoutMs) != 1) return CLoopbackPeer();
  return CLoopbackPeer(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// Reads as the box thread does: short waits for data, then one line. -2 when the link still
// reports nothing after the time-out.
int ReadAsTheBoxThread(CTcpComBox& link, std::string& line, seconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (link.WaitReadable(5) == 0) {
    if (Clock::now() > deadline) return -2;
  }
  return link.ReadLine(line);
}

class DeadBoxLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!m_lab.Ready()) GTEST_SKIP() << "no network namespace for the box: " << m_lab.Why();
    AttachLogWindow(nullptr);
    AppSettings().GTSenseConnectionTimeout = 2;
    m_listener = m_lab.ListenAsTheBox(m_port);
    ASSERT_GE(m_listener, 0);
    m_link.SetParameters("1", m_lab.BoxAddress(), m_port);
  }
  void TearDown() override {
    m_link.Close();
    if (m_listener >= 0) close(m_listener);
  }

  CDataDirScope m_data;
  CCableLab m_lab;
  int m_listener = -1;
  int m_port = 0;
  CTcpComBox m_link;
};

TEST_F(DeadBoxLinkTest, APulledCableEndsTheLinkAndTheBoxIsReachedAgainOnceItIsBack) {
  std::string error;
  ASSERT_TRUE(m_link.Connect(error)) << error;
  CLoopbackPeer box = AcceptWithin(m_listener, 5000);
  ASSERT_TRUE(box.Valid());
  ASSERT_TRUE(box.Send("first\r"));
  std::string line;
  ASSERT_EQ(ReadAsTheBoxThread(m_link, line, seconds(5)), 5);
  EXPECT_EQ(line, "first");

  ASSERT_TRUE(m_lab.SetCable(false));
  const Clock::time_point pulled = Clock::now();
  line.clear();
  EXPECT_EQ(ReadAsTheBoxThread(m_link, line, seconds(30)), -1) << "the dead box went unnoticed";
  const auto noticed = std::chrono::duration_cast<milliseconds>(Clock::now() - pulled);
  EXPECT_FALSE(m_link.IsConnected());
  // Not at once: it is the silence that ends the link, after the first probes went unanswered.
  EXPECT_GE(noticed, milliseconds(4000));
  std::printf("dead box noticed after %lld ms\n", static_cast<long long>(noticed.count()));

  ASSERT_TRUE(m_lab.SetCable(true));
  bool connected = false;
  for (int attempt = 0; attempt < 10 && !connected; ++attempt) {
    connected = m_link.Connect(error);
    if (!connected) std::this_thread::sleep_for(milliseconds(500));
  }
  ASSERT_TRUE(connected) << error;
  CLoopbackPeer again = AcceptWithin(m_listener, 5000);
  ASSERT_TRUE(again.Valid());
  ASSERT_TRUE(again.Send("second\r"));
  line.clear();
  EXPECT_EQ(ReadAsTheBoxThread(m_link, line, seconds(5)), 6);
  EXPECT_EQ(line, "second");
}

}  // namespace
