#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// A recorded detection. The recorded list owns it through a shared pointer, which the
// detections pane shares, so a reset never leaves the pane with a dangling record.
class CZidResult {
 public:
  CZidResult();  // draws the next serial number
  CZidResult(const CZidResult& other);
  CZidResult& operator=(const CZidResult& other);
  virtual ~CZidResult() = default;

  std::string bib;            // the bib when the chip was translated, else the chip
  std::string timeText;       // the time as recorded, in the form absoluteClock says
  std::string detectorId;     // the timing point (or the box id typed for a manual insertion)
  int32_t absoluteClock = 0;  // 0: timeText is a time of day; 1: an absolute time
  int32_t reserved1 = 1;
  int32_t reserved2 = 0;
  // 1 counts; 0 removed by the operator. Changed on the main thread while exports read it.
  std::atomic<int32_t> valid{1};
  int32_t serial = 0;

  bool IsValid() const { return valid.load(std::memory_order_relaxed) == 1; }
};

using CZidResultPtr = std::shared_ptr<CZidResult>;
