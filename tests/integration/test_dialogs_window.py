"""The import and export dialogs of the real lumetra window under Xvfb, driven by the keyboard
(xdotool): a box's own file is imported into the running list, then the detection lines are
exported zipped to a real FTP server (pyftpdlib on 127.0.0.1), and the archive read back."""

import os
import tempfile
import time
import unittest
import zipfile

from lumetra_display import x_display
from lumetra_testkit import env_with, start, temp_data_dir
from test_export import start_ftp, wait_for_file
from test_window import dismiss_configuration, log_text, wait_until

RUNNERS = 40


def write_box_file(path):
    """One read per runner of the box's own file, today (the import dialog's first date), and
    the lines the lines export must write for them: one file for the box, in time order."""
    today = time.strftime("%d/%m/%Y")
    expected = []
    with open(path, "w", newline="") as box:
        box.write("not a detection\r\n")
        for n in range(RUNNERS):
            seconds = 10 * 3600 + n * 7
            clock = f"{seconds // 3600:02d}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"
            chip = f"0580{n:02d}"
            box.write(f"{chip};{today} {clock}.250;1;2;3;4\r\n")
            expected.append(f"{n + 1}\t31\t{chip}\t1\t{clock}.25\t1")
    return expected


def write_settings(folder, exports, ftp_port):
    with open(os.path.join(folder, "Lumetra.ini"), "w", newline="") as ini:
        ini.write("[Settings]\r\nLogWinLevel=100\r\n"
                  "[ExportDetectionLines]\r\n"
                  "Delta=00:00:01\r\n"
                  f"ExportPath={exports}\r\n"
                  "GenericFilename=race\r\n"
                  "BZip=1\r\n"
                  "BFtpExport=1\r\n"
                  "FtpServersList=course\r\n")
    with open(os.path.join(folder, "FtpServers.dat"), "w", newline="") as servers:
        servers.write(f"course\t127.0.0.1:{ftp_port}\ttimer\ts3cret\t\r\n")


class DialogsWindowTest(unittest.TestCase):

    def test_imported_box_file_reaches_the_ftp_server_zipped(self):
        with x_display() as display, temp_data_dir() as folder, \
                tempfile.TemporaryDirectory(prefix="lumetra-run-") as runtime, \
                tempfile.TemporaryDirectory(prefix="lumetra-ftp-") as ftp_root:
            server, ftp_port = start_ftp(ftp_root)
            try:
                exports = os.path.join(folder, "exports")
                write_settings(folder, exports, ftp_port)
                box_file = os.path.join(folder, "box.csv")
                expected = write_box_file(box_file)
                env = env_with(DISPLAY=display.name, LUMETRA_DATA_DIR=folder,
                               XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
                with start("lumetra", env=env) as lumetra:
                    window = display.wait_for_window("^Lumetra$", pid=lumetra.pid, timeout=30)
                    dismiss_configuration(display, lumetra.pid)

                    # Import: the file, search, box 31, import, yes.
                    display.key(window, "alt+m")
                    dialog = display.wait_for_window("^Import TimingSense detections$",
                                                     pid=lumetra.pid, timeout=20)
                    display.key(dialog, "alt+f")
                    display.type_text(dialog, box_file)
                    display.key(dialog, "alt+r")
                    time.sleep(1.0)  # a search of 41 lines: its progress window comes and goes
                    display.key(dialog, "alt+b", "Down", "alt+i")
                    question = display.wait_for_window("^Lumetra$", pid=lumetra.pid, timeout=10)
                    display.key(question, "Return")  # Yes is the default answer
                    display.wait_gone(dialog, timeout=20)
                    wait_until(lambda: "+++ Import done" in log_text(folder), 30,
                               "the import done")
                    self.assertIn(f"+++ {RUNNERS} detections to import for box 31",
                                  log_text(folder))

                    # Lines export: filter, export now; the summary box, then close.
                    display.key(window, "alt+n")
                    dialog = display.wait_for_window("^Export des lignes de détection$",
                                                     pid=lumetra.pid, timeout=20)
                    display.key(dialog, "alt+f", "alt+e")
                    summary = display.wait_for_window("^Lumetra$", pid=lumetra.pid, timeout=30)
                    display.key(summary, "Return")
                    display.key(dialog, "Escape")
                    display.wait_gone(dialog, timeout=20)

                    uploaded = os.path.join(ftp_root, "race.zip")
                    self.assertTrue(wait_for_file(uploaded, 30), log_text(folder))
                    wait_until(lambda: "++ Transfert FTP terminé [race.zip]" in log_text(folder),
                               30, "the upload done")
                    with zipfile.ZipFile(uploaded) as archive:
                        self.assertEqual(archive.namelist(), ["race-31-1.zid"])
                        lines = archive.read("race-31-1.zid").decode().split("\r\n")
                    self.assertEqual(lines[:-1], expected)
                    self.assertEqual(lines[-1], "")
                    self.assertEqual(lumetra.stop(timeout=30), 0)
            finally:
                server.terminate()
                server.wait(timeout=10)
                server.stdout.close()


if __name__ == "__main__":
    unittest.main()
