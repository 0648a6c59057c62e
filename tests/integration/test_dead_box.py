"""A box whose cable is pulled: lumetra --headless notices the silent link, raises its alert,
and reads the box again once the cable is back.

Both programs run in a private network namespace whose loopback stands for the cable: taking
it down makes every packet vanish while neither end of the connection is told, as with a
pulled cable. Needs root (as CI runs) and the `ip` tool; skipped with the reason otherwise.
Slow: about 20 s."""

import os
import subprocess
import time
import unittest

from lumetra_course import course, start_sim, write_chip_table, write_settings


def ip(*args):
    return subprocess.run(["ip", *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=20, check=False)


class Cable:
    """A network namespace of its own for the test, removed at the end."""

    def __init__(self):
        self.name = f"lumetra-cable-{os.getpid()}"
        self.why = None
        if os.geteuid() != 0:
            self.why = "network namespaces need root"
            return
        for args in (("netns", "add", self.name), ("-n", self.name, "link", "set", "lo", "up")):
            try:
                done = ip(*args)
            except (OSError, subprocess.TimeoutExpired) as error:
                self.why = f"ip {' '.join(args)}: {error}"
                return
            if done.returncode != 0:
                self.why = f"ip {' '.join(args)}: {done.stderr.decode(errors='replace').strip()}"
                return

    @property
    def prefix(self):
        return ("ip", "netns", "exec", self.name)

    def plug(self, plugged):
        done = ip("-n", self.name, "link", "set", "lo", "up" if plugged else "down")
        assert done.returncode == 0, done.stderr

    def remove(self):
        ip("netns", "delete", self.name)


class DeadBoxTest(unittest.TestCase):

    def setUp(self):
        self.cable = Cable()
        self.addCleanup(self.cable.remove)
        if self.cable.why:
            self.skipTest(f"no network namespace for the box: {self.cable.why}")

    def test_pulled_cable_is_alerted_and_the_box_is_read_again_once_back(self):
        with course() as point:
            write_chip_table(point.folder, runners=50)
            sim, port = start_sim("--runners", "50", "--laps", "3", "--rate", "5", "--loop",
                                  "--type1-share", "0", "--repeat-share", "0",
                                  prefix=self.cable.prefix)
            with sim:
                write_settings(point.folder, port)
                point.start_lumetra(prefix=self.cable.prefix)
                label = f"Box 1 [1:{port} 1]"
                point.wait_for_output(f"{label} : Connection successful")
                point.wait_for_journal(5)

                self.cable.plug(False)
                pulled = time.monotonic()
                point.wait_for_output(f"######## ## {label} : Box reception failed", timeout=30)
                noticed = time.monotonic() - pulled
                print(f"dead box noticed after {noticed:.1f} s")
                self.assertGreater(noticed, 4, "the link ended before the box could be silent")
                point.wait_for_output(
                    "APP FOUND UNEXPECTED CNX ERROR for box 1 and will restart BoxThread")
                point.wait_for_output(f"{label} : Attempt to connect during 30 seconds")

                self.cable.plug(True)
                before = len(point.journal_lines())
                point.wait_for_output(f"{label} : Connection successful", timeout=40)
                # The simulator serves the new connection once it finds its old one dead.
                lines = point.wait_for_journal(before + 10, timeout=90)
                self.assertEqual(point.lumetra.stop(timeout=20), 0)
            for n, line in enumerate(lines, start=1):
                self.assertRegex(line, rf"^{n}\tFinish\t\d+\t1\t\d\d:\d\d:\d\d\.\d\d\t1$")
            log = point.log_text()
            self.assertEqual(log.count("Box reception failed"), 1)


if __name__ == "__main__":
    unittest.main()
