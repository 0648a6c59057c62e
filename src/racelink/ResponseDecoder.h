#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detections/SummaryPane.h"
#include "racelink/RecordTexts.h"

// Decoding of the answers of the race-management program, on the main thread. The decoding
// itself touches nothing: it returns what the window then logs, shows, adds and speaks.

struct CLogLine {
  int level = 0;
  std::string text;
  bool operator==(const CLogLine&) const = default;
};

// The runner name, time and rank fields of the detection-information group.
struct CRunnerInfo {
  std::string runner, time, rank;
  bool operator==(const CRunnerInfo&) const = default;
};

// What the window keeps from one answer to the next.
struct CDecodeState {
  bool voiceExists = false;   // the voice is made when the window opens with Scroll Lock on
  bool scrollLockOn = false;  // Scroll Lock now
  std::string lastSpokenName;
};

struct CDecodedResponse {
  // A record's status (-8: ignored), an error answer's code, 105 for information answers and
  // undecodable answers, -20 when no record layout matched.
  int status = 0;
  std::vector<CLogLine> logLines;
  std::optional<CRunnerInfo> runnerInfo;  // the fields to show, when they change
  std::optional<CSummaryItem> summaryEntry;
  std::string speakText;      // empty: nothing to speak
  std::string versionText;    // of a version answer that gave four integers
  bool korvanTooOld = false;  // the link is to be dropped, one second later
};

// Decodes one answer as the reader hands it over (the line, then "\n\r"). The text is read
// as a C text of at most 2047 bytes before its line end (see ClipDirectText). The state's
// last spoken name is updated when a name is to be spoken. When fields is given, a record is
// appended to it.
CDecodedResponse DecodeResponse(std::string_view text, CDecodeState& state,
                                CFieldList* fields = nullptr);

// Writes the answer's log lines to the log.
void LogDecodedResponse(const CDecodedResponse& response);
