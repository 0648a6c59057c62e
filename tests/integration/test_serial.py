"""lumetra --headless reading a serial box: a real pseudo-terminal stands in for the port, the
test writes to its master side what the box would send."""

import datetime
import json
import os
import time
import unittest

from lumetra_course import course, write_chip_table, write_settings


def detection(chip, clock, kind=2, point="Finish"):
    today = datetime.date.today().strftime("%Y-%m-%d")
    return {"Chip": chip, "Moment": f"{today} {clock}", "TimingPoint": point, "Type": kind}


def line(*detections):
    return json.dumps(list(detections), separators=(",", ":")).encode()


class SerialBoxTest(unittest.TestCase):

    def test_detections_written_to_the_port_are_journalled(self):
        master, slave = os.openpty()
        path = os.ttyname(slave)
        os.close(slave)  # the program is the port's only user
        try:
            with course() as point:
                write_chip_table(point.folder, runners=10)  # chip 1000 + n is bib n + 1
                # No reconnection after the loss at the end: the terminal's number may be
                # another test's by then.
                write_settings(point.folder, 9600, host=path, reconnect_seconds=0)
                point.start_lumetra()
                label = f"Box 1 [{path}:9600 1]"
                point.wait_for_output(f"{label} : Connection successful")

                first = line(detection(1000, "10:00:01.230")) + b"\r\n"
                for piece in (first[:7], first[7:30], first[30:]):  # in pieces
                    os.write(master, piece)
                    time.sleep(0.05)
                # Two detections on one line, a type 1 read, and lines ended by a line feed
                # alone, two of them in one write.
                os.write(master, line(detection(1001, "10:00:02.500"),
                                      detection(1002, "10:00:03.010")) + b"\r\n")
                os.write(master, line(detection(1003, "10:00:04.000", kind=1)) + b"\n")
                os.write(master, line(detection(1003, "10:00:04.999")) + b"\n" +
                         line(detection(9999, "10:00:06.000")) + b"\n")

                expected = [
                    "1\tFinish\t1\t1\t10:00:01.23\t1",
                    "2\tFinish\t2\t1\t10:00:02.50\t1",
                    "3\tFinish\t3\t1\t10:00:03.01\t1",
                    "4\tFinish\t4\t1\t10:00:04.99\t1",
                    "5\tFinish\t9999\t1\t10:00:06.00\t1",
                ]
                self.assertEqual(point.wait_for_journal(len(expected)), expected)

                # The box goes away: a lost box, alerted, not a silent one.
                os.close(master)
                master = -1
                point.wait_for_output(f"######## ## {label} : Box reception failed")
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
                self.assertEqual(point.journal_lines(), expected)
        finally:
            if master >= 0:
                os.close(master)

    def test_a_port_that_does_not_exist_is_reported_with_the_system_error(self):
        with course() as point:
            port = "/dev/lumetra-no-such-port"
            write_settings(point.folder, 9600, host=port, reconnect_seconds=2)
            point.start_lumetra()
            point.wait_for_output(
                f"######## ## Box 1 [{port}:9600 1] : Cannot connect on {port}:9600. "
                f"DetectorId 1 : Erreur de connexion au port {port} : "
                "[#2]= \"No such file or directory\"")
            self.assertEqual(point.lumetra.stop(timeout=20), 0)


if __name__ == "__main__":
    unittest.main()
