"""The real `lumetra import` on a small box file: what it saves, what it prints, how it fails."""

import os
import subprocess
import tempfile
import unittest

from lumetra_testkit import binary, env_with

SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "import",
                      "box-sample.csv")


def run_import(folder, *args):
    return subprocess.run([binary("lumetra"), "import", *args], capture_output=True, text=True,
                          timeout=60, env=env_with(LUMETRA_DATA_DIR=folder, TZ="Europe/Paris"))


class ImportCommandTest(unittest.TestCase):

    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="lumetra-import-")
        self.folder = self._dir.name
        with open(os.path.join(self.folder, "ChipTable.dtb"), "w", newline="") as table:
            table.write("101\t058001\r\n102\t058002\r\n")

    def tearDown(self):
        self._dir.cleanup()

    def test_saves_the_span_purged_and_translated_as_journal_lines(self):
        out = os.path.join(self.folder, "box12")
        result = run_import(self.folder, SAMPLE, "--date", "12/06/2026", "--from", "09:00:00",
                            "--to", "11:00:00", "--box", "12", "--add-hours", "24", "--save", out)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out + ".zid", "rb") as saved:
            self.assertEqual(saved.read(),
                             b"1\t12\t101\t1\t34:00:00.12\t1\r\n"
                             b"2\t12\t102\t1\t34:00:01.00\t1\r\n")
        lines = result.stdout.splitlines()
        self.assertIn("+ Pellion Marker: Start", lines)
        self.assertIn("* 3 detections before purge", lines)
        self.assertIn("* 2 detections after purge (50 ms)", lines)
        self.assertIn("* Ven 12 Juin 2026 - First detection at 10:00:00, last detection at "
                      "11:30:00. Total 4 detections", lines)
        self.assertTrue(any(line.endswith("+++ 24 hours added to detections") for line in lines))
        self.assertTrue(any(line.endswith("+++ File saved") for line in lines))
        self.assertEqual(result.stderr, "")

    def test_bad_arguments_give_one_line_and_status_2(self):
        cases = [
            [SAMPLE, "--save", "x"],
            [SAMPLE, "--date", "31/02/2026", "--save", "x"],
            [SAMPLE, "--date", "12/06/2026"],
            [SAMPLE, "--date", "12/06/2026", "--save", "x", "--add-hours", "12"],
            [SAMPLE, "--date", "12/06/2026", "--save", "x", "--to", "noon"],
            [SAMPLE, "--date", "12/06/2026", "--save", "x", "--colour", "red"],
            ["--date", "12/06/2026", "--save", "x"],
            [SAMPLE, "--date", "12/06/2026", "--save", "x", "--from", "25:00:00"],
            [SAMPLE, "--date", "12/06/2026", "--save", "x", "--from", "11:00:00", "--to",
             "10:00:00"],
        ]
        for args in cases:
            result = run_import(self.folder, *args)
            self.assertEqual(result.returncode, 2, args)
            self.assertEqual(len(result.stderr.splitlines()), 1, args)
            self.assertTrue(result.stderr.startswith("lumetra import: "), result.stderr)

    def test_failures_are_said_once_and_an_existing_output_before_any_reading(self):
        out = os.path.join(self.folder, "taken.zid")
        with open(out, "w") as existing:
            existing.write("keep me")
        # The input does not even exist: the output is refused first.
        taken = run_import(self.folder, os.path.join(self.folder, "none.csv"), "--date",
                           "12/06/2026", "--save", out)
        self.assertEqual(taken.returncode, 1)
        self.assertEqual(taken.stderr.splitlines(),
                         [f"lumetra import: {out} already exists; choose another name or remove "
                          "it first"])
        self.assertNotIn("already exists", taken.stdout)
        self.assertNotIn("none.csv", taken.stdout)

        missing = run_import(self.folder, os.path.join(self.folder, "none.csv"), "--date",
                             "12/06/2026", "--save", os.path.join(self.folder, "new"))
        self.assertEqual(len(missing.stderr.splitlines()), 1, missing.stderr)
        self.assertNotIn("does not exist", missing.stdout)

    def test_invalid_lines_are_counted_and_the_race_day_hours_said(self):
        out = os.path.join(self.folder, "auto")
        result = run_import(self.folder, SAMPLE, "--date", "12/06/2026", "--save", out,
                            "--add-hours")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        # "not a detection", a time without its fraction, the 31st of February.
        self.assertIn("* 3 lines skipped as invalid (neither a detection nor a marker)", lines)
        self.assertIn("* --add-hours 0: 12/06/2026 is not a race day", lines)
        with open(out + ".zid", "rb") as saved:
            self.assertTrue(saved.read().startswith(b"1\t31\t101\t1\t10:00:00.12\t1\r\n"))

    def test_missing_file_existing_output_and_unwritable_output_fail_clearly(self):
        out = os.path.join(self.folder, "out.zid")
        missing = run_import(self.folder, os.path.join(self.folder, "none.csv"), "--date",
                             "12/06/2026", "--save", out)
        self.assertEqual(missing.returncode, 1)
        self.assertIn("cannot read the file", missing.stderr)
        self.assertFalse(os.path.exists(out))

        with open(out, "w") as existing:
            existing.write("keep me")
        again = run_import(self.folder, SAMPLE, "--date", "12/06/2026", "--save", out)
        self.assertEqual(again.returncode, 1)
        self.assertIn("already exists", again.stderr)
        with open(out) as existing:
            self.assertEqual(existing.read(), "keep me")

        blocked = os.path.join(self.folder, "plain")
        open(blocked, "w").close()
        unwritable = run_import(self.folder, SAMPLE, "--date", "12/06/2026", "--save",
                                os.path.join(blocked, "out.zid"))
        self.assertEqual(unwritable.returncode, 1)
        self.assertIn("cannot write", unwritable.stderr)

    def test_nothing_in_the_span_saves_nothing(self):
        out = os.path.join(self.folder, "empty.zid")
        result = run_import(self.folder, SAMPLE, "--date", "14/06/2026", "--save", out)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no detection", result.stderr)
        self.assertIn("* No suitable detection found in selected time range", result.stdout)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
