"""ts-connector-sim, the stand-in TS Connector: started for real, read over TCP on 127.0.0.1."""

import contextlib
import datetime
import json
import os
import re
import socket
import threading
import time
import unittest

from lumetra_testkit import LineReader, free_port, start, temp_data_dir

DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data",
                        "ts-connector-sim")
MOMENT = re.compile(r"^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}$")
KEYS = {"Chip", "Moment", "TimingPoint", "Type"}
# Every sim ends by itself after this long, even if a test dies without cleaning up.
SAFETY = ("--max-seconds", "120")
QUIET_RACE = ("--type1-share", "0", "--repeat-share", "0")


def detections_of(lines):
    """The detection objects of CR-ended JSON array lines, in order."""
    return [element for line in lines for element in json.loads(line)]


def moment_of(text):
    return datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S.%f")


class SimTestCase(unittest.TestCase):
    def start_sim(self, *args):
        """Starts the sim on a free port; returns (process, port) from its first line."""
        sim = start("ts-connector-sim", "--port", "0", *SAFETY, *args)
        self.addCleanup(sim.__exit__)
        first = sim.read_line(timeout=10)
        match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)", first)
        self.assertIsNotNone(match, first)
        return sim, int(match.group(1))

    def read_all(self, port, timeout=20, terminator=b"\r"):
        with LineReader.connect(port, terminator=terminator) as reader:
            lines = reader.read_until_closed(timeout)
            self.assertEqual(reader.buffer, b"", "bytes after the last line")
            return lines

    def assert_valid_detection(self, element):
        self.assertEqual(set(element), KEYS)
        self.assertIs(type(element["Chip"]), int)
        self.assertIs(type(element["Type"]), int)
        self.assertIsInstance(element["TimingPoint"], str)
        self.assertRegex(element["Moment"], MOMENT)


