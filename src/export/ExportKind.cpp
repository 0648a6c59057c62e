/*
 * Maps the export kind to its file extension, its label and its best-time text, makes names fit
 * for file names, builds the full text of an export file and writes it.
 */
#include "export/ExportKind.h"

#include "detections/JournalLine.h"
#include "platform/FileWrite.h"

int ValidExportKind(int kind) {
  // Any value outside kDetectionTimes..kLogicaTimes, e.g. 5 or -1, becomes 0.
  return kind >= kDetectionTimes && kind <= kLogicaTimes ? kind : 0;
}

const char* ExportKindExtension(int kind) {
  return kind == kLogicaTimes ? "-ljk.txt" : ".zid";
}

const char* ExportKindText(int kind) {
  switch (kind) {
    case kPassingTimes:
      return "Temps de passages";
    case kLogicaTimes:
      return "Temps format LOGICA";
    default:
      return "Heures de détections";
  }
}

std::string BestTimeText(int kind, const CChrono& bestTime, const CChrono& handicap) {
  switch (kind) {
    case kPassingTimes:
      // Passing times subtract the handicap; detection times at the default are shown as recorded.
      return (bestTime - handicap).Format();
    case kLogicaTimes:
      return (bestTime - handicap).FormatCompact();
    default:
      return bestTime.Format();
  }
}

std::string FileNameSafe(const std::string& text) {
  std::string safe = text;
  for (char& c : safe) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, DEL included, become "_" as well, while bytes from 0x80 up are kept.
    if (byte < 0x20 || byte == 0x7F) {
      c = '_';
      continue;
    }
    switch (c) {
      case '/':
      case '\\':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        c = '_';
        break;
      default:
        break;
    }
  }
  // "." and ".." would name a folder, not a file.
  if (safe == "." || safe == "..") safe.assign(safe.size(), '_');
  return safe;
}

std::string ExportFileContent(int kind, const CWorkRefs& detections, const CChrono& handicap) {
  std::string content;
  if (kind == kLogicaTimes) {
    // Two fixed header lines precede the rows.
    content += "dossard\ttemps\tcommentaire\r\n";
    content += "dossard\tperformancen\tcommentaire\r\n";
    for (const CWorkResult* detection : detections) {
      content += detection->bib;
      content += '\t';
      // Each LOGICA row is the bib, a tab, the time minus the handicap in compact form, a tab and
      // CR LF.
      content += (detection->time - handicap).FormatCompact();
      content += "\t\r\n";
    }
    return content;
  }
  int row = 0;
  for (const CWorkResult* detection : detections) {
    // Rows are numbered from 1 in the order of detections.
    ++row;
    if (kind == kPassingTimes) {
      CZidResult passing(*detection);
      // A copy of the detection with its time text replaced, so the shared detection itself is not
      // changed.
      passing.timeText = (detection->time - handicap).Format();
      content += JournalLine(row, passing);
    } else {
      content += JournalLine(row, *detection);
    }
  }
  return content;
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
  return ReplaceFileAtomically(path, content, false);
}
