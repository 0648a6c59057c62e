"""The real lumetra window under Xvfb, driven by the keyboard (xdotool) as an operator would,
between ts-connector-sim and korvan-sim."""

import os
import re
import tempfile
import time
import unittest

from lumetra_course import start_sim, write_chip_table
from lumetra_display import x_display
from lumetra_testkit import env_with, start, temp_data_dir
from test_acquisition import expected_journal


def start_korvan(*args):
    korvan = start("korvan-sim", "--port", "0", "--max-seconds", "300", *args)
    match = re.search(r"listening on 127\.0\.0\.1:(\d+)", korvan.read_line(timeout=10))
    if not match:
        korvan.kill()
        raise AssertionError("korvan-sim did not say its port")
    return korvan, int(match.group(1))


def write_window_settings(folder, box_port, korvan_port):
    with open(os.path.join(folder, "Lumetra.ini"), "w", newline="") as ini:
        ini.write("[Settings]\r\nLogWinLevel=100\r\nGBoxReconnectSeconds=30\r\n"
                  "GTSenseBeepWhenQuit=1\r\n"
                  "[IpicoBoxes]\r\nBoxHost0=127.0.0.1\r\n"
                  f"BoxPort0={box_port}\r\nBoxIdDetector0=1\r\n"
                  "[DirectConnection]\r\nHost=127.0.0.1\r\n"
                  f"Port={korvan_port}\r\nReconnectSeconds=10\r\n")


def journal_lines(folder):
    logs = os.path.join(folder, "logfiles")
    names = sorted(n for n in os.listdir(logs) if n.startswith("Lumetra-") and n.endswith(".dat"))
    assert names, "no journal"
    with open(os.path.join(logs, names[-1]), "rb") as journal:
        data = journal.read()
    assert data == b"" or data.endswith(b"\r\n"), "the journal ends inside a line"
    return [line.decode() for line in data.split(b"\r\n")[:-1]]


def log_text(folder):
    with open(os.path.join(folder, "logfiles", "Lumetra.log"), "rb") as log:
        return log.read().decode("utf-8", "replace")


def read_text(path):
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read()


def wait_until(condition, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.1)
    raise TimeoutError(f"{what} within {timeout} s")


def dismiss_configuration(display, pid):
    """The configuration dialog opens at every start, about 100 ms after the window: Escape
    closes it (Cancel) when it is there."""
    try:
        dialog = display.wait_for_window("Lumetra Configuration", pid=pid, timeout=5)
    except TimeoutError:
        return
    display.key(dialog, "Escape")
    display.wait_gone(dialog, timeout=10)


