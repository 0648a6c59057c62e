"""lumetra --headless runs the background lines export from its settings and uploads the
archive to a real FTP server (pyftpdlib on 127.0.0.1)."""

import os
import subprocess
import tempfile
import time
import unittest
import zipfile

from lumetra_course import course, start_sim, write_chip_table, write_settings

FTP_SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ftp",
                          "ftp_test_server.py")


def start_ftp(root):
    server = subprocess.Popen(["/usr/bin/python3", FTP_SERVER, "--root", root, "--user", "timer",
                               "--password", "s3cret"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(server.stdout.readline().strip())
    return server, port


def add_background_export(folder, exports, ftp_port):
    with open(os.path.join(folder, "Lumetra.ini"), "a", newline="") as ini:
        ini.write("[ExportDetectionLines]\r\n"
                  "Delta=00:00:00.01\r\n"
                  f"ExportPath={exports}\r\n"
                  "GenericFilename=race\r\n"
                  "BZip=1\r\n"
                  "BFtpExport=1\r\n"
                  "FtpServersList=gone\\course\r\n"
                  "[ExportDetectionLines.BackgroundExport]\r\n"
                  "BExport=1\r\n"
                  "ExportPeriodMinutes=1\r\n")
    with open(os.path.join(folder, "FtpServers.dat"), "w", newline="") as servers:
        servers.write(f"course\t127.0.0.1:{ftp_port}\ttimer\ts3cret\t\r\n")


def wait_for_file(path, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path):
            return True
        time.sleep(0.2)
    return False


class BackgroundExportTest(unittest.TestCase):

    def test_archive_of_the_recorded_detections_reaches_the_ftp_server(self):
        with course() as point, tempfile.TemporaryDirectory(prefix="lumetra-ftp-") as root:
            server, ftp_port = start_ftp(root)
            try:
                exports = os.path.join(point.folder, "exports")
                write_chip_table(point.folder, runners=20)
                sim, box_port = start_sim("--count", "40", "--rate", "20", "--runners", "20",
                                          "--first-chip", "1000", "--type1-share", "0",
                                          "--repeat-share", "0")
                with sim:
                    write_settings(point.folder, box_port)
                    add_background_export(point.folder, exports, ftp_port)
                    point.start_lumetra()
                    journal = point.wait_for_journal(40, timeout=30)
                    # The first tick arms the schedule; the export follows one minute later.
                    uploaded = os.path.join(root, "race.zip")
                    self.assertTrue(wait_for_file(uploaded, timeout=100), "no archive uploaded")
                    point.wait_for_output("++ Transfert FTP terminé [race.zip]", timeout=20)

                    with zipfile.ZipFile(uploaded) as archive:
                        self.assertIsNone(archive.testzip())
                        names = archive.namelist()
                        lines = []
                        for name in names:
                            self.assertRegex(name, r"^race-.+-\d+\.zid$")
                            lines += archive.read(name).decode().split("\r\n")[:-1]
                    # Every journalled detection is in exactly one passage file: a runner's
                    # reads are more than the 10 ms delta apart.
                    recorded = sorted(line.split("\t", 1)[1] for line in journal)
                    exported = sorted(line.split("\t", 1)[1] for line in lines)
                    self.assertEqual(exported, recorded)
                    self.assertFalse(os.path.exists(uploaded + ".lock"))
                    # Only the archive stays in the export folder.
                    self.assertEqual(os.listdir(exports), ["race.zip"])
                    log = point.log_text()
                    self.assertIn("++ Démarrage transfert FTP [race.zip]", log)
                    self.assertEqual(point.lumetra.stop(timeout=20), 0)
            finally:
                server.kill()
                server.wait(timeout=10)
                server.stdout.close()


if __name__ == "__main__":
    unittest.main()
