#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "boxes/BoxAddressCheck.h"
#include "boxes/ComBox.h"
#include "boxes/LastBoxDetectionList.h"
#include "boxes/TSensePendingQueue.h"

inline constexpr const char* kIpicoBoxesSection = "IpicoBoxes";
inline constexpr std::size_t kBoxDetectionCacheLimit = 50;

// One configured timing box: its number, its link, the last-detections cache and pending
// queue its thread uses, and the flags and thread of its acquisition (BoxThread.h).
class CSettingsBatch;

class CIpicoBox {
 public:
  CIpicoBox();
  // Stops a thread that still runs (the window stops it before, normally), then closes the
  // link.
  ~CIpicoBox();
  CIpicoBox(const CIpicoBox&) = delete;
  CIpicoBox& operator=(const CIpicoBox&) = delete;

  // Settings keys "BoxHost%d", "BoxPort%d", "BoxIdDetector%d" of section "IpicoBoxes".
  void Load(int index);
  void Save(int index) const;
  // The same keys, gathered into a batch of writes.
  void Save(int index, CSettingsBatch& batch) const;
  void SetParameters(const std::string& name, const std::string& host, int port);
  // "Box %d %s": box number and link label.
  std::string GetBoxText() const;
  bool IsConnected() const;

  bool RequestDisconnect() { return m_link->RequestDisconnect(); }
  bool Close() { return m_link->Close(); }
  int ReadLine(std::string& text) { return m_link->ReadLine(text); }
  int WaitReadable(int ms) { return m_link->WaitReadable(ms); }
  std::string GetLabel() const { return m_link->GetLabel(); }
  void SetConnecting(bool connecting) { m_link->SetConnecting(connecting); }
  bool IsConnecting() const { return m_link->IsConnecting(); }
  bool IsDisconnectRequested() const { return m_link->IsDisconnectRequested(); }
  // The link's Connect, given up soon once a stop is requested. Made while no thread of the
  // box runs (the operator's connect command), it is a new start: the stop asked of an
  // earlier thread no longer applies and is cleared.
  bool Connect(std::string& error);

  int BoxNumber() const { return m_boxNumber; }
  CComBox& Link() { return *m_link; }
  const CComBox& Link() const { return *m_link; }
  // Replaces the link (a null link is refused). Refused too while the box's thread runs:
  // that thread reads the link.
  bool ReplaceLink(std::unique_ptr<CComBox> link);

  CLastBoxDetectionList& Cache() { return m_cache; }
  const CLastBoxDetectionList& Cache() const { return m_cache; }
  CTSensePendingQueue& PendingQueue() { return m_pendingQueue; }
  const CTSensePendingQueue& PendingQueue() const { return m_pendingQueue; }

  bool IsStopRequested() const { return m_stopRequested; }
  // Setting it also wakes a thread waiting at its read gate.
  void SetStopRequested(bool requested);
  bool IsThreadRunning() const { return m_threadRunning; }
  void SetThreadRunning(bool running) { m_threadRunning = running; }
  std::thread& Thread() { return m_thread; }
  // A thread was started and not joined yet (it may have ended).
  bool HasUnjoinedThread() const { return m_thread.joinable(); }

  // The repeated-read cache belongs to the box thread: others ask it to clear the cache, and
  // the thread does so at its next turn.
  void RequestCacheClear() { m_cacheClearRequested = true; }
  bool TakeCacheClearRequest() { return m_cacheClearRequested.exchange(false); }

  // The gate a thread of the connect command waits at between its connection and its first
  // read: closed at each start, opened by the main thread. WaitAtReadGate returns true once
  // open, false when a stop was asked meanwhile.
  void CloseReadGate();
  void OpenReadGate();
  bool WaitAtReadGate();
  // Sleeps, but returns as soon as a stop is asked.
  void SleepUnlessStopped(std::chrono::milliseconds pause);

 private:
  CLastBoxDetectionList m_cache{kBoxDetectionCacheLimit};
  int m_boxNumber = 0;
  std::unique_ptr<CComBox> m_link;
  // Each written by one thread and read by the other.
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_threadRunning{false};
  std::atomic<bool> m_cacheClearRequested{false};
  std::mutex m_gateMutex;
  std::condition_variable m_gateChanged;
  bool m_readGateOpen = false;
  CTSensePendingQueue m_pendingQueue;
  std::thread m_thread;
};

// A host text that names a serial port: "COM" in any case followed by digits only, or a path
// starting with "/dev/" (SerialPortName.h). Any other host is reached over TCP.
bool IsSerialHost(const std::string& host);
// Gives the box the link kind its host asks for, then passes the parameters to the link.
void ApplyLinkKind(CIpicoBox& box, const std::string& name, const std::string& host, int port);
// The configuration dialog's OK, once its box address check passed: the box takes the link
// kind of the new address, the address and the port, and keeps its detector identifier.
void ApplyBoxAddress(CIpicoBox& box, const CBoxAddress& address);
// When the window opens: loads the box of index 0 and applies its link kind.
void ApplyBoxConfiguration(CIpicoBox& box);
// When the settings are saved: the box under index 0.
void SaveBoxConfiguration(const CIpicoBox& box);
void SaveBoxConfiguration(const CIpicoBox& box, CSettingsBatch& batch);
