#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "boxes/TSenseDetection.h"

// The detections of one JSON line that are not handed out yet, oldest first. Each box owns one
// and only its thread uses it, so detections never cross from one box to another.
class CTSensePendingQueue {
 public:
  bool Empty() const { return m_detections.empty(); }
  std::size_t Size() const { return m_detections.size(); }

  void Push(CTSenseDetection detection);
  // Appends all of them or, when appending fails part-way, none of them.
  void PushAll(std::vector<CTSenseDetection>&& detections);
  // Takes the oldest detection; false when the queue is empty.
  bool Pop(CTSenseDetection& detection);
  // The detection that Pop would hand out next, or null.
  const CTSenseDetection* Front() const {
    return m_detections.empty() ? nullptr : &m_detections.front();
  }
  void Clear() { m_detections.clear(); }

 private:
  std::deque<CTSenseDetection> m_detections;
};
