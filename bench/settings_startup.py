#!/usr/bin/python3
"""Start-up and idle cost of a large settings file, measured from outside.

For each run: a data folder whose Lumetra.ini holds the box settings of a silent simulated
TS Connector plus filler keys up to SIZE megabytes; `lumetra --headless` is started and timed
until its log says "Connection successful"; then its CPU use is sampled over IDLE seconds of
a connected box that sends nothing. Prints every run and the medians.

    bench/settings_startup.py [--bin build/bin] [--size-mb 50] [--runs 5] [--idle 10]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "integration"))
import lumetra_testkit  # noqa: E402
from lumetra_course import Course, start_sim  # noqa: E402


def write_large_settings(folder, port, size_mb):
    """The box settings first, then one section of filler keys of about 100 bytes a line."""
    target = size_mb * 1024 * 1024
    head = ("[Settings]\r\nLogWinLevel=50\r\n"
            "[IpicoBoxes]\r\n"
            f"BoxHost0=127.0.0.1\r\nBoxPort0={port}\r\nBoxIdDetector0=1\r\n"
            "[Filler]\r\n").encode()
    line_body = "x" * 80
    with open(os.path.join(folder, "Lumetra.ini"), "wb") as ini:
        ini.write(head)
        written = len(head)
        n = 0
        while written < target:
            line = f"Key{n:08d}={line_body}\r\n".encode()
            ini.write(line)
            written += len(line)
            n += 1


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def log_says(folder, text):
    path = os.path.join(folder, "logfiles", "Lumetra.log")
    if not os.path.exists(path):
        return False
    with open(path, "rb") as log:
        return text.encode() in log.read()


def one_run(size_mb, idle_seconds):
    with tempfile.TemporaryDirectory(prefix="lumetra-bench-") as folder, \
            tempfile.TemporaryDirectory(prefix="lumetra-bench-run-") as runtime:
        point = Course(folder, runtime)
        sim, port = start_sim("--silent")
        with sim:
            write_large_settings(folder, port, size_mb)
            started = time.monotonic()
            lumetra = subprocess.Popen([lumetra_testkit.binary("lumetra"), "--headless"],
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, env=point.env())
            try:
                deadline = started + 120
                while not log_says(folder, "Connection successful"):
                    if time.monotonic() > deadline:
                        raise TimeoutError("lumetra did not connect within 120 s")
                    time.sleep(0.02)
                connect = time.monotonic() - started
                time.sleep(1)
                before = cpu_seconds(lumetra.pid)
                time.sleep(idle_seconds)
                idle = (cpu_seconds(lumetra.pid) - before) / idle_seconds
            finally:
                lumetra.terminate()
                lumetra.wait(timeout=60)
        return connect, idle


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "bin"))
    parser.add_argument("--size-mb", type=int, default=50)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=int, default=10)
    args = parser.parse_args()
    lumetra_testkit.BIN_DIR = os.path.abspath(args.bin)
    connects, idles = [], []
    for run in range(args.runs):
        connect, idle = one_run(args.size_mb, args.idle)
        connects.append(connect)
        idles.append(idle)
        print(f"run {run + 1}: connected after {connect:.2f} s, idle {100 * idle:.1f}% of a core",
              flush=True)
    print(f"{args.size_mb} MB settings file, {args.runs} runs: connected after median "
          f"{statistics.median(connects):.2f} s; idle median {100 * statistics.median(idles):.1f}%"
          " of one core")


if __name__ == "__main__":
    main()
