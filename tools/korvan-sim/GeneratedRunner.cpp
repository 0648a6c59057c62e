/*
 * Derives a whole runner from its bib alone, with no state or randomness, choosing names from
 * fixed tables by integer division and modulo.
 */
#include "GeneratedRunner.h"

#include <array>
#include <string>

namespace {

constexpr std::array<const char*, 8> kMenFirstNames = {"Jean-Pierre", "Luc",  "Marc",  "Paul",
                                                       "Yves",        "Hugo", "Louis", "Karim"};
constexpr std::array<const char*, 8> kWomenFirstNames = {"Anne-Marie", "Claire", "Julie", "Sophie",
                                                         "Ines",       "Lea",    "Nadia", "Emma"};
constexpr std::array<const char*, 12> kLastNames = {"Martin", "Bernard", "Dubois", "Thomas",
                                                    "Robert", "Richard", "Petit",  "Durand",
                                                    "Leroy",  "Moreau",  "Simon",  "Laurent"};

}  // namespace

CRunner GeneratedRunner(int bib) {
  const bool man = bib % 2 == 1;
  const auto& firstNames = man ? kMenFirstNames : kWomenFirstNames;
  CRunner runner;
  runner.bib = bib;
  // The first name changes every two bibs: bib 7 is a man with index 7/2 = 3, "Paul"; bib 8 a
  // woman with index 4, "Ines".
  runner.firstName = firstNames[static_cast<std::size_t>(bib / 2) % firstNames.size()];
  // The last name changes every 16 bibs: bibs 0 to 15 are Martin, 16 to 31 Bernard.
  runner.lastName = kLastNames[static_cast<std::size_t>(bib / 16) % kLastNames.size()];
  // Teams run from Club 1 to Club 5: bib 7 gives 7 % 5 + 1, Club 3.
  runner.team = "Club " + std::to_string(bib % 5 + 1);
  runner.race = "10 km";
  runner.sex = man ? "M" : "F";
  runner.category = "Senior";
  runner.subCategory = man ? "SEM" : "SEF";
  runner.nation = "FRA";
  runner.distance = 10.0;
  return runner;
}
