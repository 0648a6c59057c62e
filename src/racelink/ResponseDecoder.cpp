/*
 * Sorts one answer by its head: "ERR:" carries an error code, "NFO:" a command code and an answer
 * text, "RES:1" a backslash token record, and anything else is tried as a tagged kv04, kv05 or
 * kv06 record. Every outcome, its log lines included, is gathered into a CDecodedResponse, so
 * decoding writes nothing itself and changes only the last spoken name in CDecodeState.
 * LogDecodedResponse is then called to write the gathered lines.
 */
#include "racelink/ResponseDecoder.h"

#include "base/FormatText.h"
#include "base/Language.h"
#include "base/Log.h"
#include "platform/TextUtil.h"
#include "racelink/CommandTables.h"
#include "racelink/DirectText.h"
#include "racelink/FieldScan.h"
#include "racelink/KorvanVersion.h"
#include "racelink/RunnerRecord.h"

using lumetra_racelink_detail::CFieldCursor;

namespace {

constexpr int kLogLevel = 0;  // answers are always logged
constexpr const char* kLogCategory = "Korvan";

// Lines are only collected here; they reach the log when LogDecodedResponse is called.
void Log(CDecodedResponse& response, std::string text) {
  response.logLines.push_back({kLogLevel, std::move(text)});
}

// An unreadable code leaves the answer with the information status, the same status the caller
// sees for an information answer.
void LogUndecodable(CDecodedResponse& response, std::string_view text) {
  std::string line = "$$$ Can't decode ";
  line += text;
  Log(response, std::move(line));
  response.status = kResultInformation;
}

// The code after a four-byte head, as "%d" reads it.
bool ReadCode(std::string_view text, int& code) {
  // Both callers get here only after the head matched, so the text has at least four bytes.
  CFieldCursor cursor(text.substr(4));
  return cursor.Int(code);
}

void DecodeError(std::string_view text, CDecodedResponse& response) {
  int code = 0;
  if (!ReadCode(text, code)) {
    LogUndecodable(response, text);
    return;
  }
  // The status is the error code itself, so the caller gets the code unchanged.
  Log(response, "$$$ " + StatusText(code));
  response.status = code;
}

void DecodeInformation(std::string_view text, CDecodedResponse& response) {
  int code = 0;
  if (!ReadCode(text, code)) {
    LogUndecodable(response, text);
    return;
  }
  response.status = kResultInformation;
  // The answer is everything after the first blank: "NFO:7 ready" gives code 7 and answer "ready",
  // and a text without a blank gives an empty answer.
  const std::size_t space = text.find(' ');
  const std::string_view answer =
      space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
  if (code == kCommandVersion && !answer.empty()) {
    response.versionText = VersionTextOfAnswer(answer);
    response.korvanTooOld = IsKorvanTooOld(answer);
  }
  // The version is read before this return; ping answers, which come every 30 seconds, add no log
  // line.
  if (code == kCommandPing) return;
  std::string line = "$$$ " + CommandName(code);
  if (!answer.empty()) {
    line += ": ";
    line += answer;
  }
  Log(response, std::move(line));
}

// The first layout that reads whole with its own tag; false with the kv06 attempt's count.
bool ReadTaggedRecord(std::string_view text, CRunnerRecord& record, int& kv06Count) {
  // Each attempt resets the record, so a failed layout leaves nothing behind, and because kv06 is
  // tried last, kv06Count ends as its count. A full count with the wrong tag is still refused.
  for (const ERecordLayout layout :
       {ERecordLayout::kKv04, ERecordLayout::kKv05, ERecordLayout::kKv06}) {
    bool tagMatches = false;
    const int count = ScanTaggedRecord(text, layout, record, tagMatches);
    if (count == TaggedFieldCount(layout) && tagMatches) return true;
    kv06Count = count;
  }
  return false;
}

void RejectRecord(int kv06Count, CDecodedResponse& response) {
  // The shown fields say the record could not be read; no summary entry or speech is produced.
  response.runnerInfo = CRunnerInfo{"Decoding", "Error", ""};
  Log(response,
      FormatText(Tr("Error decoding response: (ret=%d)", "Erreur décodage réponse: (ret=%d)"),
                 kv06Count));
  response.status = kResultNoLayout;
}

// The runner's name, once, for as long as the same runner keeps coming back.
void SpeakName(const CRunnerRecord& record, CDecodeState& state, CDecodedResponse& response) {
  // Nothing is spoken unless the voice was made and Scroll Lock is on now.
  if (!state.voiceExists || !state.scrollLockOn) return;
  const std::string name = record.firstName + "  " + record.lastName;
  const std::string_view trimmed = TrimBlanks(name);
  // An empty name leaves the last spoken name as it was, so the same runner after a nameless
  // record is still not repeated.
  if (trimmed.empty() || trimmed == state.lastSpokenName) return;
  response.speakText = trimmed;
  state.lastSpokenName = trimmed;
}

void TakeRecord(const CRunnerRecord& record, CDecodeState& state, CFieldList* fields,
                CDecodedResponse& response) {
  response.status = record.status;
  if (fields) AppendIdentityFields(record, *fields);
  // A control time adds only its identity fields: no log line, shown fields, summary entry or
  // speech.
  if (record.status == kStatusControlTime) return;
  const bool taken = record.status == kStatusDetectionTaken;
  if (!taken) Log(response, "------------------------ " + StatusText(record.status));
  if (fields) AppendResultFields(record, *fields);

  const CRunnerInfo info{RunnerText(record), TimeText(record), RankText(record)};
  response.runnerInfo = info;

  CSummaryItem entry;
  entry.runner = info.runner;
  entry.bib = record.bib;
  entry.time = info.time;
  entry.pass = PassText(record);
  // A record whose status is not a taken detection shows its status text in place of the rank and
  // is marked with kind 1.
  entry.rank = taken ? info.rank : StatusText(record.status);
  entry.kind = taken ? 0 : 1;
  response.summaryEntry = std::move(entry);

  SpeakName(record, state, response);
}

}  // namespace

CDecodedResponse DecodeResponse(std::string_view received, CDecodeState& state,
                                CFieldList* fields) {
  // The text is clipped before the head checks, so they test the same text the decoders read.
  const std::string text = ClipDirectText(received);
  CDecodedResponse response;
  if (text.starts_with("ERR:")) {
    DecodeError(text, response);
  } else if (text.starts_with("NFO:")) {
    DecodeInformation(text, response);
  } else if (text.starts_with("RES:1")) {
    TakeRecord(ReadRes1Record(text), state, fields, response);
  } else {
    CRunnerRecord record;
    int kv06Count = 0;
    if (ReadTaggedRecord(text, record, kv06Count)) {
      TakeRecord(record, state, fields, response);
    } else {
      RejectRecord(kv06Count, response);
    }
  }
  return response;
}

void LogDecodedResponse(const CDecodedResponse& response) {
  for (const CLogLine& line : response.logLines) {
    // Each line goes through "%s", so a percent sign in an answer is printed as it is.
    LogFormat(kLogCategory, line.level, "%s", line.text.c_str());
  }
}
