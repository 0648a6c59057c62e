#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "boxes/ComBox.h"
#include "boxes/SerialCommHelper.h"

// A box link over a serial port. Its lines end with a line feed, which ReadLine keeps (the box
// thread trims it). One thread reads it (WaitReadable, ReadLine); any thread may ask for the
// disconnection, close it or query it.
class CSerialComBox : public CComBox {
 public:
  // The handle value of an open port.
  static constexpr int kOpenHandle = 8559;
  // A polling ReadLine looks for a whole line this often.
  static constexpr int kPollMs = 10;

  CSerialComBox() = default;
  ~CSerialComBox() override;
  CSerialComBox(const CSerialComBox&) = delete;
  CSerialComBox& operator=(const CSerialComBox&) = delete;

  bool RequestDisconnect() override;
  bool Close() override;
  // Waits for a whole line and appends it, line feed included: the length of text. Returns
  // with text unchanged once a disconnection is requested; -1, closed, when the port is not
  // open or the device went away.
  int ReadLine(std::string& text) override;
  // At once: 1 when received bytes wait, 0 when none, -1 when the port is not open or the
  // device went away with nothing left to read.
  int WaitReadable(int ms) override;
  std::string GetLabel() const override;
  // The bytes up to a zero byte; the length given, or -1 when the port is not open or fails.
  int Write(const char* bytes, int length) override;
  bool HasPort() const override;

  bool Open(const std::string& name, const std::string& host, int port,
            std::string& error) override;
  bool Connect(std::string& error) override;
  bool IsConfigured() const override;
  bool IsActive() const override;
  bool IsConnected() const override;
  std::string GetId() const override;
  void SetParameters(const std::string& name, const std::string& host, int port) override;
  void GetParameters(std::string& name, std::string& host, int& port) const override;
  bool IsSerial() const override { return true; }

 private:
  // The port name after its last ".", or the whole name.
  std::string ShortPortName() const;
  void StopAndClose();

  CSerialCommHelper m_helper;
  mutable std::mutex m_mutex;  // guards the three parameters
  std::string m_name = "31";
  std::string m_portName = "COM1";
  int m_number = 0;
  std::atomic<int> m_handle{0};
};
