/*
 * Returns the usage text printed for --help as a pointer to a string literal, which lives for the
 * whole program. The raw literal keeps the layout exactly as written: no newline before "Usage:"
 * and one after the example. The rate quoted for --split-packets follows from
 * CClientConnection::Send: a line in 2-4 pieces has 1-3 pauses of 1-3 ms, on average about 2
 * pauses of 2 ms, so roughly 4 ms a line, or 250 lines a second.
 */
#include "SimOptions.h"

// The limits stated here match OptionTable in SimOptions.cpp, which also enforces some not spelled
// out: --malformed-every needs 2 or more, --per-line at most 100000, --max-seconds at most 604800,
// --first-chip plus --runners must stay within 2147483647, and --no-cr-bytes cannot be combined
// with --silent or --reset-mid-line, nor --silent with --reset-mid-line.
const char* SimHelpText() {
  return R"(Usage: ts-connector-sim [--port N] [options]

A stand-in for a TimingSense TS Connector, for tests and benchmarks. It listens on 127.0.0.1,
serves one client at a time (the next one after the previous left) and pushes, unasked, lines
of JSON arrays of detections, each line ended by a carriage return:
  [{"Chip":1000,"Moment":"2024-06-15 10:00:01.250","TimingPoint":"Finish","Type":2}]
The first line on standard output is "listening on 127.0.0.1:<port>". Moments are local time.
SIGINT or SIGTERM ends it with status 0; a bad option gives status 2; a failure status 1.

Listening:
  --port N              TCP port, 0 picks a free one (default 10000)   --port 0
  --host 127.0.0.1      the only address accepted (localhost too)      --host 127.0.0.1

Synthetic race (the default mode; ends once every runner did every lap):
  --runners R           runners, chips first..first+R-1 (default 50)   --runners 200
  --first-chip C        chip of the first runner (default 1000)        --first-chip 5001
  --laps L              passages per runner (default 3)                --laps 5
  --type1-share P       percent of reads preceded by an extra type 1
                        read of the same chip (default 20)             --type1-share 0
  --repeat-share P      percent of reads followed by a repeated read
                        of the same chip 10-40 ms later (default 10)   --repeat-share 50
  --moment-date D       date of the moments, YYYY-MM-DD (default: the
                        date of now); the time of day stays now        --moment-date 2024-06-15
  --seed S              seed of the runners' order and the repeat
                        delays (default 1)                             --seed 7
  --loop                start the race again when it ends              --loop

Replay:
  --replay FILE         send the detections of a box CSV file in file
                        order instead of a race: lines "chip;DD/MM/YYYY
                        HH:MM:SS.fff;..." with 6 or more ";"-fields;
                        marker lines (GMark-) and other lines skipped  --replay box.csv

Both modes:
  --rate D              detections per second, kept on an absolute
                        schedule; 0 sends as fast as the client reads
                        (default 10)                                   --rate 5000
  --timing-point NAME   the "TimingPoint" text (default Finish)        --timing-point Split1
  --per-line K          detections per line (default 1)                --per-line 4
  --count N             stop after N detections                        --count 1000
  --burst N             first line carries N detections at once, then
                        the schedule goes on normally                  --burst 500
  --log FILE            one line per line sent: CLOCK_REALTIME send
                        time in microseconds, a tab, the line          --log sent.tsv
  --max-seconds S       end by itself after S seconds (a safety net)   --max-seconds 60

Faults (each connection-ending fault ends the first connection it meets; later clients are
served normally and get what was not delivered):
  --split-packets       send every line in 2-4 pieces 1-3 ms apart
                        (the pauses hold lines to about 250/s)         --split-packets
  --crlf                end lines with carriage return + line feed     --crlf
  --close-after K       close the connection after K lines             --close-after 10
  --malformed-every M   every M-th line is malformed, in turn: not
                        JSON, broken JSON, an object instead of an
                        array, an unknown chip key, binary junk        --malformed-every 5
  --silent              accept and never send                          --silent
  --no-cr-bytes N       send N bytes without a carriage return, then
                        close                                          --no-cr-bytes 2000000
  --reset-mid-line      send half a line then reset the connection
                        (after the --close-after K lines, if given)    --reset-mid-line

  --help                this text

Example: ts-connector-sim --port 0 --runners 100 --laps 2 --rate 500 --log sent.tsv
)";
}
