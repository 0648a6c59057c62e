#pragma once

#include <map>
#include <string>

#include "Runner.h"

// Reads a --runners file. One runner per line, fields separated by ";":
//   bib;first name;last name[;team;race;sex;category;sub-category;nation;distance km]
// A missing or empty optional field takes its default (team "Independent", race "Race", sex
// "M", category "Senior", sub-category "SE" + the first letter of the sex, nation "FRA",
// distance 10). Spaces around fields are dropped. Empty lines and lines starting with "#" are
// skipped; a line may end with CR LF. On failure, error names the line and the reason.
bool ReadRunnersFile(const std::string& path, std::map<int, CRunner>& runners, std::string& error);
