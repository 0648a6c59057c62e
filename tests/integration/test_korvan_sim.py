"""korvan-sim, the stand-in Korvan-Pro: started for real, asked over TCP on 127.0.0.1."""

import os
import re
import signal
import socket
import time
import unittest

from lumetra_testkit import LineReader, free_port, start, temp_data_dir

# Every sim ends by itself after this long, even if a test dies without cleaning up.
SAFETY = ("--max-seconds", "120")

# Field names of each record layout, in wire order, as Lumetra reads them.
KV06 = ["tag", "pass", "distance", "nation", "race", "overall", "category_rank", "sex_rank",
        "bib", "last", "first", "sex", "subcategory", "category", "team", "time", "reserved",
        "status"]
KV05 = ["tag", "pass", "distance", "nation", "overall", "category_rank", "sex_rank", "bib",
        "last", "first", "sex", "subcategory", "category", "team", "time", "reserved", "status"]
KV04 = ["tag", "pass", "overall", "category_rank", "sex_rank", "bib", "last", "first", "sex",
        "subcategory", "category", "team", "time", "reserved", "status"]
RES1_TOKENS = ["lead1", "lead2", "pass", "distance", "nation", "race", "overall",
               "category_rank", "sex_rank", "bib", "last", "first", "sex", "subcategory",
               "category", "team", "time", "reserved", "status"]
INTEGERS = {"pass", "overall", "category_rank", "sex_rank", "bib", "status"}

RUNNERS = (
    "# bib;first;last;team;race;sex;category;sub-category;nation;distance\r\n"
    "101;Jean-Pierre;Dupont de la Tour;AC Lyon;Semi;M;Senior hommes;SEM;FRA;21.0975\r\n"
    "\r\n"
    "102;Zoé;Müller;;;F\n"
    "  103 ; Ana ; Li ; Club X ; 10 km ; F ; Espoir ; ESF ; ESP ; 10.5 \n"
    "104;Marc;Petit;;;M;;SEM\n"
).encode("utf-8")
# What a result for each runner of RUNNERS must carry.
RUNNER_FIELDS = {
    101: {"first": "Jean-Pierre", "last": "Dupont de la Tour", "team": "AC Lyon", "race": "Semi",
          "sex": "M", "category": "Senior hommes", "subcategory": "SEM", "nation": "FRA",
          "distance": 21.0975},
    102: {"first": "Zoé", "last": "Müller", "team": "Independent", "race": "Race", "sex": "F",
          "category": "Senior", "subcategory": "SEF", "nation": "FRA", "distance": 10.0},
    103: {"first": "Ana", "last": "Li", "team": "Club X", "race": "10 km", "sex": "F",
          "category": "Espoir", "subcategory": "ESF", "nation": "ESP", "distance": 10.5},
    104: {"first": "Marc", "last": "Petit", "team": "Independent", "race": "Race", "sex": "M",
          "category": "Senior", "subcategory": "SEM", "nation": "FRA", "distance": 10.0},
}
OPENING_QUERIES = ["GetMode()", "GetUserName()", "GetCompetitionName()", "GetFilename()",
                   "GetVersion()", "GetPrintableVersion()", "GetDetectorList()"]


def passing(bib, time_text="10:15:02.37", detector="3"):
    return f"AddZidClock(1\t{detector}\t{bib}\t1\t{time_text})"


def decode_record(line, layout):
    """The fields of a result answer (bytes) as a dict, read the way Lumetra reads them."""
    text = line.decode("utf-8")
    if layout == "res1":
        assert text.startswith("RES:1\\"), text
        tokens = text[6:].split("\\")
        assert len(tokens) == len(RES1_TOKENS), tokens
        fields = dict(zip(RES1_TOKENS, tokens))
    else:
        names = {"kv04": KV04, "kv05": KV05, "kv06": KV06}[layout]
        values = text.split("\\")
        assert len(values) == len(names), values
        fields = dict(zip(names, values))
        assert fields.pop("tag") == layout, text
        assert all(fields.values()), f"empty text field in {text}"
    for name in INTEGERS:
        fields[name] = int(fields[name])
    if "distance" in fields:
        fields["distance"] = float(fields["distance"])
    return fields


