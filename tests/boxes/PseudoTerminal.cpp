/*
 * Opens a pseudo-terminal pair and keeps only the master descriptor and the slave's path. The test
 * can then write and read on the master under a time limit. If openpty fails, the master stays -1
 * and the path stays empty. Send and Receive each recompute the remaining time from a single
 * deadline on every pass. They treat EAGAIN and EINTR as "try again" rather than as failure.
 */
#include "PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

CPseudoTerminal::CPseudoTerminal() {
  int slave = -1;
  char name[256] = {};
  if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0) {
    m_master = -1;
    return;
  }
  m_path = name;
  close(slave);
  // Non-blocking mode keeps a write or read that follows a poll from stalling the loop past its
  // deadline.
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

CPseudoTerminal::~CPseudoTerminal() {
  CloseMaster();
}

bool CPseudoTerminal::Send(const std::string& bytes) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{m_master, POLLOUT, 0};
    // A poll timeout or error just loops again; the deadline check at the top of the loop is what
    // ends it.
    if (poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t written = write(m_master, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::string CPseudoTerminal::Receive(std::size_t count, int timeoutMs) const {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string received;
  while (received.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd entry{m_master, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    const ssize_t got = read(m_master, chunk, sizeof chunk);
    if (got > 0) {
      received.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      break;
    }
  }
  return received;
}

void CPseudoTerminal::CloseMaster() {
  if (m_master >= 0) close(m_master);
  // Setting the descriptor to -1 makes a second call and the destructor do nothing.
  m_master = -1;
}
