#include "boxes/TSenseProtocol.h"

#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/Language.h"
#include "base/Log.h"
#include "base/SettingsCatalogue.h"
#include "boxes/Json.h"
#include "chiptable/ChipTable.h"
#include "core/RaceDays.h"
#include "platform/TextUtil.h"

namespace {

constexpr const char* kLogCategory = "TSense";

struct CJsonTreeDeleter {
  void operator()(CJsonNode* node) const { FreeJson(node); }
};
using CJsonTree = std::unique_ptr<CJsonNode, CJsonTreeDeleter>;

void TrimBoxLine(std::string& line) {
  std::size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  line.erase(0, first);
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n' || line[end - 1] == ' ')) {
    --end;
  }
  line.resize(end);
}

// The line as the log shows it: a line that reaches the limit is cut there and marked, so the
// log never holds a whole megabyte line.
std::string LoggedLine(const std::string& line, const char* marker) {
  if (line.size() < kBoxLineLogLimit) return line;
  return line.substr(0, kBoxLineLogLimit) + marker;
}

// Used where an exception is being handled already: logging must not throw a second one.
void LogError(const char* text) noexcept {
  try {
    LogFormat(kLogCategory, 0, "%s", text);
  } catch (...) {
  }
}

void LogInvalid(const std::string& reason) {
  if (IsFrenchLanguage()) {
    LogFormat(kLogCategory, 0, "### Détection invalide ignorée : %s", reason.c_str());
  } else {
    LogFormat(kLogCategory, 0, "### Invalid detection discarded: %s", reason.c_str());
  }
}

const char* TextOf(const CJsonNode* node) {
  return node->kind == EJsonKind::kString && node->textValue != nullptr ? node->textValue : "";
}

bool IsNumber(const CJsonNode* node) {
  return node->kind == EJsonKind::kInteger || node->kind == EJsonKind::kDouble;
}

// A double reads as its integer part, like the chip.
int32_t IntegerOf(const CJsonNode* node) {
  return IsNumber(node) ? node->intValue : 0;
}

// True the first time this chip is met missing from the loaded table; a new table starts
// afresh, so a row still missing after a reload is named again.
bool FirstMissingSighting(const std::string& chip) {
  static std::mutex mutex;
  static std::weak_ptr<const CChipTableSnapshot> seenFor;
  static std::unordered_set<std::string> seen;
  const std::shared_ptr<const CChipTableSnapshot> table = ChipTableSnapshot();
  std::lock_guard lock(mutex);
  if (seenFor.owner_before(table) || table.owner_before(seenFor) || seenFor.expired()) {
    seen.clear();
    seenFor = table;
  }
  return seen.insert(chip).second;
}

// Replaces the chip by its bib when translation is on and a table is loaded. False when the
// chip is unknown and unknown chips are dropped.
bool TranslateChip(std::string& chip) {
  if (AppSettings().GTSenseSendNumbers == 0 || GetChipTableCount() <= 0) return true;
  int bib = 0;
  if (LookupBib(chip, bib)) {
    chip = std::to_string(static_cast<unsigned>(bib));
    return true;
  }
  if (AppSettings().GTSenseIgnoreUnknownTags == 0) {
    // Recorded as is: said once per chip, so a missing table row is noticed before a wrong
    // runner gets a time.
    if (FirstMissingSighting(chip)) {
      LogFormat(kLogCategory, 0,
                Tr("### Chip [%s] is not in the chip table: recorded as is",
                   "### Puce [%s] absente de la table des puces : enregistrée telle quelle"),
                chip.c_str());
    }
    return true;
  }
  if (IsFrenchLanguage()) {
    LogFormat(kLogCategory, 0, "### Puce inconnue [%s] ! Détection ignorée", chip.c_str());
  } else {
    LogFormat(kLogCategory, 0, "### Unknown chip [%s]. Detection discarded!", chip.c_str());
  }
  return false;
}

