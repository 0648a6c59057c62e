/*
 * Keeps one timing box's link and the state its acquisition thread shares with the main thread.
 * The box starts with a TCP link whose stop flag points at the box's own stop request, so a stop
 * also gives up a connect. Settings are read and written as link parameters under keys indexed by
 * box. Stop requests and the read gate go through one mutex and condition variable. The free
 * functions pick a serial or TCP link from the host text before the parameters reach the link.
 */
#include "boxes/IpicoBox.h"

#include <utility>

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Settings.h"
#include "boxes/SerialComBox.h"
#include "boxes/SerialPortName.h"
#include "boxes/TcpComBox.h"

CIpicoBox::CIpicoBox() : m_link(std::make_unique<CTcpComBox>()) {
  // A stop asked while the link connects gives the attempt up.
  m_link->SetStopFlag(&m_stopRequested);
}

CIpicoBox::~CIpicoBox() {
  if (m_thread.joinable()) {
    // The thread reads the link and the cache: it must end before they go.
    SetStopRequested(true);
    // Only a connected link blocks in a read; a connect attempt already ends through the stop flag
    // set just above.
    if (m_link->IsConnected()) m_link->RequestDisconnect();
    m_thread.join();
  }
  m_link->Close();
  m_link->SetStopFlag(nullptr);  // the flag is destroyed before the link
}

// Defaults are an empty host, port 0 and detector "31". The box number is one more than the index,
// so index 0 reads "BoxHost0" into box 1.
void CIpicoBox::Load(int index) {
  const std::string host = ReadTextSetting(kIpicoBoxesSection, FormatText("BoxHost%d", index), "");
  const int port = ReadIntSetting(kIpicoBoxesSection, FormatText("BoxPort%d", index), 0);
  const std::string name =
      ReadTextSetting(kIpicoBoxesSection, FormatText("BoxIdDetector%d", index), "31");
  m_boxNumber = index + 1;
  m_link->SetParameters(name, host, port);
}

void CIpicoBox::Save(int index) const {
  std::string name;
  std::string host;
  int port = 0;
  m_link->GetParameters(name, host, port);
  WriteTextSetting(kIpicoBoxesSection, FormatText("BoxHost%d", index), host);
  WriteIntSetting(kIpicoBoxesSection, FormatText("BoxPort%d", index), port);
  WriteTextSetting(kIpicoBoxesSection, FormatText("BoxIdDetector%d", index), name);
}

void CIpicoBox::Save(int index, CSettingsBatch& batch) const {
  std::string name;
  std::string host;
  int port = 0;
  m_link->GetParameters(name, host, port);
  batch.WriteText(kIpicoBoxesSection, FormatText("BoxHost%d", index), host);
  batch.WriteInt(kIpicoBoxesSection, FormatText("BoxPort%d", index), port);
  batch.WriteText(kIpicoBoxesSection, FormatText("BoxIdDetector%d", index), name);
}

void CIpicoBox::SetParameters(const std::string& name, const std::string& host, int port) {
  m_link->SetParameters(name, host, port);
}

std::string CIpicoBox::GetBoxText() const {
  return FormatText(Tr("Box %d %s", "Boîtier %d %s"), m_boxNumber, GetLabel().c_str());
}

bool CIpicoBox::IsConnected() const {
  return m_link != nullptr && m_link->IsConnected();
}

// The flag is written under the mutex so that a waiter cannot check its predicate and then miss
// the notification before it waits.
void CIpicoBox::SetStopRequested(bool requested) {
  {
    std::lock_guard lock(m_gateMutex);
    m_stopRequested = requested;
  }
  m_gateChanged.notify_all();
}

// No notification is needed because closing the gate releases no waiter.
void CIpicoBox::CloseReadGate() {
  std::lock_guard lock(m_gateMutex);
  m_readGateOpen = false;
}

void CIpicoBox::OpenReadGate() {
  {
    std::lock_guard lock(m_gateMutex);
    m_readGateOpen = true;
  }
  m_gateChanged.notify_all();
}

// A stop wins: when the gate opens and a stop arrives together, this returns false.
bool CIpicoBox::WaitAtReadGate() {
  std::unique_lock lock(m_gateMutex);
  m_gateChanged.wait(lock, [this] { return m_readGateOpen || m_stopRequested; });
  return !m_stopRequested;
}

// Nothing is returned, so callers check IsStopRequested afterwards.
void CIpicoBox::SleepUnlessStopped(std::chrono::milliseconds pause) {
  std::unique_lock lock(m_gateMutex);
  m_gateChanged.wait_for(lock, pause, [this] { return m_stopRequested.load(); });
}

bool CIpicoBox::Connect(std::string& error) {
  // A stop asked of an earlier thread must not refuse a connect made without one.
  if (!m_threadRunning) m_stopRequested = false;
  return m_link->Connect(error);
}

// The move assignment destroys the previous link. The new link is given the box's stop flag so
// that a stop still gives up its connect.
bool CIpicoBox::ReplaceLink(std::unique_ptr<CComBox> link) {
  if (!link || m_threadRunning) return false;
  m_link = std::move(link);
  m_link->SetStopFlag(&m_stopRequested);
  return true;
}

bool IsSerialHost(const std::string& host) {
  return IsSerialPortName(host);
}

// The link is replaced only when its kind differs from the host's. For example, "COM3" on a TCP
// link gets a serial link. The parameters are then set on whatever link the box has.
void ApplyLinkKind(CIpicoBox& box, const std::string& name, const std::string& host, int port) {
  const bool serial = IsSerialHost(host);
  if (serial && !box.Link().IsSerial()) {
    box.ReplaceLink(std::make_unique<CSerialComBox>());
  } else if (!serial && box.Link().IsSerial()) {
    box.ReplaceLink(std::make_unique<CTcpComBox>());
  }
  box.SetParameters(name, host, port);
}

// The detector identifier is read back from the current link so that it survives the change of
// address.
void ApplyBoxAddress(CIpicoBox& box, const CBoxAddress& address) {
  std::string name;
  std::string host;
  int port = 0;
  box.Link().GetParameters(name, host, port);
  ApplyLinkKind(box, name, address.host, address.port);
}

// Load passes the parameters to the default link first; reading them back lets ApplyLinkKind move
// them onto a serial link when the host names a port.
void ApplyBoxConfiguration(CIpicoBox& box) {
  box.Load(0);
  std::string name;
  std::string host;
  int port = 0;
  box.Link().GetParameters(name, host, port);
  ApplyLinkKind(box, name, host, port);
}

void SaveBoxConfiguration(const CIpicoBox& box) {
  box.Save(0);
}

void SaveBoxConfiguration(const CIpicoBox& box, CSettingsBatch& batch) {
  box.Save(0, batch);
}
