"""lumetra --headless reading a simulated TS Connector over real TCP on 127.0.0.1."""

import datetime
import json
import os
import re
import time
import unittest

from lumetra_course import course, start_sim, write_chip_table, write_settings
from lumetra_testkit import free_port, start


def expected_journal(sent_log, bibs, delta_ms=50):
    """The journal lines that the detections of a simulator's send log must give: type 1
    reads dropped, repeated reads of a chip within delta_ms of its previous read dropped (each
    read moving the reference), chips translated to bibs, times of day in hundredths."""
    last = {}
    rows = []
    with open(sent_log) as log:
        for entry in log:
            _, line = entry.rstrip("\n").split("\t", 1)
            try:
                detections = json.loads(line)
            except ValueError:
                continue
            if not isinstance(detections, list):
                continue
            for d in detections:
                if not isinstance(d, dict) or not isinstance(d.get("Chip"), int):
                    continue
                if d.get("Type") == 1:
                    continue
                moment = datetime.datetime.strptime(d["Moment"], "%Y-%m-%d %H:%M:%S.%f")
                chip = d["Chip"]
                previous = last.get(chip)
                last[chip] = moment
                if previous is not None:
                    gap = (moment - previous) / datetime.timedelta(milliseconds=1)
                    if gap == 0 or 0 < gap < delta_ms:
                        continue
                bib = bibs.get(chip, chip)
                time_text = moment.strftime("%H:%M:%S.") + f"{moment.microsecond // 10000:02d}"
                rows.append((d["TimingPoint"], str(bib), time_text))
    return [f"{n}\t{point}\t{bib}\t1\t{text}\t1" for n, (point, bib, text) in
            enumerate(rows, start=1)]


class AcquisitionTest(unittest.TestCase):

    def test_detections_are_journalled_exactly(self):
        with course() as point:
            sent = os.path.join(point.folder, "sent.tsv")
            bibs = write_chip_table(point.folder, runners=15)
            sim, port = start_sim("--runners", "20", "--laps", "3", "--rate", "100",
                                  "--type1-share", "20", "--repeat-share", "25",
                                  "--per-line", "2", "--log", sent)
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra()
                point.wait_for_output("Connection successful")
                sim.wait(timeout=60)  # the race is over
                expected = expected_journal(sent, bibs)
                self.assertGreater(len(expected), 40)
                point.wait_for_journal(len(expected))
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
            self.assertEqual(point.journal_lines(), expected)

    def test_lost_connection_is_alerted_and_the_box_reconnects(self):
        with course() as point:
            sim, port = start_sim("--count", "20", "--rate", "50", "--close-after", "5",
                                  "--type1-share", "0", "--repeat-share", "0")
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra()
                label = f"Box 1 [1:{port} 1]"
                point.wait_for_output(f"{label} : Connection successful")
                point.wait_for_output(f"######## ## {label} : Box reception failed")
                point.wait_for_output(
                    "APP FOUND UNEXPECTED CNX ERROR for box 1 and will restart BoxThread")
                point.wait_for_output(f"{label} : Attempt to connect during 30 seconds")
                point.wait_for_output(f"{label} : Connection successful")
                self.assertEqual(len(point.wait_for_journal(20)), 20)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)

    def test_no_connector_gives_attempts_until_the_window_ends(self):
        with course() as point:
            port = free_port()
            write_settings(point.folder, port, reconnect_seconds=2)
            point.start_lumetra()
            label = f"Box 1 [1:{port} 1]"
            point.wait_for_output(f"{label} : Attempt to connect during 2 seconds")
            failure = (f"######## ## {label} : Cannot connect on 127.0.0.1:{port}. "
                       "DetectorId 1 : Unable to Connect")
            point.wait_for_output(failure)
            point.wait_for_output(f"## Box 1 (127.0.0.1:{port}): no connection within 2 s; "
                                  "trying again in 10 s")
            time.sleep(1)  # the window of 2 s is over: no attempt until the pause ends
            attempts = point.log_text().count(failure)
            time.sleep(3.5)
            self.assertEqual(point.log_text().count(failure), attempts)
            self.assertGreaterEqual(attempts, 1)
            point.wait_for_output(f"+ Box 1 (127.0.0.1:{port}): trying again", timeout=10)
            self.assertEqual(point.lumetra.stop(timeout=20), 0)

    def test_sigterm_while_reading_leaves_a_complete_closed_journal(self):
        with course() as point:
            sim, port = start_sim("--rate", "500", "--loop", "--runners", "100")
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra()
                point.wait_for_journal(100)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
            lines = point.journal_lines()  # asserts the file ends with a whole line
            for n, line in enumerate(lines, start=1):
                self.assertRegex(line, rf"^{n}\tFinish\t\d+\t1\t\d\d:\d\d:\d\d\.\d\d\t1$")
            log = point.log_text()
            self.assertTrue(log.rstrip("\r\n").endswith("------------------------ Sortie Lumetra"))
            self.assertIn("+ Sortie du module d'acquisition...", log)

    def test_second_instance_is_refused(self):
        with course() as point:
            write_settings(point.folder, free_port(), reconnect_seconds=0)
            point.start_lumetra()
            point.wait_for_output("Attempt to connect")
            with start("lumetra", "--headless", env=point.env()) as second:
                self.assertEqual(second.wait(timeout=20), 1)
                self.assertIn("Sorry...", "\n".join(second.stdout_lines()))
            self.assertEqual(point.lumetra.stop(timeout=20), 0)


