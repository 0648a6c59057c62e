"""Start-up of the real `lumetra --headless`: a bad settings file is renamed aside, never
rewritten; one instance per data folder."""

import os
import stat
import tempfile
import time
import unittest

from lumetra_course import Course, course, start_sim, write_settings
from lumetra_testkit import env_with, start, temp_data_dir

ALREADY_STARTED = ["Sorry...", "Lumetra is already started and cannot be started twice..."]


def wait_until(predicate, timeout, what):
    end = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > end:
            raise TimeoutError(f"{what} not within {timeout} s")
        time.sleep(0.05)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def aside_files(folder):
    return [name for name in os.listdir(folder) if name.startswith("Lumetra.ini.unreadable-")]


class BadSettingsFileTest(unittest.TestCase):

    def test_binary_settings_file_is_renamed_aside_and_defaults_are_written(self):
        garbage = b"\x7fELF\x02\x01\x01\x00\x00\x00" + bytes(range(256)) * 64
        with course() as point:
            ini = os.path.join(point.folder, "Lumetra.ini")
            with open(ini, "wb") as f:
                f.write(garbage)
            lumetra = point.start_lumetra()
            wait_until(lambda: os.path.exists(ini) and b"SoftwareLocation=" in read_bytes(ini),
                       20, "a new settings file")
            names = aside_files(point.folder)
            self.assertEqual(len(names), 1, names)
            self.assertRegex(names[0], r"^Lumetra\.ini\.unreadable-\d{8}-\d{6}$")
            self.assertEqual(read_bytes(os.path.join(point.folder, names[0])), garbage)
            new = read_bytes(ini).decode()
            self.assertIn("[Settings]\r\nGTSenseIgnoreInputMsDelta=50\r\n", new)
            self.assertIn("GBoxReconnectSeconds=30\r\n", new)
            self.assertEqual(stat.S_IMODE(os.stat(ini).st_mode), 0o600)
            wait_until(lambda: "######## The settings file" in point.log_text(), 10, "the log line")
            log = point.log_text()
            self.assertIn(f"######## The settings file {ini} is not a settings file: renamed to "
                          f"{os.path.join(point.folder, names[0])}; default settings are used",
                          log)
            # The default settings name no box: headless says so and ends by itself (a stop
            # signal here could overtake a slow start and end it otherwise).
            self.assertEqual(lumetra.wait(timeout=30), 2)
            self.assertIn("lumetra: no box is configured", lumetra.stderr_text())
            self.assertEqual(len(aside_files(point.folder)), 1)


class SingleInstanceTest(unittest.TestCase):

    def start_connected(self, point, port):
        write_settings(point.folder, port)
        point.start_lumetra()
        point.wait_for_output("Connection successful", timeout=30)

    def test_second_start_on_the_same_folder_is_refused(self):
        with course() as point:
            sim, port = start_sim("--silent")
            with sim:
                self.start_connected(point, port)
                ini = os.path.join(point.folder, "Lumetra.ini")
                before = read_bytes(ini)
                with start("lumetra", "--headless", env=point.env()) as second:
                    self.assertEqual(second.wait(timeout=30), 1)
                    self.assertEqual(second.stdout_lines()[:2], ALREADY_STARTED)
                self.assertEqual(read_bytes(ini), before)  # the refused start wrote nothing
                self.assertIsNone(point.lumetra._popen.poll())
                self.assertEqual(point.lumetra.stop(timeout=30), 0)

    def test_two_data_folders_run_side_by_side(self):
        with course() as north, temp_data_dir() as south_folder:
            south = Course(south_folder, north.runtime)  # one machine, one runtime folder
            try:
                sim_n, port_n = start_sim("--silent")
                sim_s, port_s = start_sim("--silent")
                with sim_n, sim_s:
                    self.start_connected(north, port_n)
                    self.start_connected(south, port_s)
                    self.assertIsNone(north.lumetra._popen.poll())
                    self.assertEqual(north.lumetra.stop(timeout=30), 0)
                    self.assertEqual(south.lumetra.stop(timeout=30), 0)
            finally:
                if south.lumetra is not None:
                    south.lumetra.__exit__(None, None, None)

    def test_without_a_runtime_folder_the_lock_is_in_a_folder_of_this_user(self):
        with temp_data_dir() as folder, tempfile.TemporaryDirectory(prefix="lumetra-tmp-") as tmp:
            env = env_with(LUMETRA_DATA_DIR=folder, TMPDIR=tmp)
            env.pop("XDG_RUNTIME_DIR", None)
            write_settings(folder, 9)  # nothing listens: the first keeps trying
            with start("lumetra", "--headless", env=env) as first:
                wait_until(lambda: os.path.exists(os.path.join(folder, "logfiles", "Lumetra.log")),
                           20, "the first start")
                own = os.path.join(tmp, f"lumetra-{os.geteuid()}")
                wait_until(lambda: os.path.isdir(own) and os.listdir(own), 20, "the lock file")
                self.assertEqual(stat.S_IMODE(os.lstat(own).st_mode), 0o700)
                with start("lumetra", "--headless", env=env) as second:
                    self.assertEqual(second.wait(timeout=30), 1)
                    self.assertEqual(second.stdout_lines()[:2], ALREADY_STARTED)
                self.assertEqual(first.stop(timeout=30), 0)


if __name__ == "__main__":
    unittest.main()
