/*
 * Builds, for a test run as root, a private network namespace joined to this one by a veth pair,
 * so the test can cut the box off by taking the namespace's end down. The constructor derives
 * every name and address from the process id and runs `ip` commands through the shell, and the
 * destructor removes what they made. Run keeps the first failure's reason for Why().
 */
#include "CableLab.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

CCableLab::CCableLab() {
  // Returning here leaves m_namespace empty, so the destructor removes nothing.
  if (geteuid() != 0) {
    m_why = "network namespaces need root";
    return;
  }
  const int id = static_cast<int>(getpid());
  m_namespace = "lumetra-lab-" + std::to_string(id);
  m_hostEnd = "lmh" + std::to_string(id);
  m_boxEnd = "lmb" + std::to_string(id);
  // Pid 1234 gives subnet 10.231.234., host end .1 and box .2; the /30 holds both.
  const std::string subnet = "10.231." + std::to_string(id % 250) + ".";
  m_boxAddress = subnet + "2";
  // The && chain stops at the first failed command; the names are already set, so the destructor
  // still cleans up a partial setup.
  m_ready = Run("ip netns add " + m_namespace) &&
            Run("ip link add " + m_hostEnd + " type veth peer name " + m_boxEnd + " netns " +
                m_namespace) &&
            Run("ip addr add " + subnet + "1/30 dev " + m_hostEnd) &&
            Run("ip link set " + m_hostEnd + " up") &&
            Run("ip -n " + m_namespace + " addr add " + m_boxAddress + "/30 dev " + m_boxEnd) &&
            Run("ip -n " + m_namespace + " link set " + m_boxEnd + " up");
}

CCableLab::~CCableLab() {
  if (m_namespace.empty()) return;
  // Deleting the namespace deletes its end of the pair, and with it the other end.
  Run("ip netns delete " + m_namespace);
  Run("ip link delete " + m_hostEnd);
}

bool CCableLab::Run(const std::string& command) {
  const std::string quiet = command + " >/dev/null 2>&1";
  if (std::system(quiet.c_str()) == 0) return true;
  if (m_why.empty()) m_why = "'" + command + "' failed";
  return false;
}

bool CCableLab::SetCable(bool plugged) const {
  const std::string command = "ip -n " + m_namespace + " link set " + m_boxEnd +
                              (plugged ? " up" : " down") + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

int CCableLab::ListenAsTheBox(int& port) const {
  int listener = -1;
  // A socket belongs to the namespace of the thread that makes it: a short-lived thread joins
  // the box's namespace for that, and this process stays where it is.
  std::thread maker([&] {
    // `ip netns add` leaves a file under /run/netns for the namespace; setns changes only this
    // thread's namespace.
    const int space = open(("/run/netns/" + m_namespace).c_str(), O_RDONLY | O_CLOEXEC);
    if (space < 0) return;
    const bool joined = setns(space, CLONE_NEWNET) == 0;
    close(space);
    if (!joined) return;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, m_boxAddress.c_str(), &address.sin_addr);
    socklen_t length = sizeof address;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(fd, 4) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      // The port was left at zero, so bind chose one; getsockname reads it back.
      port = ntohs(address.sin_port);
      listener = fd;
    } else if (fd >= 0) {
      close(fd);
    }
  });
  maker.join();
  return listener;
}
