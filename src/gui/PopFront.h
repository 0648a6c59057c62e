#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// The "WM_KV_POPFRONT" message of this platform: a local socket named
// "WM_KV_POPFRONT-<user>-<data folder key>"; any line received brings the window to the front.
class CPopFrontListener : public QObject {
 public:
  CPopFrontListener(std::function<void()> bringToFront, QObject* parent = nullptr);
  bool Listening() const;
  static QString SocketName();
  // Sends one line to the running window's listener (a second start does so); false when none
  // listens.
  static bool Send();

 private:
  QLocalServer* m_server;
  std::function<void()> m_bringToFront;
};
