#include "base/PaneChangeNotice.h"

#include <mutex>

void CPaneChangeNotice::SetPoster(IPaneChangePoster* poster) {
  std::unique_lock lock(m_posterMutex);
  m_poster = poster;
  // A notice posted to an earlier poster is lost with it: the next change posts again.
  m_pending = false;
}

void CPaneChangeNotice::Changed() {
  if (m_pending.exchange(true)) return;  // one notice is on its way already
  std::shared_lock lock(m_posterMutex);
  if (m_poster == nullptr) {
    m_pending = false;
    return;
  }
  m_poster->PostPaneChange(m_pane);
}

void CPaneChangeNotice::Taken() {
  m_pending = false;
}
