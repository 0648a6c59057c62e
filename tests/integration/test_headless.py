"""A course point without a screen keeps acquiring: the real `lumetra --headless` against a box
that comes late or goes away for a while, a race-management program that comes late and goes
away in the middle of a race, and settings that leave nothing to acquire from. Each scenario
runs for about a minute: the pauses are the program's own (a 30 s connect window, 10 s between
windows)."""

import os
import re
import time
import unittest

from lumetra_course import course, start_sim, write_settings
from lumetra_testkit import free_port, start

SIM_READY = re.compile(r"listening on 127\.0\.0\.1:(\d+)")


def start_sim_on(port, *args):
    """ts-connector-sim on a given port (the box comes back where it was)."""
    sim = start("ts-connector-sim", "--port", port, "--max-seconds", "300", *args)
    if not SIM_READY.search(sim.read_line(timeout=10)):
        sim.kill()
        raise AssertionError("the simulator did not start")
    return sim


def start_korvan_on(port, record, *args):
    korvan = start("korvan-sim", "--port", port, "--max-seconds", "300", "--known-bibs",
                   "1-100000", "--record", record, *args)
    if not SIM_READY.search(korvan.read_line(timeout=10)):
        korvan.kill()
        raise AssertionError("korvan-sim did not start")
    return korvan


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as recorded:
        return recorded.read().splitlines()


def wait_until(condition, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.1)
    return False


EXACT = ("--type1-share", "0", "--repeat-share", "0")
OPENING = ["GetMode()", "GetUserName()", "GetCompetitionName()", "GetFilename()",
           "GetVersion()", "GetPrintableVersion()", "GetDetectorList()"]


def forwarded_lines(records):
    return [line for record in records for line in read_lines(record)
            if line.startswith("AddZidClock(")]


class BoxRetryTest(unittest.TestCase):

    def test_a_box_switched_on_45_s_after_lumetra_is_acquired(self):
        with course() as point:
            port = free_port()
            write_settings(point.folder, port)
            started = time.monotonic()
            point.start_lumetra()
            box = f"Box 1 (127.0.0.1:{port})"
            point.wait_for_output(f"## {box}: no connection within 30 s; trying again in 10 s",
                                  timeout=40)
            point.wait_for_output(f"+ {box}: trying again", timeout=15)
            time.sleep(max(0.0, 45 - (time.monotonic() - started)))
            with start_sim_on(port, "--count", "20", "--rate", "50", *EXACT):
                point.wait_for_output(f"+ {box} connected", timeout=30)
                self.assertEqual(len(point.wait_for_journal(20)), 20)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
            summary = point.lumetra.stdout_lines()[-1]
            self.assertEqual(summary, f"Lumetra ended: 20 detections recorded in "
                                      f"{point.journal_path()}; 0 forwarded to Korvan-Pro, "
                                      "0 waiting (not sent)")

    def test_a_box_away_for_45_s_is_acquired_again(self):
        with course() as point:
            port = free_port()
            write_settings(point.folder, port)
            box = f"Box 1 (127.0.0.1:{port})"
            with start_sim_on(port, "--count", "10", "--rate", "50", *EXACT) as sim:
                point.start_lumetra()
                point.wait_for_output(f"+ {box} connected")
                point.wait_for_journal(10)
                self.assertEqual(sim.stop(timeout=10), 0)
            gone = time.monotonic()
            point.wait_for_output(f"## {box} lost")
            point.wait_for_output(f"+ {box}: reconnecting for up to 30 s")
            point.wait_for_output(f"## {box}: no connection within 30 s; trying again in 10 s",
                                  timeout=40)
            time.sleep(max(0.0, 45 - (time.monotonic() - gone)))
            with start_sim_on(port, "--count", "10", "--rate", "50", *EXACT):
                point.wait_for_output(f"+ {box} connected", timeout=30)
                self.assertEqual(len(point.wait_for_journal(20)), 20)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)

    def test_no_retry_when_the_connect_window_is_zero(self):
        with course() as point:
            port = free_port()
            write_settings(point.folder, port, reconnect_seconds=0)
            point.start_lumetra()
            point.wait_for_output(f"## Box 1 (127.0.0.1:{port}): no connection, and no retry is "
                                  "configured (GBoxReconnectSeconds=0)")
            time.sleep(11)  # past the pause a retry would have waited
            self.assertNotIn("trying again", point.log_text())
            self.assertEqual(point.lumetra.stop(timeout=20), 0)


