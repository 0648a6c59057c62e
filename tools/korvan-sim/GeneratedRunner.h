#pragma once

#include "Runner.h"

// The runner of a --known-bibs range: names, sex, category and team follow from the bib alone,
// so every run and every test sees the same runner for the same bib. Odd bibs are men, even
// bibs women; the race is "10 km" over 10 km.
CRunner GeneratedRunner(int bib);
