#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "boxes/ComBox.h"
#include "platform/TcpSocket.h"

// A box link over TCP to the box's TS Connector. One thread reads it (WaitReadable,
// ReadLine); any thread may ask for the disconnection, close it or query it.
class CTcpComBox : public CComBox {
 public:
  // A longer line is handed out cut to this many bytes; the rest of it is dropped.
  static constexpr std::size_t kMaxLineBytes = 1048576;
  // A box whose cable is pulled is noticed after about 11 s (TcpSocket.h).
  static constexpr CTcpKeepAlive kKeepAlive = kDeadPeerKeepAlive;

  CTcpComBox() = default;
  ~CTcpComBox() override;
  CTcpComBox(const CTcpComBox&) = delete;
  CTcpComBox& operator=(const CTcpComBox&) = delete;

  bool RequestDisconnect() override;
  bool Close() override;
  int ReadLine(std::string& text) override;
  int WaitReadable(int ms) override;
  std::string GetLabel() const override;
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
  bool IsSerial() const override { return false; }

  std::string GetHost() const;
  int GetPort() const;

 private:
  struct CConnection;

  std::shared_ptr<CConnection> CurrentConnection() const;
  // Forgets the connection if it is still the current one; its socket closes with the
  // last holder.
  void DropConnection(const std::shared_ptr<CConnection>& connection);
  // The host part after its last ".", or the whole host.
  std::string ShortHost() const;

  mutable std::mutex m_mutex;  // guards every member below
  std::string m_name = "31";
  std::string m_host = "localhost";
  int m_port = 10000;
  // Shared with a read in progress, so that a close from another thread never closes a
  // descriptor still in use: it shuts the socket down, and the reader's release closes it.
  std::shared_ptr<CConnection> m_connection;
};
