#pragma once

// What the recording side asks of the main window; the main controller implements it, the
// headless mode too, tests record the calls.
class IRecordingEvents {
 public:
  virtual ~IRecordingEvents() = default;
  virtual void PlaySound(int resource) = 0;
  // Asks for the detection counter to be refreshed (the window coalesces the requests).
  virtual void RequestCounterRefresh() = 0;
  virtual void ClearDetectionsPane() = 0;
  // Empties the repeated-read caches of the boxes.
  virtual void ClearBoxCaches() = 0;
  virtual void ForgetSpokenName() = 0;
};
