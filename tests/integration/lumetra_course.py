"""A course point for the integration tests: a data folder with its settings and chip table,
a simulated TS Connector, and the real `lumetra --headless` reading it."""

import contextlib
import os
import re
import tempfile
import time

from lumetra_testkit import env_with, start, temp_data_dir

SIM_READY = re.compile(r"listening on 127\.0\.0\.1:(\d+)")


def write_settings(folder, port, host="127.0.0.1", reconnect_seconds=30, log_level=50):
    with open(os.path.join(folder, "Lumetra.ini"), "w", newline="") as ini:
        ini.write("[Settings]\r\n"
                  f"LogWinLevel={log_level}\r\n"
                  f"GBoxReconnectSeconds={reconnect_seconds}\r\n"
                  "[IpicoBoxes]\r\n"
                  f"BoxHost0={host}\r\n"
                  f"BoxPort0={port}\r\n"
                  "BoxIdDetector0=1\r\n")


def write_chip_table(folder, runners=50, first_chip=1000):
    """Chip first_chip + n wears bib n + 1."""
    with open(os.path.join(folder, "ChipTable.dtb"), "w", newline="") as table:
        for n in range(runners):
            table.write(f"{n + 1}\t{first_chip + n}\r\n")
    return {first_chip + n: n + 1 for n in range(runners)}


def start_sim(*args, prefix=()):
    """Starts ts-connector-sim on a free port; returns (process, port)."""
    sim = start("ts-connector-sim", "--port", "0", "--max-seconds", "300", *args, prefix=prefix)
    match = SIM_READY.search(sim.read_line(timeout=10))
    if not match:
        sim.kill()
        raise AssertionError("the simulator did not say its port")
    return sim, int(match.group(1))


class Course:
    """The data folder and the running lumetra of one test."""

    def __init__(self, folder, runtime):
        self.folder = folder
        self.runtime = runtime
        self.lumetra = None

    def env(self):
        return env_with(LUMETRA_DATA_DIR=self.folder, XDG_RUNTIME_DIR=self.runtime)

    def start_lumetra(self, prefix=()):
        self.lumetra = start("lumetra", "--headless", env=self.env(), prefix=prefix)
        return self.lumetra

    def wait_for_output(self, text, timeout=20):
        """Reads lumetra's standard output until a line holds text; returns that line."""
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TimeoutError(f"no output line with {text!r} within {timeout} s")
            line = self.lumetra.read_line(timeout=left)
            if text in line:
                return line

    def journal_path(self):
        folder = os.path.join(self.folder, "logfiles")
        journals = sorted(name for name in os.listdir(folder) if name.startswith("Lumetra-"))
        assert journals, "no journal file"
        return os.path.join(folder, journals[-1])

    def journal_lines(self):
        with open(self.journal_path(), "rb") as journal:
            data = journal.read()
        assert data == b"" or data.endswith(b"\r\n"), "the journal ends inside a line"
        return [line.decode() for line in data.split(b"\r\n")[:-1]]

    def wait_for_journal(self, count, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            folder = os.path.join(self.folder, "logfiles")
            if os.path.isdir(folder) and any(n.startswith("Lumetra-") for n in os.listdir(folder)):
                if len(self.journal_lines()) >= count:
                    return self.journal_lines()
            time.sleep(0.05)
        raise TimeoutError(f"{len(self.journal_lines())} journal lines, not {count}, "
                           f"after {timeout} s")

    def log_text(self):
        with open(os.path.join(self.folder, "logfiles", "Lumetra.log"), "rb") as log:
            return log.read().decode("utf-8", "replace")


@contextlib.contextmanager
def course():
    with temp_data_dir() as folder, tempfile.TemporaryDirectory(prefix="lumetra-run-") as runtime:
        point = Course(folder, runtime)
        try:
            yield point
        finally:
            if point.lumetra is not None:
                point.lumetra.__exit__(None, None, None)
