/*
 * Reads a box file line by line into a CBoxFileSearch. It keeps the detections whose local
 * date-time lies in the search span and the markers inside it, and it reports per-day summaries,
 * progress and totals through IImportReport. CLineReader bounds each line, ReadBoxFileLine
 * classifies it, CLocalMinutes gives a detection its moment, and the chip table turns chips into
 * bibs. After the read, the kept detections go through PurgeNearDuplicates, which drops close
 * repeats of one bib and leaves the rest in time order.
 */
#include "import/BoxFileParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <unordered_set>

#include "base/FormatText.h"
#include "base/Language.h"
#include "chiptable/ChipTable.h"
#include "import/BoxFileLine.h"
#include "import/LocalMinutes.h"
#include "platform/FilePtr.h"

namespace {

// Reads lines of at most kBoxFileLineMax bytes; a longer line is returned cut, with the rest up
// to its line end skipped, so that it counts as one line.
class CLineReader {
 public:
  explicit CLineReader(std::FILE* file) : m_file(file) {}

  // A '\n' ends a line and is not stored, while a '\r' stays in and is trimmed later. A last line
  // without '\n' is still returned; false comes only at end of file with nothing read.
  bool Next(std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    int c;
    while ((c = std::getc(m_file)) != EOF) {
      if (c == '\n') return true;
      if (line.size() < kBoxFileLineMax) {
        line.push_back(static_cast<char>(c));
      } else {
        // Bytes past kBoxFileLineMax are read and dropped up to the line end, so a long line
        // yields one cut line rather than several.
        tooLong = true;
      }
    }
    return !line.empty() || tooLong;
  }

 private:
  std::FILE* m_file;
};

// One day of detection lines, for its summary line.
struct CDaySummary {
  bool started = false;
  int year = 0, month = 0, day = 0;
  std::string frenchDate;
  CChrono first;
  CChrono last;
  int count = 0;
};

void CloseDay(const CDaySummary& day, IImportReport& report) {
  report.AddInfo(FormatText(Tr("* %s - First detection at %s, last detection at %s. Total %d "
                               "detections",
                               "* %s - Première détection à %s, dernière détection à %s. Total %d "
                               "détections"),
                            day.frenchDate.c_str(), day.first.FormatSeconds().c_str(),
                            day.last.FormatSeconds().c_str(), day.count));
}

std::string ProgressText(int lines, int kept) {
  return FormatText(Tr("%d lines parsed - %d detection%s found in selected time range",
                       "%d lignes traitées - %d détection%s trouvée%s dans la période "
                       "sélectionnée"),
                    lines, kept, PluralEnding(kept), PluralEnding(kept));
}

}  // namespace