class ForwardingCatchUpTest(unittest.TestCase):

    def test_korvan_late_and_away_mid_race_receives_every_detection_once_in_order(self):
        with course() as point:
            korvan_port = free_port()
            records = [os.path.join(point.folder, f"korvan-{n}.txt") for n in (1, 2)]
            sim, box_port = start_sim("--count", "500", "--rate", "10", "--runners", "100",
                                      "--laps", "5", *EXACT)
            with sim:
                write_settings(point.folder, box_port)
                with open(os.path.join(point.folder, "Lumetra.ini"), "a", newline="") as ini:
                    ini.write(f"[DirectConnection]\r\nHost=127.0.0.1\r\nPort={korvan_port}\r\n"
                              "ReconnectSeconds=1\r\n")
                point.lumetra = start("lumetra", "--headless", "--direct", env=point.env())
                korvan_name = f"Korvan-Pro 127.0.0.1:{korvan_port}"
                point.wait_for_output(f"## {korvan_name} not reachable; retrying every 1 s")
                point.wait_for_journal(1)
                time.sleep(20)
                with start_korvan_on(korvan_port, records[0]):
                    point.wait_for_output(f"+ {korvan_name} connected")
                    time.sleep(10)
                point.wait_for_output(f"## {korvan_name} lost; detections wait for it")
                point.wait_for_output(f"## {korvan_name}: trying again in 10 s")
                time.sleep(30)
                with start_korvan_on(korvan_port, records[1]):
                    point.wait_for_output(f"+ {korvan_name} connected", timeout=20)
                    sim.wait(timeout=60)  # the race is over
                    journal = point.wait_for_journal(500)
                    self.assertEqual(len(journal), 500)
                    self.assertTrue(wait_until(lambda: len(forwarded_lines(records)) >= 500, 30))
                    self.assertEqual(point.lumetra.stop(timeout=20), 0)
            # Each connection begins with the opening series, before any detection.
            for record in records:
                self.assertEqual(read_lines(record)[:7], OPENING)
            forwarded = forwarded_lines(records)
            expected = ["AddZidClock(1\t" + "\t".join(line.split("\t")[1:5]) + ")"
                        for line in journal]
            # One detector: every journalled detection exactly once, in recording order.
            self.assertEqual(len(forwarded), len(set(forwarded)))
            self.assertEqual(forwarded, expected)
            log = point.log_text()
            self.assertRegex(log, r"\+ \d+ waiting detections sent to Korvan-Pro")
            summary = point.lumetra.stdout_lines()[-1]
            self.assertEqual(summary, f"Lumetra ended: 500 detections recorded in "
                                      f"{point.journal_path()}; 500 forwarded to Korvan-Pro, "
                                      "0 waiting (not sent)")


class NothingToAcquireTest(unittest.TestCase):

    def run_with(self, ini_text, *args):
        with course() as point:
            ini = os.path.join(point.folder, "Lumetra.ini")
            with open(ini, "w", newline="") as f:
                f.write(ini_text)
            with start("lumetra", "--headless", *args, env=point.env()) as lumetra:
                status = lumetra.wait(timeout=30)
                return status, lumetra.stderr_text().splitlines(), ini

    def test_missing_or_unreadable_settings_give_one_line_and_status_2(self):
        cases = [
            ("[Settings]\r\nLogWinLevel=50\r\n", (),
             "lumetra: no box is configured: set BoxHost0 (the box's address or serial port) "
             "and BoxPort0 in section [IpicoBoxes] of {ini}"),
            ("[IpicoBoxes]\r\nBoxHost0=127.0.0.1\r\n", (),
             "lumetra: the box 127.0.0.1 has no port: set BoxPort0 in section [IpicoBoxes] of "
             "{ini}"),
            ("[IpicoBoxes]\r\nBoxHost0=127.0.0.1\r\nBoxPort0=\r\n", (),
             "lumetra: the box 127.0.0.1 has no port: set BoxPort0 in section [IpicoBoxes] of "
             "{ini}"),
            ("[IpicoBoxes]\r\nBoxHost0=127.0.0.1\r\nBoxPort0=ten\r\n", (),
             "lumetra: BoxPort0 'ten' is not a port number (1-65535): set BoxPort0 in section "
             "[IpicoBoxes] of {ini}"),
            ("[IpicoBoxes]\r\nBoxHost0=127.0.0.1\r\nBoxPort0=9\r\n"
             "[DirectConnection]\r\nHost=127.0.0.1\r\nPort=x\r\n", ("--direct",),
             # Start-up writes the value it read back (0) before the check reads the file.
             "lumetra: Port '0' is not a port number (1-65535): set Port in section "
             "[DirectConnection] of {ini}"),
        ]
        for text, args, line in cases:
            with self.subTest(text=text):
                status, stderr, ini = self.run_with(text, *args)
                self.assertEqual(status, 2)
                self.assertEqual(stderr, [line.format(ini=ini)])


if __name__ == "__main__":
    unittest.main()
