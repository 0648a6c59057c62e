#pragma once

#include "detections/ZidResult.h"

// The forwarding step of a recorded detection: the race-management link implements it and
// sends the detection while its connection is established.
class IDetectionForwarder {
 public:
  virtual ~IDetectionForwarder() = default;
  virtual void Forward(const CZidResult& result) = 0;
};

// The forwarder that RecordDetection hands records to; none by default.
void SetDetectionForwarder(IDetectionForwarder* forwarder);