bool ParseBoxFile(const std::string& path, CBoxFileSearch& search, IImportReport& report) {
  CFilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    report.AddInfo(FormatText("File %s cannot be opened", path.c_str()));
    return false;
  }
  // The results are cleared only after the file opens, so a failed open leaves the previous
  // results in place.
  search.detections.clear();
  search.markers.clear();
  search.chipsNotFound.clear();
  search.lines = 0;
  search.invalidLines = 0;
  report.AddInfo(FormatText(Tr("+++ Importing TimingSense detections file %s",
                               "+++ Traitement de fichier TimingSense %s"),
                            path.c_str()));

  const auto table = ChipTableSnapshot();
  // An empty or absent table turns translation off. Chips are then kept as bibs, and none is
  // listed as not found.
  const bool translate = table && table->Count() > 0;
  std::unordered_set<std::string> notFound;
  CLocalMinutes minutes;
  CDaySummary day;
  CLineReader reader(file.get());
  std::string raw;
  bool tooLong = false;
  bool stopped = false;
  while (!stopped && reader.Next(raw, tooLong)) {
    ++search.lines;
    const std::string_view text = TrimLineEnd(raw);
    // A cut line is always invalid, whatever its first bytes hold.
    const CBoxFileLine line = tooLong ? CBoxFileLine{} : ReadBoxFileLine(text);
    int32_t seconds = 0;
    const int h = line.timeOfDay.Seconds() / 3600;
    const int m = line.timeOfDay.Seconds() / 60 % 60;
    const int s = line.timeOfDay.Seconds() % 60;
    // A detection whose date-time the converter refuses falls through to the invalid branch below.
    if (line.kind == EBoxFileLine::kDetection &&
        minutes.ToSeconds(line.year, line.month, line.day, h, m, s, seconds)) {
      const CChrono moment(seconds, line.timeOfDay.Millis());
      // Days are grouped by consecutive lines, so a date that comes back after another date opens
      // a second summary for itself.
      if (!day.started || day.year != line.year || day.month != line.month || day.day != line.day) {
        if (day.started) CloseDay(day, report);
        day = CDaySummary{
            true,           line.year,      line.month, line.day, moment.FormatFrenchDate(),
            line.timeOfDay, line.timeOfDay, 0};
        report.AddInfo(
            FormatText(Tr("* %s - First detection at %s", "* %s - Première détection à %s"),
                       day.frenchDate.c_str(), line.timeOfDay.FormatSeconds().c_str()));
      }
      ++day.count;
      day.last = line.timeOfDay;
      // For detections the span is inclusive at both ends, unlike the marker test below.
      if (search.start <= moment && moment <= search.end) {
        CDetection kept;
        kept.timeOfDay = line.timeOfDay;
        kept.moment = moment;
        const CZidItem* row = translate ? table->FindChip(line.chip) : nullptr;
        if (row != nullptr) {
          kept.bib = std::to_string(row->bib);
        } else {
          kept.bib = std::string(line.chip);
          // The set lists each unknown chip once, in the order it was first met.
          if (translate && notFound.insert(kept.bib).second)
            search.chipsNotFound.push_back(kept.bib);
        }
        search.detections.push_back(std::move(kept));
        if (search.detections.size() % 100 == 0) {
          stopped = report.ShowProgress(
              ProgressText(search.lines, static_cast<int>(search.detections.size())));
        }
      }
    } else if (line.kind == EBoxFileLine::kMarker) {
      // A marker is placed on the searched day at its own time of day; its YYYYMMDD text plays no
      // part in this. It is kept only when strictly inside the span.
      const CChrono markerTime(search.midnight.Seconds() + line.markerSeconds, 0);
      if (search.start < markerTime && markerTime < search.end) {
        CIpicoMarker marker;
        marker.date = std::string(line.markerDate);
        marker.time = std::string(line.markerTime);
        marker.text = std::string(line.markerText);
        marker.timeOfDay = CChrono(line.markerSeconds, 0);
        search.markers.push_back(std::move(marker));
        report.AddInfo(
            FormatText(Tr("+ Pellion Marker: %s", "+ Marqueur Pellion : %s"), marker.text.c_str()));
      }
    } else {
      // Blank lines are not counted as invalid, but they are still reported when anomalies are
      // shown.
      if (!text.empty()) ++search.invalidLines;
      if (search.showAnomalies) {
        report.AddInfo(
            FormatText(Tr("+ Box %s invalid input: %s", "+ Trame boîtier %s invalide: %s"),
                       "fileBox", std::string(text).c_str()));
      }
    }
    // Progress is also shown every 100 lines, so a file with few kept detections still updates.
    // The OR keeps a stop that was already asked for.
    if (search.lines % 100 == 0) {
      stopped = report.ShowProgress(
                    ProgressText(search.lines, static_cast<int>(search.detections.size()))) ||
                stopped;
    }
  }
  // A stop ends the read, but the last summary, the totals and the purge still run, and true is
  // returned.
  if (day.started) CloseDay(day, report);

  const int found = static_cast<int>(search.detections.size());
  if (found == 0) {
    report.AddInfo(Tr("* No suitable detection found in selected time range",
                      "* Aucune détection pertinente trouvée dans la période sélectionnée"));
  } else {
    report.AddInfo(FormatText(Tr("* %d suitable detection%s found in selected time range",
                                 "* %d détection%s pertinente%s trouvée%s dans la période "
                                 "sélectionnée"),
                              found, PluralEnding(found), PluralEnding(found),
                              PluralEnding(found)));
  }
  report.AddInfo(FormatText(
      Tr("* %d detections before purge", "* %d détections avant élimination des doublons"), found));
  // The counts before the purge include near duplicates; the count after it is what the search
  // keeps.
  PurgeNearDuplicates(search.detections, search.purgeMs);
  report.AddInfo(FormatText(Tr("* %d detections after purge (%d ms)",
                               "* %d détections après élimination des doublons (%d ms)"),
                            static_cast<int>(search.detections.size()), search.purgeMs));
  if (!search.chipsNotFound.empty()) {
    report.PlayWarning();
    std::string listed;
    // At most four chips are listed, followed by "..." when there are more.
    for (std::size_t i = 0; i < search.chipsNotFound.size() && i < 4; ++i) {
      listed += "  " + search.chipsNotFound[i];
    }
    if (search.chipsNotFound.size() > 4) listed += "  ...";
    const int missing = static_cast<int>(search.chipsNotFound.size());
    // The French text has one more plural ending than the English one.
    report.AddInfo(
        IsFrenchLanguage()
            ? FormatText("* %d puce%s non trouvée%s dans la table de correspondance : %s", missing,
                         PluralEnding(missing), PluralEnding(missing), listed.c_str())
            : FormatText("* %d chip%s not found in IPICOTABLE.DTB: %s", missing,
                         PluralEnding(missing), listed.c_str()));
  }
  report.AddInfo(
      Tr("+++ Parsing Macsha detections file done", "+++ Traitement de fichier Macsha terminé"));
  return true;
}

