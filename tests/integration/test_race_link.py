"""lumetra --headless --direct between a simulated TS Connector and korvan-sim."""

import os
import re
import time
import unittest

from lumetra_course import course, start_sim, write_settings
from lumetra_testkit import free_port, start

OPENING = ["GetMode()", "GetUserName()", "GetCompetitionName()", "GetFilename()",
           "GetVersion()", "GetPrintableVersion()", "GetDetectorList()"]


def start_korvan(*args):
    korvan = start("korvan-sim", "--port", "0", "--max-seconds", "300", *args)
    match = re.search(r"listening on 127\.0\.0\.1:(\d+)", korvan.read_line(timeout=10))
    if not match:
        korvan.kill()
        raise AssertionError("korvan-sim did not say its port")
    return korvan, int(match.group(1))


def add_direct_connection(folder, port):
    with open(os.path.join(folder, "Lumetra.ini"), "a", newline="") as ini:
        ini.write(f"[DirectConnection]\r\nHost=127.0.0.1\r\nPort={port}\r\nReconnectSeconds=10\r\n")


def read_lines(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as recorded:
        return recorded.read().splitlines()


def wait_until(condition, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False


class RaceLinkTest(unittest.TestCase):

    def start_direct(self, point):
        point.lumetra = start("lumetra", "--headless", "--direct", env=point.env())
        return point.lumetra

    def test_every_journalled_detection_arrives_in_journal_order(self):
        with course() as point:
            record = os.path.join(point.folder, "korvan.txt")
            korvan, korvan_port = start_korvan("--known-bibs", "1000-1100", "--record", record)
            sim, box_port = start_sim("--count", "60", "--rate", "40", "--runners", "30")
            with korvan, sim:
                write_settings(point.folder, box_port)
                add_direct_connection(point.folder, korvan_port)
                self.start_direct(point)
                point.wait_for_output("Connection successful")
                point.wait_for_journal(1)
                sim.wait(timeout=60)
                time.sleep(0.5)
                journal = point.journal_lines()
                self.assertTrue(wait_until(lambda: len(read_lines(record)) >= 7 + len(journal)))
                self.assertGreater(len(journal), 30)  # type 1 and repeated reads are dropped
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
            received = read_lines(record)
            # The opening series goes out 300 ms after the connection, back to back; detections
            # recorded meanwhile are forwarded at once.
            first = received.index(OPENING[0])
            self.assertEqual(received[first:first + 7], OPENING)
            forwarded = [line for line in received if line not in OPENING and line != "Ping()"]
            expected = ["AddZidClock(1\t" + "\t".join(line.split("\t")[1:5]) + ")"
                        for line in journal]
            self.assertEqual(forwarded, expected)
            self.assertIn("$$$ Competition name: Test race", point.log_text())

    def test_old_korvan_is_dropped_one_second_later(self):
        with course() as point:
            korvan, port = start_korvan("--version", "4,3,9,0")
            with korvan:
                write_settings(point.folder, free_port())  # no box there: headless keeps trying
                add_direct_connection(point.folder, port)
                started = time.monotonic()
                self.start_direct(point)
                point.wait_for_output("Your Korvan version is not compatible with this Lumetra "
                                      "version!")
                # 300 ms + 1 s after the connection, which comes after the start.
                self.assertGreaterEqual(time.monotonic() - started, 1.3)
                ended = korvan.read_line(timeout=10)
                while "connected" in ended and "ended" not in ended:
                    ended = korvan.read_line(timeout=10)
                self.assertIn("connection ended", ended)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)

    def test_korvan_closing_raises_the_loss_alert(self):
        with course() as point:
            korvan, port = start_korvan("--close-after", "7")
            with korvan:
                write_settings(point.folder, free_port())  # no box there: headless keeps trying
                add_direct_connection(point.folder, port)
                self.start_direct(point)
                point.wait_for_output("######## Direct connection to Korvan-Pro lost!")
                self.assertEqual(point.lumetra.stop(timeout=20), 0)

    def test_garbage_answers_never_stop_the_link(self):
        with course() as point:
            korvan, port = start_korvan("--garbage-every", "1")
            with korvan:
                write_settings(point.folder, free_port())  # no box there: headless keeps trying
                add_direct_connection(point.folder, port)
                self.start_direct(point)
                point.wait_for_output("Error decoding response: (ret=")  # binary bytes
                point.wait_for_output("$$$ Can't decode ERR:none")
                time.sleep(0.5)
                self.assertIsNone(point.lumetra._popen.poll())
                self.assertNotIn("Direct connection to Korvan-Pro lost!", point.log_text())
                self.assertEqual(point.lumetra.stop(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
