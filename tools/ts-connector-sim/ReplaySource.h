#pragma once

#include <cstddef>
#include <vector>

#include "DetectionSource.h"

// The detections of a box file in file order, once or again and again.
class CReplaySource : public CDetectionSource {
 public:
  CReplaySource(std::vector<CSimDetection> detections, bool loop)
      : m_detections(std::move(detections)), m_loop(loop) {}

  bool HasMore() const override {
    return !m_detections.empty() && (m_loop || m_next < m_detections.size());
  }

  CSimDetection Next() override {
    if (m_next == m_detections.size()) m_next = 0;
    return m_detections[m_next++];
  }

 private:
  std::vector<CSimDetection> m_detections;
  bool m_loop;
  std::size_t m_next = 0;
};
