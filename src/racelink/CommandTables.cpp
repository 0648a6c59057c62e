/*
 * Turns command and status codes into display text by a linear search of two constant tables. A
 * code that its table lacks gives the fallback text passed to Tr instead of a null pointer, so
 * callers always get a string.
 */
#include "racelink/CommandTables.h"

#include "base/Language.h"

namespace {

struct CCodeText {
  int code;
  const char* text;
};

// The codes have gaps (nothing between 8 and 20, no 26), so they are searched rather than used as
// indexes.
constexpr CCodeText kCommands[] = {
    {0, "DETCMD_UNKNOWN"},
    {1, "DETCMD_PUSH_TIME"},
    {2, "DETCMD_GET_ZID"},
    {3, "DETCMD_GET_BIB_NUMBER"},
    {4, "DETCMD_DISPLAY_DETECTOR"},
    {5, "Competition name"},
    {6, "Filename"},
    {7, "Detector list"},
    {8, "Races list"},
    {20, "Ping"},
    {21, "DETCMD_QUORVEL_LOCK"},
    {22, "DETCMD_QUORVEL_UNLOCK"},
    {23, "DETCMD_QUORVEL_EXPEDITION"},
    {24, "Application"},
    {25, "User"},
    {27, "Version"},
    {28, "Printable Version"},
    {49, "Unknown command"},
};

// English only: the race-management program's own words.
constexpr CCodeText kStatuses[] = {
    {-1, "IR_RUNNER_COURSE_NULL"},
    {-2, "Chip Id. not found"},
    {-3, "IR_RUNNER_TABLE_FULL"},
    {-4, "IR_RUNNER_TIME_SKIPPED"},
    {-5, "Unknown runner"},
    {-6, "Max. pass number reached"},
    {-7, "Detection refused for runner"},
    {-8, "Control time"},
    {-9, "Detection refused for the race"},
    {-11, "IR_BIB_NUMBER_REJECTED"},
    {0, "Runner time unchanged"},
    {1, "Runner time corrected"},
    {2, "Runner time changed"},
    {3, "Detection taken into account for runner"},
    {4, "Runner marked as started"},
    {101, "Internal error"},
    {102, "No competition/runner/race"},
    {103, "Unknown command"},
    {104, "Invalid command"},
    {105, "Result"},
    {106, "No result"},
    {201, "Unknown detector"},
    {202, "Unknown runner"},
    {1000, "Connection refused"},
};

// Returns the first entry whose code matches, or nullptr when none does; N comes from the array
// itself, so a new entry needs no count changed.
template <std::size_t N>
const char* Find(const CCodeText (&table)[N], int code) {
  for (const CCodeText& entry : table) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

}  // namespace

std::string CommandName(int code) {
  const char* name = Find(kCommands, code);
  // A null name means the code is absent: CommandName(26) finds no entry and returns the fallback.
  return name ? name : Tr("unknown command", "Commande inconnue");
}

std::string StatusText(int code) {
  const char* text = Find(kStatuses, code);
  // StatusText(-10) likewise finds no entry, since -10 is absent, and returns the fallback.
  return text ? text : Tr("unknown status", "Status inconnu");
}
