/*
 * Holds the simulator's usage text: the request lines it answers and their replies, the result
 * layouts with a worked record, the exit statuses, and each option with its default and an
 * example. The text repeats values kept elsewhere, such as the CKorvanOptions defaults (port 8283,
 * status 3, stall seconds 15, version 4,4,0,0) and the option table's version range 0 to 9999. A
 * change to either must be copied here by hand. The 5006-byte long garbage answer is the 6 bytes
 * of "NFO:5 " plus the 5000 fill bytes of GarbageAnswer.
 */
#include "KorvanOptions.h"

// Returns a raw string literal, which has static storage, so the pointer stays valid for the whole
// run and is never freed. Being raw, the backslashes of the record examples appear as they stand,
// and the text ends with the line feed before the closing delimiter. The kv06 example matches
// GeneratedRunner for bib 7: odd, so a man; first name index 7/2 = 3, Paul; last name index 7/16 =
// 0, Martin; team 7 % 5 + 1, Club 3.
const char* KorvanHelpText() {
  return R"(Usage: korvan-sim [--port N] [options]

A stand-in for Korvan-Pro, the race-management program, for tests and benchmarks. It listens
on 127.0.0.1, serves one client at a time (the next one after the previous left), reads request
lines ended by CR LF (a bare LF too) and answers each line with one line ended by LF:
  GetMode()              NFO:24 Korvan-Pro          (24: application)
  GetUserName()          NFO:25 operator            (25: user)
  GetCompetitionName()   NFO:5 Test race            (5: competition name)
  GetFilename()          NFO:6 race.kvp             (6: file name)
  GetVersion()           NFO:27 4,4,0,0             (27: version)
  GetPrintableVersion()  NFO:28 4.4.0.0             (28: printable version)
  GetDetectorList()      NFO:7 1,2,3                (7: detector list)
  Ping()                 NFO:20 Ping                (20: ping)
  AddZidClock(1<TAB>3<TAB>7<TAB>1<TAB>10:15:02.37), bib 7 known, in each --layout:
    kv06\1\10.0\FRA\10 km\1\1\1\7\Martin\Paul\M\SEM\Senior\Club 3\10:15:02\-\3
    kv05\1\10.0\FRA\1\1\1\7\Martin\Paul\M\SEM\Senior\Club 3\10:15:02\-\3
    kv04\1\1\1\1\7\Martin\Paul\M\SEM\Senior\Club 3\10:15:02\-\3
    RES:1\3\10:15:02.37\1\10.0\FRA\10 km\1\1\1\7\Martin\Paul\M\SEM\Senior\Club 3\10:15:02\-\3
  (kv06 fields: pass, distance km, nation, race, overall rank, category rank, sex rank, bib,
  last name, first name, sex, sub-category, category, team, time, reserved, status; RES:1 leads
  with the detector and the time as received.) A runner's n-th passing is pass n; its ranks
  are its order of arrival among the passings of that pass number: overall, by sex, and by
  sub-category. The time is the passing's time of day to the second; a time sent as seconds
  since 1970 ("S.F") is shown as the local time of day.
  AddZidClock of a bib it does not know   ERR:202   (unknown runner)
  AddZidClock without 5 tab-separated arguments or with an unreadable time   ERR:104
  any other line                          ERR:103   (unknown command)
The first line on standard output is "listening on 127.0.0.1:<port>"; then one line per client
connected and per connection ended. Ranks and passes last for the whole run.
SIGINT or SIGTERM ends it with status 0; a bad option gives status 2; a failure status 1.

Listening:
  --port N              TCP port, 0 picks a free one (default 8283)    --port 0

Answers to the opening queries (texts on one line):
  --mode TEXT           GetMode answer (default Korvan-Pro)            --mode Server
  --user TEXT           GetUserName answer (default operator)          --user "Timing team"
  --competition TEXT    GetCompetitionName answer (default Test race)  --competition "Marathon"
  --filename TEXT       GetFilename answer (default race.kvp)          --filename city10k.kvp
  --detectors TEXT      GetDetectorList answer (default 1,2,3)         --detectors "1,5"
  --version a,b,c,d     GetVersion answer, four numbers 0-9999 (default
                        4,4,0,0, read as 4.40_; below 4.40_ Lumetra
                        drops the link)                                --version 4,3,9,0

Results (no runner is known unless one of the first two is given):
  --runners FILE        runners known by bib, one per line:
                          bib;first name;last name[;team;race;sex;category;sub-category;
                          nation;distance km]
                        missing or empty optional fields: Independent, Race, M, Senior,
                        SE + first letter of the sex, FRA, 10; no backslash; names, team,
                        race and nation up to 255 bytes, sex and sub-category 19, category
                        49; empty lines and "#" lines skipped                  --runners r.txt
  --known-bibs A-B      every bib from A to B is known, with made-up
                        names (odd bibs men, even bibs women); a bib of
                        --runners wins                                 --known-bibs 1-500
  --layout L            kv04, kv05, kv06 or res1 (default kv06)        --layout kv04
  --status N            status ending every result (default 3: taken
                        into account)                                  --status -8

Recording:
  --record FILE         append every received line, without its line
                        end, one per line, flushed at once             --record got.txt
  --max-seconds S       end by itself after S seconds (a safety net)   --max-seconds 60

Faults:
  --crlf                end answers with CR LF instead of LF           --crlf
  --close-after K       close the first connection after answering its
                        K-th line; later clients are served normally   --close-after 10
  --close-on-signal     SIGUSR1 closes the current connection (one
                        sent while no client is connected is
                        forgotten); without it SIGUSR1 is ignored      --close-on-signal
  --silent              read and record, never answer                  --silent
  --garbage-every M     every M-th answer is garbage instead, in turn:
                        binary bytes, a 5006-byte NFO:5 line, "NFO:5"
                        with no space before its text, "ERR:" with no
                        number, a RES:1 record with too few tokens     --garbage-every 3
  --stall-after K       stop reading each connection for --stall-seconds
                        once K of its lines were read (a busy peer);
                        the lines sent meanwhile wait in the buffers   --stall-after 50
  --stall-seconds S     length of that pause (default 15)              --stall-seconds 20
  --receive-buffer B    receive buffer of each connection in bytes, so
                        a pause fills it sooner (default: the system's) --receive-buffer 4096

  --help                this text

Example: korvan-sim --port 0 --known-bibs 1-500 --layout kv04 --record got.txt
)";
}
