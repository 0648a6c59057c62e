#pragma once

#include <map>
#include <string>

#include "KorvanOptions.h"
#include "RunnerTable.h"
#include "Standings.h"

// The race program's side of the exchange: one answer line (without its line end) per request
// line. Information queries get "NFO:<command code> <text>", a passing of a known bib gets a
// result record and counts in the standings, everything else an "ERR:<status code>" answer.
class CKorvanPeer {
 public:
  CKorvanPeer(const CKorvanOptions& options, const CRunnerTable& runners);

  std::string Answer(const std::string& request);

 private:
  std::string AnswerPassing(const std::string& arguments);

  const CKorvanOptions& m_options;
  const CRunnerTable& m_runners;
  std::map<std::string, std::string, std::less<>> m_queryAnswers;  // request -> answer
  CStandings m_standings;
};