class KorvanTestCase(unittest.TestCase):
    def start_sim(self, *args):
        """Starts the sim on a free port; returns (process, port) from its first line."""
        sim = start("korvan-sim", "--port", "0", *SAFETY, *args)
        self.addCleanup(sim.__exit__)
        first = sim.read_line(timeout=10)
        match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)", first)
        self.assertIsNotNone(match, first)
        return sim, int(match.group(1))

    def connect(self, port, terminator=b"\n"):
        client = LineReader.connect(port, terminator=terminator)
        self.addCleanup(client.close)
        return client

    def ask(self, client, requests, timeout=5):
        """Sends the request lines (CR LF ended) in one write; returns one answer per line."""
        client.sock.sendall(b"".join(_bytes(r) + b"\r\n" for r in requests))
        return [client.read_line(timeout) for _ in requests]

    def runners_file(self):
        path = os.path.join(self.enterContext(temp_data_dir()), "runners.txt")
        with open(path, "wb") as file:
            file.write(RUNNERS)
        return path


def _bytes(text):
    return text if isinstance(text, bytes) else text.encode("utf-8")


class StartAndStopTest(KorvanTestCase):
    def test_first_line_names_the_port_it_listens_on(self):
        port = free_port()
        sim = start("korvan-sim", "--port", port, *SAFETY)
        self.addCleanup(sim.__exit__)
        self.assertEqual(sim.read_line(timeout=10), f"listening on 127.0.0.1:{port}")
        client = self.connect(port)
        self.assertEqual(self.ask(client, ["Ping()"]), [b"NFO:20 Ping"])

    def test_help_exits_0_and_explains_every_option(self):
        with start("korvan-sim", "--help") as sim:
            self.assertEqual(sim.wait(timeout=10), 0)
            text = "\n".join(sim.stdout_lines())
        for option in ("--port", "--mode", "--user", "--competition", "--filename",
                       "--detectors", "--version", "--runners", "--known-bibs", "--layout",
                       "--status", "--record", "--max-seconds", "--crlf", "--close-after",
                       "--close-on-signal", "--silent", "--garbage-every", "--stall-after",
                       "--stall-seconds", "--receive-buffer", "--help"):
            self.assertRegex(text, rf"(?m)^\s+{re.escape(option)}\b", option)
        self.assertIn("Example:", text)

    def test_bad_command_lines_exit_2_with_one_line(self):
        cases = [
            ["--bogus"],
            ["stray"],
            ["--port", "70000"],
            ["--record"],
            ["--layout", "kv07"],
            ["--version", "4,4,0"],
            ["--version", "4,4,0,0,1"],
            ["--version", "4.4.0.0"],
            ["--known-bibs", "50-10"],
            ["--known-bibs", "7"],
            ["--close-after", "0"],
            ["--garbage-every", "x"],
            ["--competition", ""],
            ["--competition", "two\nlines"],
            ["--crlf=yes"],
            ["--silent", "--garbage-every", "3"],
            ["--stall-after", "0"],
            ["--stall-seconds", "0"],
            ["--receive-buffer", "10"],
        ]
        for args in cases:
            with self.subTest(args=args), start("korvan-sim", "--port", "0", *args) as sim:
                self.assertEqual(sim.wait(timeout=10), 2)
                self.assertEqual(sim.stdout_lines(), [])
                errors = sim.stderr_text().splitlines()
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith("korvan-sim: "), errors[0])

    def test_unusable_runners_file_or_port_is_a_one_line_failure(self):
        folder = self.enterContext(temp_data_dir())
        cases = {
            "missing file": None,
            "backslash in a name": b"1;Jean;Du\\Pont\n",
            "bib twice": b"1;Jean;Dupont\n1;Paul;Durand\n",
            "bib not a number": b"A1;Jean;Dupont\n",
            "too few fields": b"1;Jean\n",
            "empty last name": b"1;Jean; \n",
            "sex too wide": b"1;Jean;Dupont;;;" + b"M" * 20 + b"\n",
            "bad distance": b"1;Jean;Dupont;;;M;;;;ten\n",
        }
        for name, content in cases.items():
            with self.subTest(name):
                path = os.path.join(folder, name.replace(" ", "-") + ".txt")
                if content is not None:
                    with open(path, "wb") as file:
                        file.write(content)
                with start("korvan-sim", "--port", "0", "--runners", path) as sim:
                    self.assertEqual(sim.wait(timeout=10), 1)
                    errors = sim.stderr_text().splitlines()
                    self.assertEqual(len(errors), 1, errors)
                    self.assertIn(path, errors[0])
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            with start("korvan-sim", "--port", taken.getsockname()[1]) as sim:
                self.assertEqual(sim.wait(timeout=10), 1)
                self.assertEqual(len(sim.stderr_text().splitlines()), 1, sim.stderr_text())

    def test_sigterm_and_sigint_end_it_with_status_0(self):
        cases = [
            ("waiting for a client", signal.SIGTERM, False, ()),
            ("serving a client", signal.SIGTERM, True, ()),
            ("silent to a client", signal.SIGTERM, True, ("--silent",)),
            ("interrupted", signal.SIGINT, True, ("--close-on-signal",)),
        ]
        for name, signum, connected, args in cases:
            with self.subTest(name):
                sim, port = self.start_sim(*args)
                if connected:
                    client = self.connect(port)
                    self.assertEqual(sim.read_line(timeout=10), "client 1 connected")
                    client.sock.sendall(b"Ping()\r\n")
                time.sleep(0.3)
                started = time.monotonic()
                os.kill(sim.pid, signum)
                self.assertEqual(sim.wait(timeout=10), 0)
                self.assertLess(time.monotonic() - started, 3)
                self.assertTrue(sim.stdout_lines()[-1].startswith("stopped: "))

    def test_max_seconds_ends_it_by_itself(self):
        with start("korvan-sim", "--port", "0", "--max-seconds", "1") as sim:
            started = time.monotonic()
            self.assertEqual(sim.wait(timeout=10), 0)
            self.assertLess(time.monotonic() - started, 5)


