/*
 * Each call bumps the bib's pass count, then takes the next arrival number for that pass overall,
 * by sex and by sub-category, and returns all four.
 */
#include "Standings.h"

CStandings::CPlace CStandings::Record(int bib, const std::string& sex,
                                      const std::string& subCategory) {
  CPlace place;
  place.pass = ++m_passes[bib];
  place.overall = ++m_overall[place.pass];
  place.sex = ++m_bySex[{place.pass, sex}];
  place.category = ++m_byCategory[{place.pass, subCategory}];
  return place;
}
