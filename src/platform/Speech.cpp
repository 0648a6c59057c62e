/*
 * Wraps espeak-ng as an ISpeechVoice. The factory initialises the library for asynchronous
 * playback, the voice terminates it when destroyed, and a mutex puts Speak calls from several
 * threads one at a time.
 */
#include "platform/Speech.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace {

class CEspeakVoice : public ISpeechVoice {
 public:
  ~CEspeakVoice() override { espeak_Terminate(); }

  void Speak(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    if (text.empty()) {
      espeak_Cancel();
      return;
    }
    // The size passed counts the terminating zero.
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
  }

 private:
  std::mutex m_mutex;
};

}  // namespace

std::unique_ptr<ISpeechVoice> CreateEspeakVoice() {
  // Playback is asynchronous: espeak speaks on its own thread.
  if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) < 0) return nullptr;
  return std::make_unique<CEspeakVoice>();
}
