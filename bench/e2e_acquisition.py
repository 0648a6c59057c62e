#!/usr/bin/python3
"""End-to-end acquisition harness: the real ts-connector-sim and lumetra --headless on
127.0.0.1, measured from outside.

1. Latency: detections at RATE per second for SECONDS; none may be lost; for each one, the
   time from the simulator's send (its --log, CLOCK_REALTIME) to its journal line on disk
   (seen through inotify). Prints the median and the 99th percentile.
2. Burst: 5,000 detections in one line; the rate at which the box thread drains them,
   against the rate that the read loop's pause (GTSenseReadMsDelta, 1 ms) allows.
3. Idle: a connected box that sends nothing; lumetra's CPU use over 10 s.
4. Forwarding: with the direct connection on, the time from a journal line on disk to its
   AddZidClock line arriving at a race-management stand-in (a socket of this harness).
5. Catch-up: the stand-in listens only once 10,000 detections wait for it, while the box goes
   on at 200/s; the time from its connection until every waiting detection has arrived, and
   the send-to-journal latency of the box's detections before and during the catch-up.

With --journal-sync 1 the journal makes each line durable (setting JournalSync) before the
detection goes on; with "both", latency and burst run once with each value, side by side. The
journal lies in a temporary folder: the sync costs what the disk under that folder costs.

    bench/e2e_acquisition.py [--bin build/bin] [--rate 500] [--seconds 60]
                             [--journal-sync 0|1|both]
                             [--only latency,burst,idle,forwarding,catchup]
"""

import argparse
import ctypes
import os
import select
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "integration"))
import lumetra_testkit  # noqa: E402
from lumetra_course import Course, start_sim, write_settings  # noqa: E402

IN_MODIFY = 0x2
libc = ctypes.CDLL("libc.so.6", use_errno=True)


