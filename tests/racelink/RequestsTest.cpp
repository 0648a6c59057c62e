// The request lines sent to the race-management program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "detections/ZidResult.h"
#include "racelink/Requests.h"

namespace {

TEST(RequestsTest, OpeningQueriesGoInTheirOrderAndPingIsTheKeepAlive) {
  const std::vector<std::string> queries(kOpeningQueries.begin(), kOpeningQueries.end());
  // The order is checked in full, as the queries go out one after another on each new connection.
  EXPECT_EQ(queries, (std::vector<std::string>{"GetMode()", "GetUserName()", "GetCompetitionName()",
                                               "GetFilename()", "GetVersion()",
                                               "GetPrintableVersion()", "GetDetectorList()"}));
  EXPECT_STREQ(kPingCommand, "Ping()");
}

TEST(RequestsTest, AddZidClockCarriesTheRecordBetweenParentheses) {
  struct CCase {
    const char* detector;
    const char* bib;
    const char* timeText;
    int absoluteClock;
    const char* line;
  };
  // The fields are a literal 1, the detector, the bib, another literal 1 and the time, separated
  // by tabs; absoluteClock changes nothing, and empty fields leave tabs side by side.
  const CCase cases[] = {
      {"3", "123456", "10:15:02.37", 0, "AddZidClock(1\t3\t123456\t1\t10:15:02.37)"},
      // An absolute time goes out as recorded; the form flag is the journal's, not the line's.
      {"12", "1001", "1781082303.7", 1, "AddZidClock(1\t12\t1001\t1\t1781082303.7)"},
      {"", "", "", 0, "AddZidClock(1\t\t\t1\t)"},
  };
  for (const CCase& c : cases) {
    CZidResult result;
    result.detectorId = c.detector;
    result.bib = c.bib;
    result.timeText = c.timeText;
    result.absoluteClock = c.absoluteClock;
    EXPECT_EQ(AddZidClockLine(result), c.line);
  }
}

}  // namespace
