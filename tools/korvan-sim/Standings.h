#pragma once

#include <map>
#include <string>
#include <utility>

// Passes and ranks, kept for the whole run (across connections, as the race program keeps its
// results). A runner's n-th passing is pass n; the ranks of a passing are its order of arrival
// among the passings with the same pass number: overall, among runners of the same sex, and
// among runners of the same sub-category.
class CStandings {
 public:
  struct CPlace {
    int pass = 0;
    int overall = 0;
    int sex = 0;
    int category = 0;
  };

  CPlace Record(int bib, const std::string& sex, const std::string& subCategory);

 private:
  std::map<int, int> m_passes;   // bib -> passings so far
  std::map<int, int> m_overall;  // pass -> runners through
  std::map<std::pair<int, std::string>, int> m_bySex;
  std::map<std::pair<int, std::string>, int> m_byCategory;
};
