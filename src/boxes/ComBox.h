#pragma once

#include <atomic>
#include <string>

// A box link: the byte stream between the program and one timing box, read one line at a
// time. The box thread reads it; the main thread only asks for a disconnection and queries
// its state.
class CComBox {
 public:
  virtual ~CComBox() = default;

  // Sets disconnect requested, then closes the link so that a waiting read ends at once.
  virtual bool RequestDisconnect() = 0;
  virtual bool Close() = 0;
  // Appends the next line (without its terminator) to text. The count of characters of the
  // line, or -1 when the link ended (and is now closed).
  virtual int ReadLine(std::string& text) = 0;
  // Waits up to ms for data: 1 readable, 0 nothing yet, -1 no link or an error.
  virtual int WaitReadable(int ms) = 0;
  virtual std::string GetLabel() const = 0;
  virtual int Write(const char* bytes, int length) = 0;
  virtual bool HasPort() const = 0;

  void SetConnecting(bool connecting) { m_connecting = connecting; }
  bool IsConnecting() const { return m_connecting; }
  void SetDisconnectRequested(bool requested) { m_disconnectRequested = requested; }
  bool IsDisconnectRequested() const { return m_disconnectRequested; }
  // The flag that asks the link's user to stop (the box's stop requested). A link whose
  // connect can wait (TCP) makes no attempt while it is set and gives up one under way within
  // a few tens of milliseconds; opening a serial port does not wait and ignores it. Null (the
  // default) for none. The flag must outlive the link or be replaced first.
  void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

  virtual bool Open(const std::string& name, const std::string& host, int port,
                    std::string& error) = 0;
  // Connects; false with the reason in error.
  virtual bool Connect(std::string& error) = 0;
  virtual bool IsConfigured() const = 0;
  virtual bool IsActive() const = 0;
  virtual bool IsConnected() const = 0;
  virtual std::string GetId() const = 0;
  virtual void SetParameters(const std::string& name, const std::string& host, int port) = 0;
  virtual void GetParameters(std::string& name, std::string& host, int& port) const = 0;
  virtual bool IsSerial() const = 0;

 protected:
  const std::atomic<bool>* StopFlag() const { return m_stop; }

 private:
  // Each written by one thread and read by the other.
  std::atomic<bool> m_disconnectRequested{false};
  std::atomic<bool> m_connecting{false};
  std::atomic<const std::atomic<bool>*> m_stop{nullptr};
};
