#pragma once

#include <string>

// A real pseudo-terminal pair standing in for a serial box: the link opens the slave device by
// its path, the test plays the box on the master side. The slave descriptor of the pair is
// closed at once, so the link is the slave's only user.
class CPseudoTerminal {
 public:
  CPseudoTerminal();
  ~CPseudoTerminal();
  CPseudoTerminal(const CPseudoTerminal&) = delete;
  CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

  bool Valid() const { return m_master >= 0; }
  // The slave device, "/dev/pts/N".
  const std::string& Path() const { return m_path; }
  // Writes all the bytes as the box would send them; false when they cannot all be written
  // within 10 s (nobody reads the other side).
  bool Send(const std::string& bytes) const;
  // What the link wrote, until count bytes came or timeoutMs passed.
  std::string Receive(std::size_t count, int timeoutMs) const;
  // The box goes away: the slave side hangs up.
  void CloseMaster();

 private:
  int m_master = -1;
  std::string m_path;
};