class InformationTest(KorvanTestCase):
    def test_opening_queries_and_ping_get_nfo_answers_with_their_codes(self):
        cases = [
            ((), ["NFO:24 Korvan-Pro", "NFO:25 operator", "NFO:5 Test race", "NFO:6 race.kvp",
                  "NFO:27 4,4,0,0", "NFO:28 4.4.0.0", "NFO:7 1,2,3", "NFO:20 Ping"]),
            (("--mode", "Server", "--user", "Équipe chrono", "--competition", "Marathon 2024",
              "--filename", "city 10k.kvp", "--detectors", "1 Start;5 Finish",
              "--version", "4,3,9,0"),
             ["NFO:24 Server", "NFO:25 Équipe chrono", "NFO:5 Marathon 2024",
              "NFO:6 city 10k.kvp", "NFO:27 4,3,9,0", "NFO:28 4.3.9.0",
              "NFO:7 1 Start;5 Finish", "NFO:20 Ping"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                sim, port = self.start_sim(*args)
                client = self.connect(port)
                answers = self.ask(client, OPENING_QUERIES + ["Ping()"])
                self.assertEqual([a.decode("utf-8") for a in answers], expected)

    def test_a_bare_lf_ends_a_request_and_crlf_ends_answers_with_cr_lf(self):
        cases = [((), b"\n", b"NFO:27 4,4,0,0"), (("--crlf",), b"\r\n", b"NFO:27 4,4,0,0")]
        for args, terminator, expected in cases:
            with self.subTest(args=args):
                sim, port = self.start_sim(*args)
                client = self.connect(port, terminator=terminator)
                client.sock.sendall(b"GetVersion()\nPing()\n")
                self.assertEqual(client.read_line(5), expected)
                self.assertEqual(client.read_line(5), b"NFO:20 Ping")
                self.assertEqual(client.read_for(0.2), [])
                self.assertEqual(client.buffer, b"")

    def test_requests_it_does_not_know_get_err_103(self):
        sim, port = self.start_sim("--known-bibs", "1-10")
        client = self.connect(port)
        requests = ["Bogus()", "ping()", "GetMode", "GetMode() ", " GetMode()", "", "Ping(1)",
                    "AddZidClock", "AddZidClock(1\t3\t5\t1\t10:00:00.00", "GetRacesList()"]
        self.assertEqual(self.ask(client, requests), [b"ERR:103"] * len(requests))


class ResultTest(KorvanTestCase):
    def test_a_known_bib_gets_a_result_record_in_each_layout(self):
        runners = self.runners_file()
        for layout in ("kv04", "kv05", "kv06", "res1"):
            with self.subTest(layout=layout):
                sim, port = self.start_sim("--runners", runners, "--layout", layout)
                client = self.connect(port)
                answers = self.ask(client, [passing(bib, detector="7") for bib in RUNNER_FIELDS])
                for bib, answer in zip(RUNNER_FIELDS, answers):
                    fields = decode_record(answer, layout)
                    self.assertEqual(fields["bib"], bib)
                    self.assertEqual(fields["pass"], 1)
                    self.assertEqual(fields["status"], 3)
                    self.assertEqual(fields["time"], "10:15:02")
                    self.assertNotEqual(fields["reserved"], "")
                    expected = dict(RUNNER_FIELDS[bib])
                    if layout == "kv04":
                        del expected["distance"], expected["nation"], expected["race"]
                    elif layout == "kv05":
                        del expected["race"]
                    distance = expected.pop("distance", None)
                    if distance is not None:
                        self.assertAlmostEqual(fields["distance"], distance, places=3)
                    self.assertEqual({name: fields[name] for name in expected}, expected)
                    if layout == "kv04":
                        self.assertNotIn("distance", fields)
                    if layout == "res1":
                        self.assertEqual((fields["lead1"], fields["lead2"]),
                                         ("7", "10:15:02.37"))

    def test_passes_and_ranks_follow_the_order_of_arrival_for_the_whole_run(self):
        sim, port = self.start_sim("--runners", self.runners_file(), "--layout", "kv06")
        # bib: (pass, overall, sex rank, category rank); 101, 104 are M/SEM, 102 F/SEF, 103 F/ESF.
        first_connection = [
            (101, (1, 1, 1, 1)),
            (102, (1, 2, 1, 1)),
            (103, (1, 3, 2, 1)),
            (104, (1, 4, 2, 2)),
            (101, (2, 1, 1, 1)),
        ]
        second_connection = [
            (103, (2, 2, 1, 1)),
            (101, (3, 1, 1, 1)),
            (104, (2, 3, 2, 2)),
        ]
        for sequence in (first_connection, second_connection):
            with self.connect(port) as client:
                answers = self.ask(client, [passing(bib) for bib, _ in sequence])
            for (bib, place), answer in zip(sequence, answers):
                fields = decode_record(answer, "kv06")
                self.assertEqual((fields["bib"], fields["pass"], fields["overall"],
                                  fields["sex_rank"], fields["category_rank"]), (bib, *place))

    def test_unknown_bibs_get_err_202_and_malformed_passings_err_104(self):
        sim, port = self.start_sim("--known-bibs", "10-20")
        client = self.connect(port)
        cases = [
            (passing(9), b"ERR:202"),
            (passing(21), b"ERR:202"),
            (passing(123456), b"ERR:202"),
            (passing("A12"), b"ERR:202"),
            (passing("-10"), b"ERR:202"),
            (passing(""), b"ERR:202"),
            ("AddZidClock(1\t3\t12\t1)", b"ERR:104"),
            ("AddZidClock(1\t3\t12\t1\t10:00:00.00\tmore)", b"ERR:104"),
            ("AddZidClock(1 3 12 1 10:00:00.00)", b"ERR:104"),
            (passing(12, "10h15"), b"ERR:104"),
            (passing(12, "10:61:00.00"), b"ERR:104"),
            (passing(12, ""), b"ERR:104"),
        ]
        answers = self.ask(client, [request for request, _ in cases])
        self.assertEqual(answers, [expected for _, expected in cases])
        # None of them counted: the first real passing of bib 12 is its pass 1, rank 1.
        fields = decode_record(self.ask(client, [passing(12)])[0], "kv06")
        self.assertEqual((fields["pass"], fields["overall"]), (1, 1))

    def test_known_bibs_make_up_runners_and_the_runners_file_wins(self):
        sim, port = self.start_sim("--known-bibs", "100-200", "--runners", self.runners_file())
        client = self.connect(port)
        odd, even, listed = (decode_record(answer, "kv06") for answer in
                             self.ask(client, [passing(151), passing(152), passing(103)]))
        self.assertEqual((odd["bib"], odd["sex"], odd["subcategory"]), (151, "M", "SEM"))
        self.assertEqual((even["bib"], even["sex"], even["subcategory"]), (152, "F", "SEF"))
        for fields in (odd, even):
            self.assertTrue(fields["first"] and fields["last"] and fields["team"])
        self.assertEqual((listed["first"], listed["last"]), ("Ana", "Li"))
        # The same bib gets the same made-up runner on every run.
        sim2, port2 = self.start_sim("--known-bibs", "151-151")
        again = decode_record(self.ask(self.connect(port2), [passing(151)])[0], "kv06")
        self.assertEqual((again["first"], again["last"], again["team"]),
                         (odd["first"], odd["last"], odd["team"]))

    def test_time_field_from_each_time_form_and_status_option(self):
        seconds = 1718445302
        cases = [
            ("10:15:02.37", "10:15:02"),
            ("25:00:01.05", "25:00:01"),
            ("7:05:09.1", "07:05:09"),
            ("00:00:00.00", "00:00:00"),
            (f"{seconds}.5", time.strftime("%H:%M:%S", time.localtime(seconds))),
        ]
        sim, port = self.start_sim("--known-bibs", "1-99", "--layout", "kv04", "--status", "-8")
        client = self.connect(port)
        answers = self.ask(client, [passing(n + 1, text) for n, (text, _) in enumerate(cases)])
        for (text, expected), answer in zip(cases, answers):
            with self.subTest(text):
                fields = decode_record(answer, "kv04")
                self.assertEqual(fields["time"], expected)
                self.assertEqual(fields["status"], -8)


class RecordAndFaultTest(KorvanTestCase):
    def record_path(self, content=b""):
        path = os.path.join(self.enterContext(temp_data_dir()), "received.txt")
        with open(path, "wb") as file:
            file.write(content)
        return path

    def test_record_holds_exactly_the_received_lines(self):
        path = self.record_path(b"earlier run\n")
        sim, port = self.start_sim("--record", path, "--known-bibs", "1-9")
        lines = [b"GetMode()", passing(5).encode(), b"Ping()", b"with\rinner CR",
                 "Zoé \x01".encode(), b"", b"AddZidClock(1\t3\t5\t1\t1718445302.5)"]
        with self.connect(port) as client:
            # One line cut across writes, one ended by a bare LF, the rest by CR LF.
            wire = b"".join(line + b"\r\n" for line in lines[:4]) + lines[4] + b"\n"
            client.sock.sendall(wire[:7])
            time.sleep(0.05)
            client.sock.sendall(wire[7:])
            self.assertEqual(len(client.read_for(0.5)), 5)
        with self.connect(port) as client:
            self.assertEqual(len(self.ask(client, lines[5:])), 2)
            client.sock.sendall(b"unfinished line")
        self.assertEqual(sim.stop(timeout=10), 0)
        with open(path, "rb") as file:
            self.assertEqual(file.read(), b"earlier run\n" + b"".join(l + b"\n" for l in lines))

    def test_an_endless_line_is_cut_and_answered_once(self):
        path = self.record_path()
        sim, port = self.start_sim("--record", path)
        client = self.connect(port)
        client.sock.sendall(b"x" * 1_000_000 + b"\r\nPing()\r\n")
        self.assertEqual(client.read_line(10), b"ERR:103")
        self.assertEqual(client.read_line(10), b"NFO:20 Ping")
        with open(path, "rb") as file:
            self.assertEqual(file.read(), b"x" * 65536 + b"\nPing()\n")

    def test_close_after_ends_the_first_connection_only(self):
        path = self.record_path()
        sim, port = self.start_sim("--close-after", "3", "--record", path)
        with self.connect(port) as client:
            client.sock.sendall(b"Ping()\r\n" * 5)
            self.assertEqual(client.read_until_closed(10), [b"NFO:20 Ping"] * 3)
        with self.connect(port) as client:
            self.assertEqual(self.ask(client, ["GetVersion()"] * 5), [b"NFO:27 4,4,0,0"] * 5)
        with open(path, "rb") as file:
            self.assertEqual(file.read(), b"Ping()\n" * 3 + b"GetVersion()\n" * 5)

    def test_sigusr1_closes_the_current_connection_only_with_close_on_signal(self):
        sim, port = self.start_sim("--close-on-signal")
        for number in (1, 2):
            client = self.connect(port)
            self.assertEqual(sim.read_line(timeout=10), f"client {number} connected")
            self.assertEqual(self.ask(client, ["Ping()"]), [b"NFO:20 Ping"])
            os.kill(sim.pid, signal.SIGUSR1)
            self.assertEqual(client.read_until_closed(5), [])
            self.assertIn("closed on SIGUSR1", sim.read_line(timeout=10))
        # Without the option the signal changes nothing.
        plain, plain_port = self.start_sim()
        client = self.connect(plain_port)
        self.assertEqual(plain.read_line(timeout=10), "client 1 connected")
        os.kill(plain.pid, signal.SIGUSR1)
        self.assertEqual(client.read_for(0.5), [])
        self.assertFalse(client.closed)
        self.assertEqual(self.ask(client, ["Ping()"]), [b"NFO:20 Ping"])

    def test_garbage_every_cycles_through_the_faults(self):
        sim, port = self.start_sim("--garbage-every", "2")
        client = self.connect(port)
        answers = self.ask(client, ["GetVersion()"] * 12)
        self.assertEqual(answers[0::2], [b"NFO:27 4,4,0,0"] * 6)

        def kind(answer):
            if len(answer) > 4096:
                return "long"
            if any(byte < 0x20 or byte >= 0x7F for byte in answer):
                return "binary"
            if re.fullmatch(rb"NFO:\d+\S+", answer):
                return "nfo without space"
            if re.fullmatch(rb"ERR:\D*", answer):
                return "err without number"
            if answer.startswith(b"RES:1") and len(answer[6:].split(b"\\")) < 19:
                return "short res"
            return "valid"

        cycle = ["binary", "long", "nfo without space", "err without number", "short res"]
        self.assertEqual([kind(answer) for answer in answers[1::2]], (cycle * 2)[:6])

    def test_silent_records_and_never_answers(self):
        path = self.record_path()
        sim, port = self.start_sim("--silent", "--record", path)
        client = self.connect(port)
        client.sock.sendall(b"GetMode()\r\nPing()\r\n")
        self.assertEqual(client.read_for(1.0), [])
        self.assertEqual(client.buffer, b"")
        self.assertFalse(client.closed)
        with open(path, "rb") as file:
            self.assertEqual(file.read(), b"GetMode()\nPing()\n")

    def test_stall_after_pauses_reading_then_takes_everything_sent_meanwhile(self):
        path = self.record_path()
        sim, port = self.start_sim("--stall-after", "2", "--stall-seconds", "2",
                                   "--receive-buffer", "4096", "--record", path)
        client = self.connect(port)
        self.assertEqual(sim.read_line(timeout=10), "client 1 connected")
        self.assertEqual(self.ask(client, ["Ping()", "GetMode()"]),
                         [b"NFO:20 Ping", b"NFO:24 Korvan-Pro"])
        self.assertEqual(sim.read_line(timeout=10), "client 1: reading paused for 2 s after 2 lines")
        # More than the buffers hold: the sender finds no room while the pause lasts. (The
        # sender's own buffer is kept small too; on loopback it would grow to megabytes.)
        client.sock.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 16384)
        client.sock.setblocking(False)
        line = b"AddZidClock(1\t" + b"D" * 200 + b"\t7\t1\t10:00:00.00)\r\n"
        pending = line * 2000
        started = time.monotonic()
        while pending and time.monotonic() - started < 1.0:
            try:
                pending = pending[client.sock.send(pending):]
            except BlockingIOError:
                time.sleep(0.01)
        self.assertTrue(pending, "the paused peer took everything")
        client.sock.setblocking(True)
        client.sock.sendall(pending)
        self.assertEqual(sim.read_line(timeout=10), "client 1: reading again")
        self.assertEqual(len(client.read_for(2.0)), 2000)
        with open(path, "rb") as file:
            self.assertEqual(file.read(), b"Ping()\nGetMode()\n" + (line[:-2] + b"\n") * 2000)

    def test_one_client_at_a_time(self):
        sim, port = self.start_sim()
        first = self.connect(port)
        self.assertEqual(self.ask(first, ["Ping()"]), [b"NFO:20 Ping"])
        second = self.connect(port)
        second.sock.sendall(b"GetVersion()\r\n")
        self.assertEqual(second.read_for(0.5), [])
        first.close()
        self.assertEqual(second.read_line(5), b"NFO:27 4,4,0,0")


if __name__ == "__main__":
    unittest.main()
