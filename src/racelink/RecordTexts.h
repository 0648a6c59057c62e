#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "racelink/RunnerRecord.h"

// How a runner result reads on screen, in the summary and in a field list.

// "1st", "2nd", "3rd", "4th" by the last digit alone (so "11st", "12nd"), "?th" for 0; in
// French "1er"/"1ère" by the sex, "%dème" otherwise and "?ème" for 0.
std::string OrdinalText(int rank, std::string_view sex);
// The first letter of every word, upper case, each followed by "."; dots and hyphens part
// words as blanks do ("jean-pierre" gives "J.P.").
std::string FirstNameInitials(std::string_view firstName);

// First name, a blank and last name, padded to 30 characters.
std::string RunnerText(const CRunnerRecord& record);
// The time, or eight blanks when it is "00:00:00".
std::string TimeText(const CRunnerRecord& record);
// "." for the first pass, "p<n>" after.
std::string PassText(const CRunnerRecord& record);
// "<overall> - <sex rank> <sex> - <category rank> <sub-category>", or "<sex> - <category>" for
// a runner without an overall rank.
std::string RankText(const CRunnerRecord& record);

// Key/value pairs that a decoded record is appended to.
using CFieldList = std::vector<std::pair<std::string, std::string>>;

// "NUMBER" to "RACE".
void AppendIdentityFields(const CRunnerRecord& record, CFieldList& fields);
// "PASS" to "TIME".
void AppendResultFields(const CRunnerRecord& record, CFieldList& fields);
