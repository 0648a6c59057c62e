#pragma once

#include <cstdio>

#include "base/LogPane.h"

// The headless mode's log pane: every line shown goes to standard output at once.
class CStdoutLogPane : public ILogPane {
 public:
  void AppendLine(const std::string& line) override {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  }
  std::size_t LineCount() const override { return 0; }  // nothing kept, nothing to purge
  void RemoveFirstLines(std::size_t /*count*/) override {}
  void Clear() override {}
};
