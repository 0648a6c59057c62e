#pragma once

#include <cstdint>
#include <string>

// One detection as it goes on the wire.
struct CSimDetection {
  std::int64_t chip = 0;
  std::string moment;  // YYYY-MM-DD HH:MM:SS.fff
  int type = 2;
};

// Where the detections come from: a synthetic race or a replayed box file. Next is called
// only when HasMore is true, at the moment the detection is about to be sent.
class CDetectionSource {
 public:
  virtual ~CDetectionSource() = default;
  virtual bool HasMore() const = 0;
  virtual CSimDetection Next() = 0;
};
