#pragma once

#include <string>

// A box behind a cable that the test can pull: a private network namespace joined to this one
// by a veth pair. Taking the namespace's end down stands for a pulled cable: packets vanish and
// neither end of a connection is told. Needs root and the `ip` tool; everything made is
// removed at the end.
class CCableLab {
 public:
  CCableLab();
  ~CCableLab();
  CCableLab(const CCableLab&) = delete;
  CCableLab& operator=(const CCableLab&) = delete;

  // False, with the reason, when the namespace could not be made (the test should skip).
  bool Ready() const { return m_ready; }
  const std::string& Why() const { return m_why; }
  // The box's address, inside the namespace.
  const std::string& BoxAddress() const { return m_boxAddress; }

  // A listening socket on the box's address (port of the system's choice), or -1.
  int ListenAsTheBox(int& port) const;
  // Pulls (false) or plugs back (true) the cable.
  bool SetCable(bool plugged) const;

 private:
  bool Run(const std::string& command);

  std::string m_namespace;
  std::string m_hostEnd;
  std::string m_boxEnd;
  std::string m_boxAddress;
  bool m_ready = false;
  std::string m_why;
};
