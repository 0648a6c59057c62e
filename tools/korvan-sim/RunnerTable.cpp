/*
 * Looks a bib up among the listed runners first, and falls back to a made-up runner only inside
 * the known range; otherwise there is no runner.
 */
#include "RunnerTable.h"

#include "GeneratedRunner.h"
#include "RunnersFile.h"

bool CRunnerTable::LoadFile(const std::string& path, std::string& error) {
  return ReadRunnersFile(path, m_listed, error);
}

void CRunnerTable::SetKnownRange(int first, int last) {
  m_hasRange = true;
  m_first = first;
  m_last = last;
}

std::optional<CRunner> CRunnerTable::Find(int bib) const {
  if (const auto listed = m_listed.find(bib); listed != m_listed.end()) return listed->second;
  if (m_hasRange && bib >= m_first && bib <= m_last) return GeneratedRunner(bib);
  return std::nullopt;
}
