#include "gui/PopFront.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include "base/Folders.h"
#include "platform/PathText.h"
#include "platform/SingleInstance.h"

CPopFrontListener::CPopFrontListener(std::function<void()> bringToFront, QObject* parent)
    : QObject(parent), m_server(new QLocalServer(this)), m_bringToFront(std::move(bringToFront)) {
  // Only this user may connect; a name left by a crashed run is taken over.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(SocketName())) {
    // Another window may answer on that name (a course point on another data folder): it
    // keeps it. Only a name nobody answers on, left by a crashed run, is taken over.
    QLocalSocket probe;
    probe.connectToServer(SocketName());
    if (!probe.waitForConnected(200)) {
      QLocalServer::removeServer(SocketName());
      m_server->listen(SocketName());
    }
  }
  connect(m_server, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (!client->canReadLine()) return;
        client->readAll();
        m_bringToFront();
      });
    }
  });
}

bool CPopFrontListener::Listening() const {
  return m_server->isListening();
}

QString CPopFrontListener::SocketName() {
  // One listener per data folder, as the single-instance lock: a second start brings up the
  // window of its own course point, not the one of another folder.
  return QStringLiteral("WM_KV_POPFRONT-%1-%2")
      .arg(::getuid())
      .arg(QString::fromStdString(DataFolderKey(FolderPart(SettingsFilePath()))));
}

bool CPopFrontListener::Send() {
  QLocalSocket socket;
  socket.connectToServer(SocketName());
  if (!socket.waitForConnected(500)) return false;
  socket.write("front\n");
  const bool sent = socket.waitForBytesWritten(500);
  socket.disconnectFromServer();
  return sent;
}
