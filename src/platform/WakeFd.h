#pragma once

// A wake-up event that a thread waits on beside its socket: Signal, from any thread, makes Fd
// readable until Drain.
class CWakeFd {
 public:
  CWakeFd();
  ~CWakeFd();
  CWakeFd(const CWakeFd&) = delete;
  CWakeFd& operator=(const CWakeFd&) = delete;

  // False when the system gave no descriptor; Signal and Drain then do nothing.
  bool IsOpen() const { return m_fd >= 0; }
  int Fd() const { return m_fd; }
  void Signal() const;
  void Drain() const;

 private:
  int m_fd = -1;
};
