"""A private X display (Xvfb) for the window's end-to-end tests, and keyboard input with xdotool.

    with x_display() as display:
        env = env_with(DISPLAY=display.name)
        window = display.wait_for_window("^Lumetra$", pid=lumetra.pid, timeout=20)
        display.key(window, "F5")

Every wait is bounded. There is no window manager: the window to type into gets the input
focus directly.
"""

import contextlib
import os
import subprocess
import time


class Display:
    def __init__(self, name):
        self.name = name

    def _xdotool(self, *args, timeout=10):
        env = dict(os.environ, DISPLAY=self.name)
        return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                              timeout=timeout)

    def windows(self, name, pid=None):
        args = ["search", "--onlyvisible", "--name", name]
        if pid is not None:
            args = ["search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name]
        found = self._xdotool(*args)
        return [line for line in found.stdout.split() if line.strip()]

    def wait_for_window(self, name, pid=None, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            found = self.windows(name, pid)
            if found:
                return found[-1]
            time.sleep(0.1)
        raise TimeoutError(f"no window named {name!r} within {timeout} s")

    def wait_gone(self, window, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self._xdotool("getwindowname", window).returncode != 0:
                return
            visible = self._xdotool("search", "--onlyvisible", "--name", ".*").stdout.split()
            if window not in visible:
                return
            time.sleep(0.1)
        raise TimeoutError(f"window {window} still there after {timeout} s")

    def key(self, window, *keys):
        """Gives the window the focus, then types the keys (xdotool names: F5, ctrl+q,
        Return, alt+c...)."""
        self._xdotool("windowfocus", "--sync", window)
        time.sleep(0.2)
        result = self._xdotool("key", "--clearmodifiers", "--delay", "80", *keys)
        if result.returncode != 0:
            raise AssertionError(f"xdotool key failed: {result.stderr}")

    def type_text(self, window, text):
        """Gives the window the focus, then types the text character by character."""
        self._xdotool("windowfocus", "--sync", window)
        time.sleep(0.2)
        result = self._xdotool("type", "--clearmodifiers", "--delay", "20", text, timeout=60)
        if result.returncode != 0:
            raise AssertionError(f"xdotool type failed: {result.stderr}")


@contextlib.contextmanager
def x_display():
    """Starts Xvfb on a free display number; yields a Display; stops it."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1600x1000x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        number = b""
        end = time.monotonic() + 15
        while not number.endswith(b"\n"):
            if time.monotonic() > end:
                raise TimeoutError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                raise AssertionError("Xvfb ended at start")
            number += chunk
        yield Display(":" + number.decode().strip())
    finally:
        os.close(read_end)
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
