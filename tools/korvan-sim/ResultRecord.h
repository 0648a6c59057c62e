#pragma once

#include <string>

// The record layouts a result answer can take.
enum class EResultLayout { kKv04, kKv05, kKv06, kRes1 };

// One result, every field of the widest layout. Texts must not hold a backslash, and in the
// tagged layouts must not be empty.
struct CResultRecord {
  int pass = 0;
  double distance = 0.0;
  std::string nation;
  std::string race;
  int overallRank = 0;
  int categoryRank = 0;
  int sexRank = 0;
  int bib = 0;
  std::string lastName;
  std::string firstName;
  std::string sex;
  std::string subCategory;
  std::string category;
  std::string team;
  std::string time;
  std::string reserved;
  int status = 0;
  // The two leading tokens of a "RES:1" record (ours: the detector and the time as received).
  std::string leading1;
  std::string leading2;
};

// The answer line, without its line end: backslash-separated fields, led by the tag "kv04",
// "kv05" or "kv06", or by "RES:1" and the two leading tokens. kv05 drops the race of kv06, kv04
// also drops the distance and the nation.
std::string FormatResultRecord(EResultLayout layout, const CResultRecord& record);
