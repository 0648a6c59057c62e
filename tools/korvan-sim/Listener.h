#pragma once

#include <string>

// The listening socket on 127.0.0.1, and the wait for the next client.
class CListener {
 public:
  CListener() = default;
  ~CListener();
  CListener(const CListener&) = delete;
  CListener& operator=(const CListener&) = delete;

  // Binds 127.0.0.1:port (0: a free port, see Port). False with a one-line reason.
  // receiveBuffer > 0 sets the receive buffer that accepted connections inherit.
  bool Open(int port, int receiveBuffer, std::string& error);
  int Port() const { return m_port; }

  // The next client's descriptor (non-blocking), or -1 when a stop was requested first.
  // A close request while nobody is connected is forgotten.
  int Accept();

 private:
  int m_fd = -1;
  int m_port = 0;
};
