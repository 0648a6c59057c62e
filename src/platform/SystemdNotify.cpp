/*
 * Sends the state text as one datagram to the Unix socket named by NOTIFY_SOCKET, building the
 * address by hand for both path and abstract names; each failure returns false through Fail with a
 * reason.
 */
#include "platform/SystemdNotify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool NotifyServiceManager(const std::string& state, std::string* error) {
  const char* name = std::getenv("NOTIFY_SOCKET");
  // No variable, or an empty one, means no service manager is listening, which counts as success.
  if (name == nullptr || name[0] == '\0') return true;
  const std::size_t length = std::strlen(name);
  if (name[0] != '/' && name[0] != '@') return Fail(error, "NOTIFY_SOCKET is not a socket path");

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path needs its terminating zero inside sun_path; an abstract name does not.
  if (length >= sizeof address.sun_path) return Fail(error, "NOTIFY_SOCKET is too long");
  std::memcpy(address.sun_path, name, length);
  // An abstract name is written with '@' in the variable but starts with a zero byte in the
  // address: "@foo" becomes a zero followed by "foo", length 4.
  if (name[0] == '@') address.sun_path[0] = '\0';
  const socklen_t addressLength =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length + (name[0] == '/' ? 1 : 0));

  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(error, std::string("cannot open a socket: ") + std::strerror(errno));
  const ssize_t sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), addressLength);
  // Saved before close, which may overwrite errno.
  const int sendErrno = errno;
  ::close(fd);
  if (sent < 0 || static_cast<std::size_t>(sent) != state.size()) {
    return Fail(error, std::string("cannot notify ") + name + ": " +
                           (sent < 0 ? std::strerror(sendErrno) : "short write"));
  }
  return true;
}
