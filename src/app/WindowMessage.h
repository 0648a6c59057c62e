#pragma once

#include <QEvent>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/HandOff.h"

// A window message posted to the main controller from any thread: (id, wParam, lParam).
// The poster's writes before posting are visible to the receiver once it called Received().
class CWindowMessageEvent : public QEvent {
 public:
  CWindowMessageEvent(int id, std::intptr_t wParam, std::intptr_t lParam, std::string text = {})
      : QEvent(EventType()), m_id(id), m_wParam(wParam), m_lParam(lParam), m_text(std::move(text)) {
    HandOffRelease(this);
  }

  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  // The receiver's first call.
  void Received() { HandOffAcquire(this); }
  int Id() const { return m_id; }
  std::intptr_t WParam() const { return m_wParam; }
  std::intptr_t LParam() const { return m_lParam; }
  // The text a message carries (a received line of message 1026), owned by the event.
  const std::string& Text() const { return m_text; }

 private:
  int m_id;
  std::intptr_t m_wParam;
  std::intptr_t m_lParam;
  std::string m_text;
};

// A call posted to the main controller from any thread, run from its event loop.
class CPostedCallEvent : public QEvent {
 public:
  explicit CPostedCallEvent(std::function<void()> call)
      : QEvent(EventType()), m_call(std::move(call)) {
    HandOffRelease(this);
  }

  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  void Run() {
    HandOffAcquire(this);
    if (m_call) m_call();
  }

 private:
  std::function<void()> m_call;
};