class BadPeerTest(unittest.TestCase):

    def test_ten_megabytes_without_a_carriage_return(self):
        with course() as point:
            sim, port = start_sim("--no-cr-bytes", "10000000", "--count", "3", "--rate", "10",
                                  "--type1-share", "0", "--repeat-share", "0")
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra()
                point.wait_for_output("Line of more than 1048576 bytes from the box")
                point.wait_for_output("Box reception failed")
                with open(f"/proc/{point.lumetra.pid}/status") as status:
                    rss_kb = int(re.search(r"VmHWM:\s+(\d+) kB", status.read()).group(1))
                self.assertLess(rss_kb, 120 * 1024, "memory grew with the line")
                # The next connection delivers the detections.
                self.assertEqual(len(point.wait_for_journal(3)), 3)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)

    def test_peer_that_resets_mid_line_then_serves_again(self):
        with course() as point:
            sim, port = start_sim("--reset-mid-line", "--close-after", "2", "--count", "6",
                                  "--rate", "20", "--type1-share", "0", "--repeat-share", "0")
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra()
                point.wait_for_output("Box reception failed")
                self.assertEqual(len(point.wait_for_journal(6)), 6)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)

    def test_silent_peer_and_malformed_lines(self):
        with course() as point:
            sim, port = start_sim("--silent")
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra()
                point.wait_for_output("Connection successful")
                time.sleep(1)
                self.assertEqual(point.journal_lines(), [])
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
        with course() as point:
            sim, port = start_sim("--malformed-every", "2", "--count", "10", "--rate", "50",
                                  "--type1-share", "0", "--repeat-share", "0")
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra()
                self.assertEqual(len(point.wait_for_journal(10)), 10)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
            log = point.log_text()
            self.assertIn(": Invalid input: ", log)
            self.assertIn(": Invalid detection: ", log)

    def test_host_that_does_not_resolve(self):
        with course() as point:
            write_settings(point.folder, 10000, host="no-such-host.invalid", reconnect_seconds=1)
            point.start_lumetra()
            point.wait_for_output("DetectorId 1 : Error gethostbyname")
            self.assertEqual(point.lumetra.stop(timeout=20), 0)


class CommandLineTest(unittest.TestCase):

    def test_help_version_and_bad_options(self):
        with start("lumetra", "--help") as help_run:
            self.assertEqual(help_run.wait(timeout=10), 0)
            self.assertIn("lumetra --headless", "\n".join(help_run.stdout_lines()))
        with start("lumetra", "--version") as version:
            self.assertEqual(version.wait(timeout=10), 0)
            self.assertEqual(version.stdout_lines(), ["Lumetra Version 1.20 - 9 jun 2o26"])
        with start("lumetra", "--bogus") as bad:
            self.assertEqual(bad.wait(timeout=10), 2)
            self.assertEqual(bad.stderr_text().strip().count("\n"), 0)


if __name__ == "__main__":
    unittest.main()
