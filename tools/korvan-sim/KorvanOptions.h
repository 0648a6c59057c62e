#pragma once

#include <array>
#include <string>

#include "ResultRecord.h"

// Everything the command line can set. The answers' defaults are those of a current Korvan-Pro
// with a small competition loaded.
struct CKorvanOptions {
  int port = 8283;

  // Answers to the opening queries.
  std::string mode = "Korvan-Pro";
  std::string user = "operator";
  std::string competition = "Test race";
  std::string filename = "race.kvp";
  std::string detectors = "1,2,3";
  std::array<int, 4> version = {4, 4, 0, 0};

  // Results.
  std::string runnersFile;
  bool knownBibs = false;
  int firstKnownBib = 0;
  int lastKnownBib = 0;
  EResultLayout layout = EResultLayout::kKv06;
  int status = 3;  // "Detection taken into account for runner"

  std::string recordFile;
  int maxSeconds = 0;  // 0: no limit

  // Faults.
  bool crlf = false;
  int closeAfter = 0;
  bool closeOnSignal = false;
  bool silent = false;
  int garbageEvery = 0;
  int stallAfter = 0;     // lines read on a connection before a pause in reading
  int stallSeconds = 15;  // how long that pause lasts
  int receiveBuffer = 0;  // SO_RCVBUF of accepted connections, 0: the system's

  bool help = false;
};

// Reads the command line (argv[0] is the program). On failure, error holds a one-line reason.
bool ParseKorvanOptions(int argc, char** argv, CKorvanOptions& options, std::string& error);

const char* KorvanHelpText();
