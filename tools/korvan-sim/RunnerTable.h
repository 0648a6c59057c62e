#pragma once

#include <map>
#include <optional>
#include <string>

#include "Runner.h"

// The runners the simulator knows: those of a --runners file and, when set, every bib of a
// --known-bibs range (made up on demand, see GeneratedRunner). A listed runner wins over the
// range.
class CRunnerTable {
 public:
  bool LoadFile(const std::string& path, std::string& error);
  void SetKnownRange(int first, int last);

  std::optional<CRunner> Find(int bib) const;

 private:
  std::map<int, CRunner> m_listed;
  bool m_hasRange = false;
  int m_first = 0;
  int m_last = -1;
};