class WindowTest(unittest.TestCase):

    def test_operator_connects_by_keyboard_and_the_journal_holds_every_detection(self):
        with x_display() as display, temp_data_dir() as folder, \
                tempfile.TemporaryDirectory(prefix="lumetra-run-") as runtime:
            bibs = write_chip_table(folder, runners=10)
            sent = os.path.join(folder, "sent.tsv")
            received = os.path.join(folder, "korvan.txt")
            korvan, korvan_port = start_korvan("--known-bibs", "1-10", "--record", received)
            sim, box_port = start_sim("--runners", "10", "--laps", "3", "--rate", "20",
                                      "--log", sent)
            with korvan, sim:
                write_window_settings(folder, box_port, korvan_port)
                env = env_with(DISPLAY=display.name, LUMETRA_DATA_DIR=folder,
                               XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
                with start("lumetra", env=env) as lumetra:
                    window = display.wait_for_window("^Lumetra$", pid=lumetra.pid, timeout=30)
                    dismiss_configuration(display, lumetra.pid)
                    display.key(window, "F6")  # the race-management link on
                    display.key(window, "F5")  # connect the boxes
                    # The race of 10 runners x 3 laps is sent, and journalled as it comes.
                    wait_until(lambda: os.path.exists(sent) and
                               len(expected_journal(sent, bibs)) >= 30, 60,
                               "the simulator's passings")
                    expected = expected_journal(sent, bibs)
                    wait_until(lambda: journal_lines(folder) == expected, 30,
                               "every passing journalled")
                    wait_until(lambda: read_text(received).count("AddZidClock") == len(expected),
                               30, "every passing at korvan-sim")
                    display.key(window, "ctrl+q")
                    question = display.wait_for_window("^Lumetra$", pid=lumetra.pid,
                                                       timeout=10)
                    display.key(question, "Return")  # "Yes" is the default answer
                    self.assertEqual(lumetra.wait(timeout=30), 0, lumetra.stderr_text())
                self.assertEqual(journal_lines(folder), expected_journal(sent, bibs))
                text = log_text(folder)
                self.assertIn("+ Sortie du module d'acquisition...", text)
                self.assertTrue(text.rstrip().endswith("------------------------ Sortie Lumetra"))

    def test_a_second_start_on_the_same_folder_is_refused_and_pops_the_first_up(self):
        with x_display() as display, temp_data_dir() as folder, \
                tempfile.TemporaryDirectory(prefix="lumetra-run-") as runtime:
            with open(os.path.join(folder, "Lumetra.ini"), "w", newline="") as ini:
                ini.write("[Settings]\r\nLogWinLevel=100\r\n")
            env = env_with(DISPLAY=display.name, LUMETRA_DATA_DIR=folder,
                           XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
            with start("lumetra", env=env) as first:
                display.wait_for_window("^Lumetra$", pid=first.pid, timeout=30)
                dismiss_configuration(display, first.pid)
                with start("lumetra", env=env) as second:
                    message = display.wait_for_window("^Lumetra$", pid=second.pid, timeout=30)
                    wait_until(lambda: "brought to the front by another start" in
                               log_text(folder), 20, "the first window brought to the front")
                    display.key(message, "Return")
                    self.assertEqual(second.wait(timeout=20), 1)
                self.assertEqual(first.stop(timeout=30), 0)  # SIGTERM: exit without a question
            text = log_text(folder)
            self.assertTrue(text.rstrip().endswith("------------------------ Sortie Lumetra"))

    def test_two_course_points_each_bring_up_their_own_window(self):
        with x_display() as display, temp_data_dir() as first_folder, \
                temp_data_dir() as second_folder, \
                tempfile.TemporaryDirectory(prefix="lumetra-run-") as runtime:
            envs = []
            for folder in (first_folder, second_folder):
                with open(os.path.join(folder, "Lumetra.ini"), "w", newline="") as ini:
                    ini.write("[Settings]\r\nLogWinLevel=100\r\n")
                envs.append(env_with(DISPLAY=display.name, LUMETRA_DATA_DIR=folder,
                                     XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb"))
            with start("lumetra", env=envs[0]) as first, start("lumetra", env=envs[1]) as second:
                for running in (first, second):
                    display.wait_for_window("^Lumetra$", pid=running.pid, timeout=30)
                    dismiss_configuration(display, running.pid)
                # A start on the second folder is refused and brings up the second window only.
                with start("lumetra", env=envs[1]) as again:
                    message = display.wait_for_window("^Lumetra$", pid=again.pid, timeout=30)
                    wait_until(lambda: "brought to the front by another start" in
                               log_text(second_folder), 20, "the second window brought up")
                    display.key(message, "Return")
                    self.assertEqual(again.wait(timeout=20), 1)
                self.assertNotIn("brought to the front", log_text(first_folder))
                self.assertEqual(first.stop(timeout=30), 0)
                self.assertEqual(second.stop(timeout=30), 0)


class ConfigureAndInsertTest(unittest.TestCase):

    def test_operator_sets_the_box_port_connects_and_inserts_a_runner_by_hand(self):
        with x_display() as display, temp_data_dir() as folder, \
                tempfile.TemporaryDirectory(prefix="lumetra-run-") as runtime:
            bibs = write_chip_table(folder, runners=5)
            sent = os.path.join(folder, "sent.tsv")
            received = os.path.join(folder, "korvan.txt")
            korvan, korvan_port = start_korvan("--known-bibs", "1-999", "--record", received)
            sim, box_port = start_sim("--runners", "5", "--laps", "1", "--rate", "20",
                                      "--log", sent)
            with korvan, sim:
                # The settings name a port where no box listens: the operator corrects it.
                write_window_settings(folder, 1, korvan_port)
                env = env_with(DISPLAY=display.name, LUMETRA_DATA_DIR=folder,
                               XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
                with start("lumetra", env=env) as lumetra:
                    window = display.wait_for_window("^Lumetra$", pid=lumetra.pid, timeout=30)
                    dialog = display.wait_for_window("Lumetra Configuration", pid=lumetra.pid,
                                                     timeout=10)
                    display.key(dialog, "alt+p", "ctrl+a", *str(box_port), "Return")
                    display.wait_gone(dialog, timeout=10)
                    wait_until(lambda: f"BoxPort0={box_port}" in read_text(
                        os.path.join(folder, "Lumetra.ini")), 10, "the box port saved")
                    display.key(window, "F6")
                    display.key(window, "F5")
                    wait_until(lambda: os.path.exists(sent) and
                               len(expected_journal(sent, bibs)) >= 5, 60,
                               "the simulator's passings")
                    expected = expected_journal(sent, bibs)
                    wait_until(lambda: journal_lines(folder) == expected, 30,
                               "every passing journalled")
                    display.key(window, "ctrl+i")
                    insert = display.wait_for_window("Manual bib number input",
                                                     pid=lumetra.pid, timeout=10)
                    display.key(insert, "ctrl+a", "9", "9", "9", "Return")
                    display.wait_gone(insert, timeout=10)
                    wait_until(lambda: len(journal_lines(folder)) == len(expected) + 1, 20,
                               "the manual passing journalled")
                    manual = journal_lines(folder)[-1].split("\t")
                    self.assertEqual(manual[:4], [str(len(expected) + 1), "1", "999", "1"])
                    wait_until(lambda: "AddZidClock(1\t1\t999\t1\t%s)" % manual[4]
                               in read_text(received), 20,
                               "the manual passing at korvan-sim")
                    display.key(window, "ctrl+q")
                    question = display.wait_for_window("^Lumetra$", pid=lumetra.pid,
                                                       timeout=10)
                    display.key(question, "Return")
                    self.assertEqual(lumetra.wait(timeout=30), 0, lumetra.stderr_text())
                self.assertIn("+++ Added manual detecttion for box 1 at %s for runner 999"
                              % manual[4], log_text(folder))


if __name__ == "__main__":
    unittest.main()
