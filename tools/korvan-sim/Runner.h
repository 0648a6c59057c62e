#pragma once

#include <cstddef>
#include <string>

// A runner as the results answer shows it.
struct CRunner {
  int bib = 0;
  std::string firstName;
  std::string lastName;
  std::string team;
  std::string race;
  std::string sex;
  std::string category;
  std::string subCategory;  // ranks by category are taken within it
  std::string nation;
  double distance = 0.0;  // km
};

// The widest text each field may hold: Lumetra cuts longer ones, so a runner that does not fit
// would not read back as sent.
constexpr std::size_t kNameWidth = 255;  // first and last name, team, race, nation
constexpr std::size_t kSexWidth = 19;    // sex and sub-category
constexpr std::size_t kCategoryWidth = 49;