class StartAndStopTest(SimTestCase):
    def test_first_line_names_the_port_it_listens_on(self):
        port = free_port()
        sim = start("ts-connector-sim", "--port", port, *SAFETY, "--silent")
        self.addCleanup(sim.__exit__)
        self.assertEqual(sim.read_line(timeout=10), f"listening on 127.0.0.1:{port}")
        with LineReader.connect(port):
            pass

    def test_help_exits_0_and_explains_every_option(self):
        with start("ts-connector-sim", "--help") as sim:
            self.assertEqual(sim.wait(timeout=10), 0)
            text = "\n".join(sim.stdout_lines())
        for option in ("--port", "--host", "--runners", "--first-chip", "--laps", "--rate",
                       "--timing-point", "--type1-share", "--repeat-share", "--per-line",
                       "--moment-date", "--loop", "--count", "--burst", "--replay",
                       "--split-packets", "--crlf", "--close-after", "--malformed-every",
                       "--silent", "--no-cr-bytes", "--reset-mid-line", "--log", "--seed",
                       "--max-seconds", "--help"):
            self.assertRegex(text, rf"(?m)^\s+{re.escape(option)}\b", option)
        self.assertIn("Example:", text)

    def test_bad_command_lines_exit_2_with_one_line(self):
        cases = [
            ["--bogus"],
            ["--rate"],
            ["--rate", "fast"],
            ["--rate", "-5"],
            ["--runners", "0"],
            ["--port", "70000"],
            ["--type1-share", "101"],
            ["--moment-date", "2024-13-01"],
            ["--moment-date", "15/06/2024"],
            ["--malformed-every", "1"],
            ["--crlf=yes"],
            ["--host", "0.0.0.0"],
            ["--host", "192.168.1.10"],
            ["--first-chip", "2147483600", "--runners", "100"],
            ["stray"],
        ]
        for args in cases:
            with self.subTest(args=args), start("ts-connector-sim", "--port", "0", *args) as sim:
                self.assertEqual(sim.wait(timeout=10), 2)
                self.assertEqual(sim.stdout_lines(), [])
                errors = sim.stderr_text().splitlines()
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith("ts-connector-sim: "), errors[0])

    def test_a_port_in_use_is_a_one_line_failure(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            port = taken.getsockname()[1]
            with start("ts-connector-sim", "--port", port) as sim:
                self.assertEqual(sim.wait(timeout=10), 1)
                self.assertEqual(len(sim.stderr_text().splitlines()), 1, sim.stderr_text())

    def test_sigterm_ends_it_with_status_0(self):
        cases = {
            # name: (client: None, "idle" (connected, never reads) or "reading", sim options)
            "waiting for a client": (None, ("--loop",)),
            "sending on schedule": ("idle", ("--loop", "--rate", "100")),
            "silent to a client": ("idle", ("--silent",)),
            "blocked on a client that never reads": ("idle", ("--loop", "--rate", "0")),
            "unpaced to a client that reads at once": ("reading", ("--loop", "--rate", "0")),
        }
        for name, (client, args) in cases.items():
            with self.subTest(name):
                sim, port = self.start_sim(*args)
                with contextlib.ExitStack() as stack:
                    if client:
                        reader = stack.enter_context(LineReader.connect(port))
                        self.assertEqual(sim.read_line(timeout=10), "client 1 connected")
                    if client == "reading":
                        drain = threading.Thread(target=self.drain, args=(reader,), daemon=True)
                        drain.start()
                        stack.callback(drain.join, 15)
                    time.sleep(0.3)
                    started = time.monotonic()
                    self.assertEqual(sim.stop(timeout=10), 0)
                    self.assertLess(time.monotonic() - started, 3)

    @staticmethod
    def drain(reader):
        with contextlib.suppress(OSError, TimeoutError):
            while reader.receive(time.monotonic() + 15):
                reader.buffer = b""


class LineFormatTest(SimTestCase):
    def test_lines_are_cr_ended_arrays_of_detections_with_typed_keys(self):
        before = datetime.datetime.now()
        sim, port = self.start_sim("--runners", "10", "--laps", "2", "--rate", "200")
        lines = self.read_all(port)
        after = datetime.datetime.now()
        self.assertGreaterEqual(len(lines), 20)
        for line in lines:
            self.assertNotIn(b"\n", line)
            self.assertTrue(line.startswith(b"[") and line.endswith(b"]"), line)
            array = json.loads(line)
            self.assertIsInstance(array, list)
            self.assertEqual(len(array), 1)
            element = array[0]
            self.assert_valid_detection(element)
            self.assertIn(element["Chip"], range(1000, 1010))
            self.assertIn(element["Type"], (1, 2))
            self.assertEqual(element["TimingPoint"], "Finish")
            moment = moment_of(element["Moment"])
            self.assertLessEqual(before - datetime.timedelta(seconds=1), moment)
            self.assertLessEqual(moment, after + datetime.timedelta(seconds=1))
        self.assertEqual(sim.wait(timeout=10), 0)

    def test_moment_date_and_timing_point_are_taken_from_the_options(self):
        sim, port = self.start_sim("--runners", "3", "--laps", "1", "--rate", "0", *QUIET_RACE,
                                   "--moment-date", "2024-06-15", "--timing-point",
                                   'Split "A" \\ km 5')
        detections = detections_of(self.read_all(port))
        self.assertEqual(len(detections), 3)
        now = datetime.datetime.now()
        for element in detections:
            self.assertEqual(element["TimingPoint"], 'Split "A" \\ km 5')
            self.assertTrue(element["Moment"].startswith("2024-06-15 "), element["Moment"])
            time_of_day = moment_of(element["Moment"]).replace(
                year=now.year, month=now.month, day=now.day)
            self.assertLess(abs((now - time_of_day).total_seconds()), 5)

    def test_crlf_ends_every_line_with_cr_lf(self):
        sim, port = self.start_sim("--runners", "5", "--laps", "1", "--rate", "0", "--crlf",
                                   *QUIET_RACE)
        lines = self.read_all(port, terminator=b"\r\n")
        self.assertEqual(len(lines), 5)
        for line in lines:
            self.assertNotIn(b"\r", line)
            self.assertNotIn(b"\n", line)
        self.assertEqual(sorted(d["Chip"] for d in detections_of(lines)), list(range(1000, 1005)))

    def test_per_line_and_burst_pack_detections_into_one_array(self):
        cases = [
            # args, expected elements per line
            (("--runners", "5", "--laps", "2", "--per-line", "4"), [4, 4, 2]),
            (("--runners", "10", "--laps", "3", "--burst", "25"), [25, 1, 1, 1, 1, 1]),
            (("--runners", "10", "--laps", "1", "--burst", "4", "--per-line", "3"), [4, 3, 3]),
            (("--runners", "3", "--laps", "1", "--burst", "50"), [3]),
        ]
        for args, sizes in cases:
            with self.subTest(args=args):
                sim, port = self.start_sim("--rate", "0", *QUIET_RACE, *args)
                lines = self.read_all(port)
                self.assertEqual([len(json.loads(line)) for line in lines], sizes)
                for element in detections_of(lines):
                    self.assert_valid_detection(element)
                self.assertEqual(sim.wait(timeout=10), 0)


class RaceTest(SimTestCase):
    def test_every_runner_passes_every_lap_then_the_sim_closes_and_exits(self):
        sim, port = self.start_sim("--runners", "7", "--laps", "3", "--first-chip", "500",
                                   "--rate", "0", *QUIET_RACE)
        detections = detections_of(self.read_all(port))
        self.assertEqual(sim.wait(timeout=10), 0)
        chips = [d["Chip"] for d in detections]
        self.assertEqual(sorted(chips), sorted(list(range(500, 507)) * 3))
        for lap in range(3):
            self.assertEqual(sorted(chips[lap * 7:(lap + 1) * 7]), list(range(500, 507)))
        self.assertEqual({d["Type"] for d in detections}, {2})
        self.assertIn("done: 21 detections in 21 lines", sim.stdout_lines())

    def test_type1_and_repeated_reads_follow_their_shares(self):
        sim, port = self.start_sim("--runners", "20", "--laps", "1", "--rate", "0",
                                   "--type1-share", "25", "--repeat-share", "50")
        detections = detections_of(self.read_all(port))
        type1 = [i for i, d in enumerate(detections) if d["Type"] == 1]
        self.assertEqual(len(type1), 5)
        for i in type1:  # a type 1 read comes just before the type 2 read of its chip
            self.assertEqual(detections[i + 1]["Type"], 2)
            self.assertEqual(detections[i + 1]["Chip"], detections[i]["Chip"])
        reads = [d for d in detections if d["Type"] == 2]
        repeats = [(first, second) for first, second in zip(reads, reads[1:])
                   if first["Chip"] == second["Chip"]]
        self.assertEqual(len(reads), 30)
        self.assertEqual(len(repeats), 10)
        for first, second in repeats:
            gap = moment_of(second["Moment"]) - moment_of(first["Moment"])
            self.assertGreaterEqual(gap, datetime.timedelta(milliseconds=10))
            self.assertLessEqual(gap, datetime.timedelta(milliseconds=40))
        self.assertEqual(sorted({d["Chip"] for d in reads}), list(range(1000, 1020)))

    def test_count_stops_a_looping_race(self):
        sim, port = self.start_sim("--runners", "2", "--laps", "1", "--loop", "--count", "13",
                                   "--rate", "0", *QUIET_RACE)
        detections = detections_of(self.read_all(port))
        self.assertEqual(len(detections), 13)
        self.assertEqual({d["Chip"] for d in detections}, {1000, 1001})
        self.assertEqual(sim.wait(timeout=10), 0)


class FaultTest(SimTestCase):
    def test_split_packets_cut_lines_but_keep_them_whole(self):
        sim, port = self.start_sim("--runners", "20", "--laps", "1", "--rate", "50",
                                   "--split-packets", *QUIET_RACE)
        with LineReader.connect(port) as reader:
            lines = []
            cut = 0
            while True:
                chunks_before = reader.chunks
                line = reader.read_line(timeout=10)
                if line is None:
                    break
                lines.append(line)
                cut += reader.chunks - chunks_before > 1
        self.assertEqual(sorted(d["Chip"] for d in detections_of(lines)), list(range(1000, 1020)))
        self.assertGreater(cut, len(lines) // 2, "most lines should arrive in pieces")

    def test_close_after_hands_the_rest_to_the_next_client(self):
        sim, port = self.start_sim("--runners", "10", "--laps", "1", "--rate", "0",
                                   "--close-after", "4", *QUIET_RACE)
        first = self.read_all(port)
        second = self.read_all(port)
        self.assertEqual(len(first), 4)
        self.assertEqual(len(second), 6)
        chips = [d["Chip"] for d in detections_of(first + second)]
        self.assertEqual(sorted(chips), list(range(1000, 1010)))
        self.assertEqual(sim.wait(timeout=10), 0)

    def test_malformed_every_cycles_through_the_faults_without_losing_detections(self):
        sim, port = self.start_sim("--runners", "15", "--laps", "1", "--rate", "0",
                                   "--malformed-every", "2", *QUIET_RACE)
        lines = self.read_all(port)
        self.assertEqual(len(lines), 29)
        good, bad = lines[0::2], lines[1::2]
        self.assertEqual(sorted(d["Chip"] for d in detections_of(good)), list(range(1000, 1015)))

        def kind(line):
            if any(byte < 0x20 or byte >= 0x7F for byte in line):
                return "binary"
            try:
                value = json.loads(line)
            except ValueError:
                return "broken" if line.startswith(b"[") else "not json"
            if isinstance(value, dict):
                return "object"
            if isinstance(value, list) and all("Chip" not in element for element in value):
                return "no chip"
            return "valid"

        cycle = ["not json", "broken", "object", "no chip", "binary"]
        self.assertEqual([kind(line) for line in bad], (cycle * 3)[:14])

    def test_silent_accepts_and_never_sends(self):
        sim, port = self.start_sim("--silent")
        with LineReader.connect(port) as reader:
            self.assertEqual(reader.read_for(1.0), [])
            self.assertEqual(reader.buffer, b"")
            self.assertFalse(reader.closed)
        self.assertEqual(sim.stop(timeout=10), 0)

    def test_no_cr_bytes_then_close_then_normal_lines(self):
        sim, port = self.start_sim("--runners", "3", "--laps", "1", "--rate", "0",
                                   "--no-cr-bytes", "300000", *QUIET_RACE)
        with LineReader.connect(port) as reader:
            self.assertEqual(reader.read_until_closed(20), [])
            self.assertEqual(len(reader.buffer), 300000)
            self.assertNotIn(b"\n", reader.buffer)
        self.assertEqual(sorted(d["Chip"] for d in detections_of(self.read_all(port))),
                         [1000, 1001, 1002])

    def test_reset_mid_line_cuts_a_line_and_resends_it_whole(self):
        sim, port = self.start_sim("--runners", "6", "--laps", "1", "--rate", "0",
                                   "--close-after", "2", "--reset-mid-line", *QUIET_RACE)
        with LineReader.connect(port) as reader:
            with self.assertRaises(ConnectionResetError):
                reader.read_until_closed(20)
            first = reader.take_lines()
            partial = reader.buffer
        self.assertEqual(len(first), 2)
        self.assertGreater(len(partial), 0)
        second = self.read_all(port)
        self.assertTrue(second[0].startswith(partial) and second[0] != partial)
        chips = [d["Chip"] for d in detections_of(first + second)]
        self.assertEqual(sorted(chips), list(range(1000, 1006)))
        self.assertEqual(sim.wait(timeout=10), 0)


class ReplayTest(SimTestCase):
    def test_replay_sends_exactly_the_detections_of_the_box_file(self):
        sim, port = self.start_sim("--replay", os.path.join(DATA_DIR, "box.csv"), "--rate",
                                   "100", "--timing-point", "Start")
        detections = detections_of(self.read_all(port))
        self.assertEqual(detections, [
            {"Chip": 1001, "Moment": "2024-06-15 10:00:01.250", "TimingPoint": "Start", "Type": 2},
            # The import counts a fraction as milliseconds as written: ".5" is 5 ms.
            {"Chip": 1002, "Moment": "2024-06-15 10:00:02.005", "TimingPoint": "Start", "Type": 2},
            {"Chip": 1003, "Moment": "2024-06-15 10:00:04.123", "TimingPoint": "Start", "Type": 2},
            {"Chip": 1007, "Moment": "2024-06-16 23:59:59.999", "TimingPoint": "Start", "Type": 2},
        ])
        self.assertEqual(sim.wait(timeout=10), 0)
        self.assertIn("4 detections; lines skipped: 1 markers, 2 with an unreadable date or "
                      "time, 1 with a chip that is not a number, 2 invalid", sim.stderr_text())

    def test_a_missing_replay_file_is_a_one_line_failure(self):
        with start("ts-connector-sim", "--port", "0", "--replay",
                   os.path.join(DATA_DIR, "no-such-file.csv")) as sim:
            self.assertEqual(sim.wait(timeout=10), 1)
            self.assertEqual(len(sim.stderr_text().splitlines()), 1, sim.stderr_text())


class RateAndLogTest(SimTestCase):
    def test_rate_is_kept_and_log_records_each_line_sent(self):
        cases = [
            # args, seconds listened, expected lines, expected detections per line
            (("--rate", "200"), 2.0, range(360, 441), 1),
            (("--rate", "200", "--per-line", "4"), 2.0, range(90, 111), 4),
        ]
        for args, seconds, expected, per_line in cases:
            with self.subTest(args=args):
                log_path = os.path.join(self.enterContext(temp_data_dir()), "sent.tsv")
                before_us = time.time_ns() // 1000
                sim, port = self.start_sim("--loop", "--log", log_path, *args)
                with LineReader.connect(port) as reader:
                    lines = reader.read_for(seconds)
                self.assertIn(len(lines), expected)
                self.assertTrue(all(len(json.loads(line)) == per_line for line in lines))
                self.assertEqual(sim.stop(timeout=10), 0)
                after_us = time.time_ns() // 1000

                with open(log_path, "rb") as log:
                    logged = log.read().split(b"\n")
                self.assertEqual(logged.pop(), b"")
                stamps = [int(entry.split(b"\t", 1)[0]) for entry in logged]
                self.assertEqual([entry.split(b"\t", 1)[1] for entry in logged][:len(lines)],
                                 lines)
                self.assertEqual(stamps, sorted(stamps))
                self.assertTrue(before_us <= stamps[0] and stamps[-1] <= after_us)

    def test_a_high_rate_holds_its_schedule(self):
        sim, port = self.start_sim("--loop", "--rate", "5000", "--count", "10000")
        with LineReader.connect(port) as reader:
            self.assertIsNotNone(reader.read_line(timeout=10))
            started = time.monotonic()
            lines = reader.read_until_closed(30)
            elapsed = time.monotonic() - started
        self.assertEqual(len(lines), 9999)
        # Never ahead of the schedule; behind it only by what a busy machine costs.
        self.assertGreater(elapsed, 1.9)
        self.assertLess(elapsed, 3.0)


if __name__ == "__main__":
    unittest.main()
