#pragma once

#include <cstdint>
#include <string>

// Everything the command line can set. Defaults are those of a small race at the finish line.
struct CSimOptions {
  int port = 10000;
  std::string host = "127.0.0.1";

  // Synthetic race.
  int runners = 50;
  std::int64_t firstChip = 1000;
  int laps = 3;
  int type1Share = 20;     // percent of reads preceded by a type 1 read
  int repeatShare = 10;    // percent of reads followed by a repeated read
  std::string momentDate;  // YYYY-MM-DD; empty: the date of each moment
  std::uint32_t seed = 1;

  // Both modes.
  double rate = 10.0;  // detections per second; 0: as fast as the client takes them
  std::string timingPoint = "Finish";
  int perLine = 1;
  bool loop = false;
  std::int64_t count = 0;  // 0: no limit
  int burst = 0;
  std::string replayFile;
  std::string logFile;
  int maxSeconds = 0;  // 0: no limit

  // Faults.
  bool splitPackets = false;
  bool crlf = false;
  int closeAfter = 0;
  int malformedEvery = 0;
  bool silent = false;
  std::int64_t noCrBytes = 0;
  bool resetMidLine = false;

  bool help = false;
};

// Reads the command line (argv[0] is the program). On failure, error holds a one-line reason.
bool ParseSimOptions(int argc, char** argv, CSimOptions& options, std::string& error);

const char* SimHelpText();
