#pragma once

#include <string>
#include <vector>

class CIniText;

// One key to set in an ini file.
struct CIniEdit {
  std::string section;
  std::string key;
  std::string value;
};

// The bytes of the file after the edits, applied in order with the effect of as many single
// writes: an existing key gets its new value on its own line (its spelling and line end kept); a
// missing key goes after the last non-blank line of its section; a missing section goes at the
// end. Lines the edits do not change keep their bytes, line ends included; new lines end with
// CR LF. Names and values are cut at their first control byte other than a tab, so a value can
// neither start another line nor make the file unreadable as a settings file.
std::string ApplyIniEdits(const CIniText& text, const std::vector<CIniEdit>& edits);
