"""Shared helpers for the integration tests.

Every helper is bounded: a wait takes a timeout in seconds and raises TimeoutError when it
passes, so no test can hang. Programs come from $LUMETRA_BIN_DIR (default /work/main/build/bin)
and talk only on 127.0.0.1.

    port = free_port()
    with start("ts-connector-sim", "--port", "0") as sim:
        first = sim.read_line(timeout=5)          # a line of its standard output
        with LineReader.connect(port) as reader:  # a TCP client reading CR-ended lines
            line = reader.read_line(timeout=5)
        status = sim.stop(timeout=5)              # SIGTERM, then wait
"""

import contextlib
import os
import queue
import signal
import socket
import subprocess
import tempfile
import threading
import time

BIN_DIR = os.environ.get("LUMETRA_BIN_DIR", "/work/main/build/bin")


def binary(name):
    """Path of a built program; a missing one is an error, never a skipped test."""
    path = os.path.join(BIN_DIR, name)
    if not os.access(path, os.X_OK):
        raise FileNotFoundError(f"{path} is not built (set LUMETRA_BIN_DIR)")
    return path


def free_port():
    """A TCP port of 127.0.0.1 that nothing listens on right now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@contextlib.contextmanager
def temp_data_dir():
    """A fresh folder for LUMETRA_DATA_DIR, removed afterwards; yields its path."""
    with tempfile.TemporaryDirectory(prefix="lumetra-it-") as path:
        yield path


def env_with(**values):
    """A copy of this process's environment with the given variables set."""
    env = dict(os.environ)
    env.update({key: str(value) for key, value in values.items()})
    return env


class Process:
    """A started program. Background threads collect its standard output (as lines) and its
    standard error, so a chatty program never blocks on a full pipe."""

    def __init__(self, args, env=None, cwd=None):
        self.args = list(args)
        self._popen = subprocess.Popen(self.args, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       env=env, cwd=cwd)
        self._lines = queue.Queue()
        self._stdout = []
        self._stderr = bytearray()
        self._threads = [threading.Thread(target=self._collect_stdout, daemon=True),
                         threading.Thread(target=self._collect_stderr, daemon=True)]
        for thread in self._threads:
            thread.start()

    def _collect_stdout(self):
        for raw in self._popen.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            self._stdout.append(line)
            self._lines.put(line)
        self._lines.put(None)

    def _collect_stderr(self):
        for chunk in iter(lambda: self._popen.stderr.read1(65536), b""):
            self._stderr += chunk

    @property
    def pid(self):
        return self._popen.pid

    def read_line(self, timeout):
        """The next line of standard output; EOFError once the output ended."""
        try:
            line = self._lines.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError(f"no output line from {self.args[0]} within {timeout} s") from None
        if line is None:
            self._lines.put(None)
            raise EOFError(f"{self.args[0]} closed its output")
        return line

    def wait(self, timeout):
        """Waits for the program to end by itself; returns its exit status."""
        try:
            status = self._popen.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"{self.args[0]} still runs after {timeout} s") from None
        self._join_output()
        return status

    def stop(self, timeout=10):
        """SIGTERM, then waits for the end; returns the exit status."""
        if self._popen.poll() is None:
            self._popen.send_signal(signal.SIGTERM)
        return self.wait(timeout)

    def kill(self):
        """Ends the program at once if it still runs (clean-up after a failed test)."""
        if self._popen.poll() is None:
            self._popen.kill()
            self._popen.wait(timeout=10)
        self._join_output()

    def _join_output(self):
        for thread in self._threads:
            thread.join(timeout=5)

    def stdout_lines(self):
        return list(self._stdout)

    def stderr_text(self):
        return self._stderr.decode("utf-8", "replace")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        self._popen.stdout.close()
        self._popen.stderr.close()
        return False


def start(name, *args, env=None, cwd=None, prefix=()):
    """Starts a program of BIN_DIR; use it in a with-block (or call kill) to clean up. A prefix
    runs it through another command that then executes it (`ip netns exec NAME`)."""
    return Process([*prefix, binary(name), *map(str, args)], env=env, cwd=cwd)


class LineReader:
    """A TCP client on 127.0.0.1 reading lines that end with a terminator (a carriage return
    by default), every read bounded by a timeout. Lines are returned as bytes without the
    terminator."""

    def __init__(self, sock, terminator=b"\r"):
        self.sock = sock
        self.terminator = terminator
        self.buffer = b""
        self.closed = False
        self.chunks = 0  # receive calls that returned data

    @classmethod
    def connect(cls, port, timeout=5, terminator=b"\r"):
        """Connects, retrying until the timeout while the server is not listening yet."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
                return cls(sock, terminator)
            except (ConnectionRefusedError, socket.timeout):
                if time.monotonic() >= deadline:
                    raise TimeoutError(f"nothing accepts on 127.0.0.1:{port}") from None
                time.sleep(0.05)

    def receive(self, deadline):
        """One receive before the monotonic deadline; False at end of stream or deadline.
        A reset by the peer is raised as ConnectionResetError."""
        left = deadline - time.monotonic()
        if left <= 0 or self.closed:
            return False
        self.sock.settimeout(left)
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            return False
        if not data:
            self.closed = True
            return False
        self.chunks += 1
        self.buffer += data
        return True

    def read_line(self, timeout):
        """The next line; None when the stream ended first; TimeoutError at the deadline."""
        deadline = time.monotonic() + timeout
        while self.terminator not in self.buffer:
            if not self.receive(deadline):
                if self.closed:
                    return None
                raise TimeoutError(f"no complete line within {timeout} s")
        line, self.buffer = self.buffer.split(self.terminator, 1)
        return line

    def read_until_closed(self, timeout):
        """Every line until the peer closes; TimeoutError if it has not closed in time.
        Bytes after the last terminator stay in self.buffer."""
        deadline = time.monotonic() + timeout
        while not self.closed:
            if not self.receive(deadline) and not self.closed:
                raise TimeoutError(f"the peer did not close within {timeout} s")
        return self.take_lines()

    def read_for(self, seconds):
        """Every line that arrives during the given time."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline and self.receive(deadline):
            pass
        return self.take_lines()

    def take_lines(self):
        *lines, self.buffer = self.buffer.split(self.terminator)
        return lines

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
