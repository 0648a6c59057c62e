// Feeds arbitrary bytes through the decoding of the race-management program's answers, as the
// main window gets them: with the "\n\r" ending the reader appends, and without it. The first
// byte picks the language, the speech state and whether a field list is given.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Language.h"
#include "base/Log.h"
#include "racelink/ResponseDecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetLogFile("");  // lines are formatted and escaped, but written nowhere
  AttachLogWindow(nullptr);
  SetCurrentLogLevel(100);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CDecodeState state;
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  SetFrenchLanguage((flags & 1) != 0);
  state.voiceExists = (flags & 2) != 0;
  state.scrollLockOn = (flags & 4) != 0;
  if (flags & 8) state.lastSpokenName.clear();

  const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const bool withEnding : {true, false}) {
    const std::string text = withEnding ? std::string(line) + "\n\r" : std::string(line);
    CFieldList fields;
    const CDecodedResponse response = DecodeResponse(text, state, (flags & 16) ? &fields : nullptr);
    LogDecodedResponse(response);
    // The widths hold whatever arrives: two names and a blank, one time.
    if (response.summaryEntry && (response.summaryEntry->runner.size() > 2 * 255 + 1 ||
                                  response.summaryEntry->time.size() > 255)) {
      __builtin_trap();
    }
  }
  return 0;
}