class JournalWatch:
    """Timestamps each journal line when it reaches the file."""

    def __init__(self, path):
        self.fd = libc.inotify_init1(os.O_NONBLOCK)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, path.encode(), IN_MODIFY) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.file = open(path, "rb")
        self.pending = b""
        self.arrivals = []  # (time.time(), line)

    def poll(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        now = time.time()
        if ready:
            try:
                os.read(self.fd, 65536)
            except BlockingIOError:
                pass
        data = self.file.read()
        if data:
            self.pending += data
            *lines, self.pending = self.pending.split(b"\r\n")
            self.arrivals.extend((now, line) for line in lines)

    def wait_for(self, count, timeout):
        end = time.monotonic() + timeout
        while len(self.arrivals) < count and time.monotonic() < end:
            self.poll(0.05)
        return len(self.arrivals) >= count


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class KorvanStandIn:
    """Accepts lumetra's direct connection and timestamps each AddZidClock line."""

    def __init__(self, listen=True, reconnect_seconds=15):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.port = self.server.getsockname()[1]
        self.reconnect_seconds = reconnect_seconds
        self.arrivals = []
        self.lines = []  # the AddZidClock lines, in arrival order
        self.accepted_at = None
        if listen:
            self.listen()

    def listen(self):
        """Until then the port is bound but refuses connections: the link is down."""
        self.server.listen(1)
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        client, _ = self.server.accept()
        self.accepted_at = time.time()
        pending = b""
        while True:
            data = client.recv(65536)
            now = time.time()
            if not data:
                return
            pending += data
            *lines, pending = pending.split(b"\r\n")
            added = [line for line in lines if line.startswith(b"AddZidClock(")]
            self.lines.extend(added)
            self.arrivals.extend(now for _ in added)


def set_journal_sync(folder, value):
    path = os.path.join(folder, "Lumetra.ini")
    with open(path, newline="") as ini:
        text = ini.read()
    with open(path, "w", newline="") as ini:
        ini.write(text.replace("[Settings]\r\n", f"[Settings]\r\nJournalSync={value}\r\n", 1))


def run_course(sim_args, measure, korvan=None, journal_sync=0):
    with tempfile.TemporaryDirectory(prefix="lumetra-e2e-") as folder, \
            tempfile.TemporaryDirectory(prefix="lumetra-e2e-run-") as runtime:
        point = Course(folder, runtime)
        sim, port = start_sim(*sim_args)
        with sim:
            write_settings(folder, port)
            set_journal_sync(folder, journal_sync)
            args = [lumetra_testkit.binary("lumetra"), "--headless"]
            if korvan is not None:
                with open(os.path.join(folder, "Lumetra.ini"), "a", newline="") as ini:
                    ini.write(f"[DirectConnection]\r\nHost=127.0.0.1\r\nPort={korvan.port}\r\n"
                              f"ReconnectSeconds={korvan.reconnect_seconds}\r\n")
                args.append("--direct")
            # Its output goes nowhere: a reader of it would take the processor from the
            # measurement.
            lumetra = subprocess.Popen(args,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, env=point.env())
            point.lumetra = lumetra
            try:
                end = time.monotonic() + 30
                while "Connection successful" not in (
                        point.log_text() if os.path.exists(
                            os.path.join(folder, "logfiles", "Lumetra.log")) else ""):
                    if time.monotonic() > end:
                        raise TimeoutError("lumetra did not connect")
                    time.sleep(0.05)
                result = measure(point, sim)
            finally:
                lumetra.terminate()
                lumetra.wait(timeout=30)
                point.lumetra = None
        return result


def latency(rate, seconds, journal_sync=0):
    count = rate * seconds
    sent_log = tempfile.mktemp(prefix="lumetra-e2e-sent-")

    def measure(point, sim):
        watch = JournalWatch(point.journal_path())
        watch.wait_for(count, timeout=seconds + 30)
        sim.wait(timeout=30)
        return watch.arrivals

    arrivals = run_course(["--rate", rate, "--count", count, "--runners", 5000,
                           "--laps", count // 5000 + 1,
                           "--type1-share", 0, "--repeat-share", 0, "--log", sent_log],
                          measure, journal_sync=journal_sync)
    with open(sent_log) as log:
        sent = [int(line.split("\t", 1)[0]) / 1e6 for line in log]
    os.unlink(sent_log)
    delays = sorted((arrival - sent_at) * 1000 for (arrival, _), sent_at in zip(arrivals, sent))
    p99 = delays[int(len(delays) * 0.99) - 1] if delays else float("nan")
    median = statistics.median(delays) if delays else float("nan")
    print(f"latency (JournalSync={journal_sync}): {len(sent)} sent, {len(arrivals)} journalled "
          f"({len(sent) - len(arrivals)} lost) at {rate}/s for {seconds} s")
    print(f"latency (JournalSync={journal_sync}): send to journal line on disk: "
          f"median {median:.2f} ms, p99 {p99:.2f} ms, max {delays[-1] if delays else 0:.2f} ms")
    return median, p99


def burst(size, journal_sync=0):
    def measure(point, sim):
        # Polled every 20 ms, not watched: the watcher must not take the box thread's processor.
        path = point.journal_path()
        first = last = None
        end = time.monotonic() + 120
        while time.monotonic() < end:
            with open(path, "rb") as journal:
                lines = journal.read().count(b"\r\n")
            now = time.monotonic()
            if lines >= 1 and first is None:
                first = (now, lines)
            if lines >= size:
                last = (now, lines)
                break
            time.sleep(0.02)
        return first, last

    first, last = run_course(["--burst", size, "--count", size, "--rate", 1, "--runners", size,
                              "--type1-share", 0, "--repeat-share", 0], measure,
                             journal_sync=journal_sync)
    span = last[0] - first[0]
    drained = (last[1] - first[1]) / span
    # What the loop's pause allows: one detection per turn of sleep(1 ms).
    turns = 2000
    pause = struct.pack("ll", 0, 1_000_000)
    start = time.perf_counter()
    for _ in range(turns):
        libc.nanosleep(pause, None)
    allowed = turns / (time.perf_counter() - start)
    print(f"burst (JournalSync={journal_sync}): {size} detections of one line drained in "
          f"{span:.2f} s: {drained:.0f}/s; the 1 ms pause allows {allowed:.0f}/s here "
          f"({100 * drained / allowed:.0f}%; nominal 1000/s: {drained / 10:.0f}%)")
    return drained


def idle(seconds=10):
    def measure(point, sim):
        time.sleep(1)
        before = cpu_seconds(point.lumetra.pid)
        time.sleep(seconds)
        return (cpu_seconds(point.lumetra.pid) - before) / seconds

    share = run_course(["--silent"], measure)
    print(f"idle: a connected silent box costs {100 * share:.2f}% of one core")


def forwarding(rate, seconds):
    count = rate * seconds
    korvan = KorvanStandIn()

    def measure(point, sim):
        watch = JournalWatch(point.journal_path())
        watch.wait_for(count, timeout=seconds + 30)
        end = time.monotonic() + 10
        while len(korvan.arrivals) < count and time.monotonic() < end:
            time.sleep(0.05)
        return watch.arrivals

    # The link comes up before the first detection: the simulator waits for its client, and
    # lumetra switches the link on right after connecting the box.
    journal = run_course(["--rate", rate, "--count", count, "--runners", 5000,
                          "--laps", count // 5000 + 1, "--type1-share", 0, "--repeat-share", 0],
                         measure, korvan)
    sent = korvan.arrivals
    # Detections recorded before the link came up are not forwarded: pair from the end.
    n = min(len(journal), len(sent))
    pairs = list(zip(journal[len(journal) - n:], sent[len(sent) - n:]))
    delays = sorted((sent_at - on_disk) * 1000 for (on_disk, _), sent_at in pairs)
    p99 = delays[int(len(delays) * 0.99) - 1]
    print(f"forwarding: {len(journal)} journalled, {len(sent)} AddZidClock received at {rate}/s")
    print(f"forwarding: journal line on disk to AddZidClock received: median "
          f"{statistics.median(delays):.2f} ms, p99 {p99:.2f} ms")


def catch_up(rate=200, waiting=10000):
    """The stand-in comes once `waiting` detections wait; the box goes on at `rate`."""
    fill_seconds = waiting // rate
    count = rate * (fill_seconds + 30)
    sent_log = tempfile.mktemp(prefix="lumetra-e2e-sent-")
    korvan = KorvanStandIn(listen=False, reconnect_seconds=1)

    def measure(point, sim):
        watch = JournalWatch(point.journal_path())
        watch.wait_for(waiting, timeout=fill_seconds + 30)
        korvan.listen()
        end = time.monotonic() + 30
        while korvan.accepted_at is None and time.monotonic() < end:
            watch.poll(0.05)
        accepted = korvan.accepted_at
        # Every line journalled before the link came back waited for it.
        before = [line for at, line in watch.arrivals if at < accepted]
        wanted = {b"AddZidClock(1\t" + b"\t".join(line.split(b"\t")[1:5]) + b")"
                  for line in before}
        done_at = None
        end = time.monotonic() + 60
        while done_at is None and time.monotonic() < end:
            watch.poll(0.05)
            got = set(korvan.lines)
            if wanted <= got:
                last = max(i for i, line in enumerate(korvan.lines) if line in wanted)
                done_at = korvan.arrivals[last]
        watch.wait_for(count, timeout=60)
        sim.wait(timeout=60)
        return watch.arrivals, accepted, done_at, len(before)

    arrivals, accepted, done_at, waited = run_course(
        ["--rate", rate, "--count", count, "--runners", 5000, "--laps", count // 5000 + 1,
         "--type1-share", 0, "--repeat-share", 0, "--log", sent_log], measure, korvan)
    with open(sent_log) as log:
        sent = [int(line.split("\t", 1)[0]) / 1e6 for line in log]
    os.unlink(sent_log)
    if done_at is None:
        print(f"catch-up: {waited} waiting detections NOT all received within 60 s")
        return
    print(f"catch-up: {waited} waiting detections received {done_at - accepted:.2f} s after the "
          f"link came back, the box streaming {rate}/s")

    def delays(start, stop):
        values = sorted((arrival - sent_at) * 1000 for (arrival, _), sent_at in
                        zip(arrivals, sent) if start <= sent_at < stop)
        return statistics.median(values), values[int(len(values) * 0.99) - 1], len(values)

    steady = delays(accepted - 20, accepted)
    during = delays(accepted, max(done_at, accepted + 5))
    print(f"catch-up: send to journal line on disk, 20 s before the link: median "
          f"{steady[0]:.2f} ms, p99 {steady[1]:.2f} ms ({steady[2]} detections); during the "
          f"catch-up: median {during[0]:.2f} ms, p99 {during[1]:.2f} ms ({during[2]})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "bin"))
    parser.add_argument("--rate", type=int, default=500)
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--journal-sync", choices=["0", "1", "both"], default="0")
    parser.add_argument("--only", default="latency,burst,idle,forwarding,catchup",
                        help="comma-separated parts to run")
    args = parser.parse_args()
    lumetra_testkit.BIN_DIR = os.path.abspath(args.bin)
    parts = set(args.only.split(","))
    syncs = [0, 1] if args.journal_sync == "both" else [int(args.journal_sync)]
    latencies = {}
    bursts = {}
    for sync in syncs:
        if "latency" in parts:
            latencies[sync] = latency(args.rate, args.seconds, sync)
        if "burst" in parts:
            bursts[sync] = burst(5000, sync)
    if len(syncs) == 2 and latencies:
        (m0, p0), (m1, p1) = latencies[0], latencies[1]
        print(f"JournalSync cost: latency median {m0:.2f} -> {m1:.2f} ms, "
              f"p99 {p0:.2f} -> {p1:.2f} ms")
    if len(syncs) == 2 and bursts:
        print(f"JournalSync cost: burst {bursts[0]:.0f}/s -> {bursts[1]:.0f}/s "
              f"({100 * bursts[1] / bursts[0]:.0f}%)")
    if "idle" in parts:
        idle()
    if "forwarding" in parts:
        forwarding(args.rate, args.seconds)
    if "catchup" in parts:
        catch_up()


if __name__ == "__main__":
    main()
