/*
 * Checks that NotifyServiceManager delivers each state string as a single datagram to the socket
 * that NOTIFY_SOCKET names, whether that name is a filesystem path or an abstract name starting
 * with '@'. It also checks that the function sends nothing and still succeeds when the variable is
 * unset or empty, and that it reports unusable names through its error string. CListeningSocket
 * plays the service manager's end and is bound before the variable is set, so the datagram has
 * somewhere to land. CNotifySocketScope sets the variable for one test or one loop pass and
 * restores the earlier value when it goes out of scope, so no test sees another's environment.
 */
#include "platform/SystemdNotify.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/TempDir.h"

namespace {

// Sets or clears NOTIFY_SOCKET for the life of the object.
class CNotifySocketScope {
 public:
  explicit CNotifySocketScope(const char* value) {
    // The earlier value is copied into a std::string because a later setenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv("NOTIFY_SOCKET")) {
      m_had = true;
      m_old = old;
    }
    // A null value means the variable is removed, which differs from setting it to an empty
    // string; the third test needs both cases.
    if (value) {
      setenv("NOTIFY_SOCKET", value, 1);
    } else {
      unsetenv("NOTIFY_SOCKET");
    }
  }
  // Puts back exactly what the constructor found: the old text, or no variable at all.
  ~CNotifySocketScope() {
    if (m_had) {
      setenv("NOTIFY_SOCKET", m_old.c_str(), 1);
    } else {
      unsetenv("NOTIFY_SOCKET");
    }
  }
  // A copy would restore the environment twice, in whichever order the copies die.
  CNotifySocketScope(const CNotifySocketScope&) = delete;
  CNotifySocketScope& operator=(const CNotifySocketScope&) = delete;

 private:
  bool m_had = false;
  std::string m_old;
};

// The service manager's end: a bound datagram socket, by path or by abstract name ('@...').
class CListeningSocket {
 public:
  explicit CListeningSocket(const std::string& name) {
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    // On Linux a leading zero byte in sun_path selects the abstract namespace, so the '@' only
    // marks the name and is not sent.
    if (name[0] == '@') address.sun_path[0] = '\0';
    // An abstract name's length counts no terminator, since every byte given is part of the name;
    // "@abc" gives offset + 4. A path adds one for its terminating zero.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() +
                                               (name[0] == '@' ? 0 : 1));
    // The outcome is kept rather than asserted so each test can stop with ASSERT_TRUE(Bound()).
    m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  }
  ~CListeningSocket() { ::close(m_fd); }
  CListeningSocket(const CListeningSocket&) = delete;
  CListeningSocket& operator=(const CListeningSocket&) = delete;

  bool Bound() const { return m_bound; }
  // The next datagram, or "(none)" when nothing is waiting.
  std::string Receive() const {
    char buffer[512];
    // MSG_DONTWAIT turns an empty queue into an immediate -1 instead of a blocked test, and that
    // -1 is reported as "(none)".
    const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return got < 0 ? std::string("(none)") : std::string(buffer, static_cast<std::size_t>(got));
  }

 private:
  int m_fd = -1;
  bool m_bound = false;
};

// Two notifications must arrive as two separate datagrams in order, and the third read proves that
// nothing else was sent.
TEST(SystemdNotifyTest, StateReachesASocketNamedByPath) {
  CTempDir dir;
  const std::string path = dir.File("notify");
  CListeningSocket manager(path);
  ASSERT_TRUE(manager.Bound());
  CNotifySocketScope scope(path.c_str());
  EXPECT_TRUE(NotifyServiceManager("READY=1"));
  EXPECT_TRUE(NotifyServiceManager("STOPPING=1"));
  EXPECT_EQ(manager.Receive(), "READY=1");
  EXPECT_EQ(manager.Receive(), "STOPPING=1");
  EXPECT_EQ(manager.Receive(), "(none)");
}

TEST(SystemdNotifyTest, StateReachesAnAbstractSocket) {
  // The process id keeps concurrent test runs apart in the abstract namespace, where no file
  // exists to clash on or to clean up.
  const std::string name = "@lumetra-notify-test-" + std::to_string(::getpid());
  CListeningSocket manager(name);
  ASSERT_TRUE(manager.Bound());
  CNotifySocketScope scope(name.c_str());
  EXPECT_TRUE(NotifyServiceManager("READY=1"));
  EXPECT_EQ(manager.Receive(), "READY=1");
}

TEST(SystemdNotifyTest, WithoutNotifySocketNothingIsSentAndAllIsWell) {
  // The cast lets the initializer list deduce const char* for both the null pointer and the empty
  // string.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    CNotifySocketScope scope(value);
    // The error string is preset so the test can show that success leaves it untouched.
    std::string error = "untouched";
    EXPECT_TRUE(NotifyServiceManager("READY=1", &error));
    EXPECT_EQ(error, "untouched");
  }
}

TEST(SystemdNotifyTest, UnusableNamesAreReportedNotSent) {
  CTempDir dir;
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {"relative/notify", "NOTIFY_SOCKET is not a socket path"},
      {"/" + std::string(200, 'x'), "NOTIFY_SOCKET is too long"},
      {dir.File("nobody-listens"), "cannot notify"},
  };
  // The three cases cover a name that is neither absolute nor abstract, a 201-byte path longer
  // than sun_path can hold, and a valid path where nothing is bound, so the send itself fails.
  for (const auto& c : cases) {
    CNotifySocketScope scope(c.name.c_str());
    std::string error;
    EXPECT_FALSE(NotifyServiceManager("READY=1", &error)) << c.name;
    // The error only has to contain the reason, so any further detail after it does not fail the
    // check.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