void PurgeNearDuplicates(CDetectionList& detections, int purgeMs) {
  auto byMoment = [](const CDetection& a, const CDetection& b) { return a.moment < b.moment; };
  if (purgeMs > 0 && detections.size() > 1) {
    // Indices are sorted instead of the detections themselves. The stable sort by bib, then
    // moment, puts each bib's detections side by side in time order.
    std::vector<std::size_t> order(detections.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (const int c = detections[a].bib.compare(detections[b].bib); c != 0) return c < 0;
      return detections[a].moment < detections[b].moment;
    });
    std::vector<bool> removed(detections.size(), false);
    const int64_t interval = purgeMs;
    for (std::size_t k = 1; k < order.size(); ++k) {
      const CDetection& previous = detections[order[k - 1]];
      const CDetection& current = detections[order[k]];
      // Each detection is compared with the one just before it in that order, even when that one
      // is already removed. Example with purgeMs 50: one bib seen at 0, 30 and 60 ms loses the
      // ones at 30 and 60, since each gap is 30.
      if (current.bib != previous.bib) continue;
      // The gap in milliseconds is the seconds difference times 1000 plus the milliseconds
      // difference. int64_t keeps the product from overflowing.
      const int64_t gap =
          (static_cast<int64_t>(current.moment.Seconds()) - previous.moment.Seconds()) * 1000 +
          current.moment.Millis() - previous.moment.Millis();
      if (gap >= 0 && gap < interval) removed[order[k]] = true;
    }
    // Compacted in place: a million detections must not be held twice.
    std::size_t next = 0;
    for (std::size_t i = 0; i < detections.size(); ++i) {
      if (removed[i]) continue;
      if (next != i) detections[next] = std::move(detections[i]);
      ++next;
    }
    detections.resize(next);
  }
  // This runs even when nothing is purged. Being stable, it keeps file order among detections that
  // share a moment.
  std::stable_sort(detections.begin(), detections.end(), byMoment);
}
