#pragma once

#include <string>
#include <vector>

#include "LineSplitter.h"

// How a read or a send on the connection ended.
enum class EConnectionEvent { kDone, kGone, kStopped, kCloseRequested };

// One connected client. Every wait also watches for the client leaving, a stop request and a
// close request.
class CPeerConnection {
 public:
  explicit CPeerConnection(int fd);
  ~CPeerConnection();
  CPeerConnection(const CPeerConnection&) = delete;
  CPeerConnection& operator=(const CPeerConnection&) = delete;

  // Waits for bytes and returns (kDone) once at least one whole line came; lines get them.
  // A line left unfinished when the client goes is not a request and is dropped.
  EConnectionEvent ReadLines(std::vector<std::string>& lines);

  // Sends every byte, waiting for room while the client reads slowly.
  EConnectionEvent Send(const std::string& bytes);

  // Ends the connection cleanly: our side shut, then a short wait for the client to close its
  // side while its bytes are read and dropped, so the close does not turn into a reset.
  void CloseGracefully();

 private:
  void Drop();

  int m_fd;
  CLineSplitter m_splitter;
};