// Fills the detection from one array element. False, after logging why, when the element is
// dropped: a detection without a chip number or a time would be recorded and forwarded as a
// passing at midnight for a runner who never passed.
bool ReadDetection(const CJsonNode* element, CTSenseDetection& detection) {
  if (element->kind != EJsonKind::kObject) {
    LogInvalid("not an object");
    return false;
  }
  const CJsonNode* chipNode = JsonGet(element, "Chip");
  if (!IsNumber(chipNode)) {
    LogInvalid("Chip is not a number");
    return false;
  }
  std::string chip = std::to_string(chipNode->intValue);
  if (!TranslateChip(chip)) return false;

  detection.chip = std::move(chip);
  detection.moment = TextOf(JsonGet(element, "Moment"));
  detection.timingPoint = TextOf(JsonGet(element, "TimingPoint"));
  detection.type = IntegerOf(JsonGet(element, "Type"));
  if (!ConvertMoment(detection.moment, detection.absoluteTime, detection.dayTime)) {
    LogInvalid("Moment gives no time [" + detection.moment + "]");
    return false;
  }
  return true;
}

}  // namespace

bool DecodeBoxLine(std::string& line, std::string& jsonText, int& status, int& out) {
  jsonText.clear();
  status = -1;
  out = 0;
  TrimBoxLine(line);

  const std::string echo = ".. Cmd: " + LoggedLine(line, "...etc....");
  LogFormat(kLogCategory, 100, "<<-<< %s", echo.c_str());

  if (line.starts_with(kBufferedDetection)) {
    status = 0;
    return true;
  }
  if (line.starts_with('[')) {
    status = 0;
    jsonText = line;
    return true;
  }
  LogFormat(kLogCategory, 0, ".. Unknown command: %s", LoggedLine(line, "...etc...").c_str());
  return false;
}

bool _GetDetectionList(const std::string& jsonText, CTSensePendingQueue& queue) {
  try {
    // The reader writes into the text it parses; the tree points into this copy, so the copy
    // is declared first and outlives it.
    std::vector<char> text(jsonText.begin(), jsonText.end());
    text.push_back('\0');
    const CJsonTree root(ParseJson(text.data()));
    if (!root) {
      LogFormat(kLogCategory, 0, "%s", "Could not parse JSON string!");
      return false;
    }
    if (root->kind != EJsonKind::kArray) {
      LogFormat(kLogCategory, 0, "%s", "JSON string is not an array!");
      return false;
    }
    // Gathered aside and queued in one step, so a failure leaves nothing of the line queued.
    std::vector<CTSenseDetection> detections;
    for (const CJsonNode* element = root->firstChild; element != nullptr;
         element = element->nextSibling) {
      CTSenseDetection detection;
      if (ReadDetection(element, detection)) detections.push_back(std::move(detection));
    }
    queue.PushAll(std::move(detections));
    return true;
  } catch (...) {
    LogError("JSON decoding crashed!");
    return false;
  }
}

bool _GetDetection(const std::string& line, CTSensePendingQueue& queue, std::string& chip,
                   CChrono& absoluteTime, CChrono& dayTime, std::string& timingPoint, int& type) {
  absoluteTime.Clear();
  dayTime.Clear();

  if (line.starts_with(kBufferedDetection)) {
    if (queue.Empty()) {
      LogError("_GetDetection Internal error. _TSenseDetectionList should not be empty!");
      return false;
    }
  } else if (!line.starts_with('[')) {
    LogError("_GetDetection Internal error. buffer does not look like a JSON string!");
    return false;
  } else if (!_GetDetectionList(line, queue)) {
    LogError("_GetDetectionList failed!");
    return false;
  }

  CTSenseDetection detection;
  if (!queue.Pop(detection)) return false;  // an empty array, or every element dropped
  chip = std::move(detection.chip);
  absoluteTime = detection.absoluteTime;
  dayTime = detection.dayTime;
  timingPoint = std::move(detection.timingPoint);
  type = detection.type;
  return true;
}
