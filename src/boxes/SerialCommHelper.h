#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "boxes/SerialBuffer.h"

// The helper's states.
inline constexpr int kSerialClosed = 1;
inline constexpr int kSerialOpened = 2;
inline constexpr int kSerialStarted = 3;
inline constexpr int kSerialStopped = 4;

// Parity and stop bit arguments of Init.
inline constexpr int kNoParity = 0;
inline constexpr int kOddParity = 1;
inline constexpr int kEvenParity = 2;
inline constexpr int kOneStopBit = 1;
inline constexpr int kTwoStopBits = 2;

// One open serial port and the thread that reads it: every received byte goes into the
// receive buffer, from which Read hands out terminated pieces. The reader thread waits for
// the port or for the terminate wake-up, so Close ends it at once.
//
// Read, HasUnread and the state queries may run on one thread while Stop and Close run on
// another; Init and Close are serialised with each other.
class CSerialCommHelper {
 public:
  CSerialCommHelper() = default;
  ~CSerialCommHelper();
  CSerialCommHelper(const CSerialCommHelper&) = delete;
  CSerialCommHelper& operator=(const CSerialCommHelper&) = delete;

  // Opens the device exclusively, sets the line (raw bytes, no echo, no translation) and
  // starts the reader thread: state 2. On failure error holds the reason and the helper stays
  // closed. A helper that was open is closed first.
  bool Init(const std::string& portName, int baudRate, int parity, int stopBits, int dataBits,
            std::string& error);
  void Start();
  // Bytes received from now on are dropped; a Read in progress returns at once.
  void Stop();
  // Ends the reader thread, closes the port and forgets the received bytes: state 1.
  void Close();

  // Writes all the bytes (state 3 only). False when the port fails or is closed meanwhile.
  bool Write(const char* bytes, std::size_t length);
  // State 3 only: replaces destination by the unread bytes up to and including the
  // terminator, waiting up to timeoutMs for it. Without it, destination is emptied, the
  // bytes stay unread and the result is false.
  bool Read(std::string& destination, char terminator, int timeoutMs);

  bool HasUnread() const;
  bool IsOpen() const { return m_open; }
  int State() const { return m_state; }
  // The reader thread ended because the device failed or went away: nothing more will come.
  bool HasFailed() const;

 private:
  // The reader thread's body; port and wake are its own copies of the descriptors.
  void ReadPort(int port, int wake);
  // Under m_control.
  void CloseLocked();

  std::mutex m_control;  // serialises Init and Close
  std::atomic<int> m_state{kSerialClosed};
  std::mutex m_portMutex;  // guards m_port against a write while Close closes it
  int m_port = -1;
  int m_wake = -1;  // the terminate event: readable once Close asks the reader to end
  std::thread m_reader;
  std::atomic<bool> m_open{false};
  std::string m_portName;  // as opened, for the log

  mutable std::mutex m_lock;            // guards the receive buffer and m_failed
  std::condition_variable m_dataEvent;  // bytes arrived, the state changed or the reader ended
  CSerialBuffer m_buffer;
  bool m_failed = false;
};
