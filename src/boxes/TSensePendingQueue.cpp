#include "boxes/TSensePendingQueue.h"

#include <utility>

void CTSensePendingQueue::Push(CTSenseDetection detection) {
  m_detections.push_back(std::move(detection));
}

void CTSensePendingQueue::PushAll(std::vector<CTSenseDetection>&& detections) {
  const std::size_t before = m_detections.size();
  try {
    for (CTSenseDetection& detection : detections) m_detections.push_back(std::move(detection));
  } catch (...) {
    // Half a line in the queue would hand out a partial line later: take it back out.
    while (m_detections.size() > before) m_detections.pop_back();
    throw;
  }
  detections.clear();
}

bool CTSensePendingQueue::Pop(CTSenseDetection& detection) {
  if (m_detections.empty()) return false;
  detection = std::move(m_detections.front());
  m_detections.pop_front();
  return true;
}
