/*
 * Turns each request line into one answer line. Fixed queries get answers built once from the
 * options; an AddZidClock call records a passing and is answered with a result record; anything
 * else gets an unknown-command error. Passing answers depend on m_standings, which keeps every
 * recorded passing, so pass numbers and ranks grow over the peer's life and follow the order of
 * the calls.
 */
#include "KorvanPeer.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "PassingTime.h"
#include "ResultRecord.h"

namespace {

// Command codes that name the query an information answer belongs to.
constexpr int kCodeCompetitionName = 5;
constexpr int kCodeFilename = 6;
constexpr int kCodeDetectorList = 7;
constexpr int kCodePing = 20;
constexpr int kCodeApplication = 24;  // the answer to GetMode
constexpr int kCodeUser = 25;
constexpr int kCodeVersion = 27;
constexpr int kCodePrintableVersion = 28;

// Status codes of error answers.
constexpr int kStatusUnknownCommand = 103;
constexpr int kStatusInvalidCommand = 104;
constexpr int kStatusUnknownRunner = 202;

// "AddZidClock(" is 12 characters, stripped before the arguments are split.
constexpr std::string_view kPassingCall = "AddZidClock(";
constexpr std::size_t kPassingArguments = 5;  // 1, detector, bib, 1, time

// Stands for a reserved field that must not be empty.
constexpr const char* kReservedText = "-";

std::string Information(int code, const std::string& text) {
  return "NFO:" + std::to_string(code) + " " + text;
}

std::string Error(int status) {
  return "ERR:" + std::to_string(status);
}

// A trailing tab yields a final empty part: "a\tb\t" gives three parts, and empty text gives one.
std::vector<std::string> SplitAtTabs(std::string_view text) {
  std::vector<std::string> parts;
  for (;;) {
    const auto tab = text.find('\t');
    parts.emplace_back(text.substr(0, tab));
    if (tab == std::string_view::npos) return parts;
    text.remove_prefix(tab + 1);
  }
}

// Only a whole int is accepted; a leading "+", a space or a trailing character makes the bib
// unknown, so the answer is ERR:202, not 104.
bool ParseBib(const std::string& text, int& bib) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bib);
  return ec == std::errc() && end == text.data() + text.size();
}

// Backslashes separate a record's fields in the help text's layouts, so one inside the detector
// text is replaced with "/".
std::string NoBackslash(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

}  // namespace

CKorvanPeer::CKorvanPeer(const CKorvanOptions& options, const CRunnerTable& runners)
    : m_options(options), m_runners(runners) {
  const auto& v = options.version;
  const std::string version = std::to_string(v[0]) + "," + std::to_string(v[1]) + "," +
                              std::to_string(v[2]) + "," + std::to_string(v[3]);
  const std::string printable = std::to_string(v[0]) + "." + std::to_string(v[1]) + "." +
                                std::to_string(v[2]) + "." + std::to_string(v[3]);
  // Requests are matched as whole lines, so "Ping() " with a trailing space, or a different case,
  // falls through to ERR:103.
  m_queryAnswers = {
      {"GetMode()", Information(kCodeApplication, options.mode)},
      {"GetUserName()", Information(kCodeUser, options.user)},
      {"GetCompetitionName()", Information(kCodeCompetitionName, options.competition)},
      {"GetFilename()", Information(kCodeFilename, options.filename)},
      {"GetVersion()", Information(kCodeVersion, version)},
      {"GetPrintableVersion()", Information(kCodePrintableVersion, printable)},
      {"GetDetectorList()", Information(kCodeDetectorList, options.detectors)},
      {"Ping()", Information(kCodePing, "Ping")},
  };
}

std::string CKorvanPeer::Answer(const std::string& request) {
  if (const auto query = m_queryAnswers.find(request); query != m_queryAnswers.end()) {
    return query->second;
  }
  // A line that opens with the call but lacks the final parenthesis is an unknown command (103),
  // not an invalid one (104).
  if (request.starts_with(kPassingCall) && request.ends_with(')')) {
    return AnswerPassing(
        request.substr(kPassingCall.size(), request.size() - kPassingCall.size() - 1));
  }
  return Error(kStatusUnknownCommand);
}

std::string CKorvanPeer::AnswerPassing(const std::string& arguments) {
  const std::vector<std::string> parts = SplitAtTabs(arguments);
  // Only parts 1, 2 and 4 are read; the first and fourth arguments go unchecked, and
  // "AddZidClock()" yields one empty part and 104.
  if (parts.size() != kPassingArguments) return Error(kStatusInvalidCommand);
  const std::string& detector = parts[1];
  const std::string& timeText = parts[4];

  // The time is checked before the bib, so a bad time with an unknown bib gives 104, not 202.
  const std::optional<std::string> time = PassingTime(timeText);
  if (!time) return Error(kStatusInvalidCommand);
  int bib = 0;
  std::optional<CRunner> runner;
  if (ParseBib(parts[2], bib)) runner = m_runners.Find(bib);
  if (!runner) return Error(kStatusUnknownRunner);

  // Recording only after both checks means a rejected passing never takes a pass number or a rank.
  const CStandings::CPlace place = m_standings.Record(bib, runner->sex, runner->subCategory);
  CResultRecord record;
  record.pass = place.pass;
  record.distance = runner->distance;
  record.nation = runner->nation;
  record.race = runner->race;
  record.overallRank = place.overall;
  record.categoryRank = place.category;
  record.sexRank = place.sex;
  record.bib = bib;
  record.lastName = runner->lastName;
  record.firstName = runner->firstName;
  record.sex = runner->sex;
  record.subCategory = runner->subCategory;
  record.category = runner->category;
  record.team = runner->team;
  record.time = *time;
  record.reserved = kReservedText;
  record.status = m_options.status;
  // The raw detector and time text fill the two leading fields, which the help text shows only in
  // the RES:1 layout.
  record.leading1 = NoBackslash(detector);
  record.leading2 = timeText;
  return FormatResultRecord(m_options.layout, record);
}
