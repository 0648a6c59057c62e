#pragma once

#include <memory>
#include <string>

// A voice that speaks texts without waiting for the end of the speech.
class ISpeechVoice {
 public:
  virtual ~ISpeechVoice() = default;
  // Starts speaking text; an empty text stops what is being said.
  virtual void Speak(const std::string& text) = 0;
};

// The espeak-ng voice of this machine, or null when it cannot be created (no audio output,
// no voice data).
std::unique_ptr<ISpeechVoice> CreateEspeakVoice();
