"""The Debian package as a machine gets it: built by CPack from the existing build folder,
listed, extracted into a temporary root, its programs run, its desktop entry, AppStream file,
manual pages and service unit checked with their own tools, and the service's command line run
against the simulated box with a test socket standing in for systemd's notify socket."""

import os
import re
import shlex
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "integration"))
from lumetra_course import SIM_READY, write_chip_table, write_settings  # noqa: E402
from lumetra_testkit import Process  # noqa: E402

BUILD_DIR = os.environ.get("LUMETRA_BUILD_DIR", "/work/main/build")
SOURCE_DIR = os.environ.get("LUMETRA_SOURCE_DIR",
                            os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
APP_ID = "com.veltrix.Lumetra"
UNIT = "usr/lib/systemd/system/lumetra-headless.service"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)

WITH_WINDOW = os.environ.get("LUMETRA_GUI", "1") == "1"
DESKTOP_FILES = {
    f"usr/share/applications/{APP_ID}.desktop",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml",
    f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
} | {f"usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES}
EXPECTED_FILES = {
    "etc/default/lumetra",
    "usr/bin/lumetra",
    "usr/bin/ts-connector-sim",
    "usr/bin/korvan-sim",
    UNIT,
    "usr/lib/sysusers.d/lumetra.conf",
    "usr/lib/tmpfiles.d/lumetra.conf",
    "usr/share/man/man1/lumetra.1.gz",
    "usr/share/man/man1/ts-connector-sim.1.gz",
    "usr/share/man/man1/korvan-sim.1.gz",
    "usr/share/doc/lumetra/README.md",
} | (DESKTOP_FILES if WITH_WINDOW else set())

package = None  # the .deb built once for every test of this module
root = None     # where it was extracted
_work = None


def project_version():
    with open(os.path.join(SOURCE_DIR, "CMakeLists.txt")) as lists:
        match = re.search(r"project\(Lumetra VERSION ([0-9.]+)", lists.read())
    return match.group(1)


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def setUpModule():
    """cpack of the build folder that ctest runs in: what is built is packed, nothing is
    rebuilt (the programs are already there when the tests run)."""
    global package, root, _work
    _work = tempfile.TemporaryDirectory(prefix="lumetra-pkg-")
    out = os.path.join(_work.name, "out")
    made = run(["cpack", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", out])
    if made.returncode != 0:
        raise AssertionError(f"cpack failed:\n{made.stdout}\n{made.stderr}")
    debs = [name for name in os.listdir(out) if name.endswith(".deb")]
    assert len(debs) == 1, debs
    package = os.path.join(out, debs[0])
    root = os.path.join(_work.name, "root")
    subprocess.run(["dpkg-deb", "-x", package, root], check=True, timeout=60)


def tearDownModule():
    _work.cleanup()


def path(relative):
    return os.path.join(root, relative)


class PackageTest(unittest.TestCase):

    def test_holds_exactly_the_expected_files(self):
        listing = run(["dpkg-deb", "-c", package]).stdout.splitlines()
        files = {line.split()[-1].removeprefix("./") for line in listing
                 if not line.startswith("d")}
        self.assertEqual(files, EXPECTED_FILES)
        modes = {line.split()[-1].removeprefix("./"): line.split()[0] for line in listing}
        for program in ("lumetra", "ts-connector-sim", "korvan-sim"):
            self.assertEqual(modes[f"usr/bin/{program}"], "-rwxr-xr-x")

    def test_name_version_and_dependencies_come_from_the_build(self):
        version = project_version()
        self.assertEqual(os.path.basename(package), f"lumetra_{version}_amd64.deb")
        field = lambda name: run(["dpkg-deb", "-f", package, name]).stdout.strip()  # noqa: E731
        self.assertEqual(field("Package"), "lumetra")
        self.assertEqual(field("Version"), version)
        depends = field("Depends")
        for library in ("libc6", "libqt6core6", "libcurl4", "libminizip1"):
            self.assertRegex(depends, rf"(^|, ){library} \(>= [^)]+\)")
        self.assertEqual(run(["dpkg-deb", "-I", package, "conffiles"]).stdout.split(),
                         ["/etc/default/lumetra"])

    def test_extracted_programs_run(self):
        shown = run([path("usr/bin/lumetra"), "--version"])
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertRegex(shown.stdout, rf"^Lumetra Version {re.escape(project_version())} ")
        usage = run([path("usr/bin/lumetra"), "import", "--help"])
        self.assertEqual(usage.returncode, 0, usage.stderr)
        self.assertIn("Usage: lumetra import FILE --date DD/MM/YYYY", usage.stdout)
        for sim in ("ts-connector-sim", "korvan-sim"):
            helped = run([path(f"usr/bin/{sim}"), "--help"])
            self.assertEqual(helped.returncode, 0, helped.stderr)
            self.assertTrue(helped.stdout.startswith(f"Usage: {sim} "))


class InstallTest(unittest.TestCase):

    def test_make_install_honours_the_prefix_and_destdir(self):
        with tempfile.TemporaryDirectory(prefix="lumetra-inst-") as stage:
            done = run(["cmake", "--install", BUILD_DIR, "--prefix", "/opt/lumetra"],
                       env=dict(os.environ, DESTDIR=stage))
            self.assertEqual(done.returncode, 0, done.stderr)
            installed = {os.path.relpath(os.path.join(folder, name), stage)
                         for folder, _, names in os.walk(stage) for name in names}
            moved = {name.replace("usr/", "opt/lumetra/", 1).replace(
                     "etc/default/", "opt/lumetra/etc/default/") for name in EXPECTED_FILES}
            self.assertEqual(installed, moved)
            with open(os.path.join(stage, "opt/lumetra/lib/systemd/system",
                                   "lumetra-headless.service")) as unit:
                text = unit.read()
            self.assertIn("\nExecStart=/opt/lumetra/bin/lumetra --headless ", text)
            self.assertIn("\nEnvironmentFile=-/opt/lumetra/etc/default/lumetra\n", text)


@unittest.skipUnless(WITH_WINDOW, "a build without the window has no desktop entry")
class DesktopTest(unittest.TestCase):

    def test_desktop_entry_is_valid_and_starts_the_program_with_our_icon(self):
        entry = path(f"usr/share/applications/{APP_ID}.desktop")
        checked = run(["desktop-file-validate", entry])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))
        with open(entry) as text:
            keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
        self.assertEqual(keys["Exec"].split()[0], "lumetra")
        self.assertTrue(os.access(path("usr/bin/lumetra"), os.X_OK))
        self.assertIn("Utility;", keys["Categories"])
        self.assertEqual(keys["Icon"], APP_ID)

    def test_icons_have_the_size_of_their_folder(self):
        for size in ICON_SIZES:
            with open(path(f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"),
                      "rb") as png:
                head = png.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", head[16:24]), (size, size))
        with open(path(f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg")) as svg:
            self.assertIn("<svg", svg.read())

    def test_appstream_metadata_is_valid_and_names_the_entry_and_screenshot(self):
        metainfo = path(f"usr/share/metainfo/{APP_ID}.metainfo.xml")
        checked = run(["appstreamcli", "validate", "--no-net", "--no-color", metainfo])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(metainfo) as text:
            xml = text.read()
        self.assertIn(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>', xml)
        self.assertRegex(xml, r"<image>https://[^<]+/docs/lumetra-window\.png</image>")
        self.assertIn(f'<release version="{project_version()}"', xml)


class ManualPageTest(unittest.TestCase):

    PAGES = {
        "lumetra": [["--help"], ["import", "--help"]],
        "ts-connector-sim": [["--help"]],
        "korvan-sim": [["--help"]],
    }

    def test_pages_render_without_a_warning(self):
        for name in self.PAGES:
            page = path(f"usr/share/man/man1/{name}.1.gz")
            shown = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80"))
            self.assertEqual(shown.returncode, 0, name)
            self.assertEqual(shown.stderr, "", name)
            for heading in ("NAME", "SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLES"):
                self.assertRegex(shown.stdout, rf"(?m)^{heading}$", f"{name}: {heading}")
        with open(os.path.join(SOURCE_DIR, "docs", "man", "lumetra.1")) as source:
            lumetra = source.read()
        for word in ("LUMETRA_DATA_DIR", "Lumetra.ini", "FtpServers.dat", "ChipTable.dtb",
                     "_useXPdirs", "/var/lib/lumetra"):
            self.assertIn(word, lumetra.replace("\\-", "-"))

    def test_every_option_of_the_help_texts_is_in_its_page(self):
        for name, invocations in self.PAGES.items():
            with open(os.path.join(SOURCE_DIR, "docs", "man", f"{name}.1")) as source:
                page = source.read().replace("\\-", "-")
            for args in invocations:
                helped = run([path(f"usr/bin/{name}"), *args]).stdout
                options = set(re.findall(r"(?<![\w-])--[a-z][a-z0-9-]*", helped))
                self.assertTrue(options, name)
                missing = sorted(o for o in options if not re.search(rf"{o}(?![a-z0-9-])", page))
                self.assertEqual(missing, [], f"{name} {' '.join(args)}")


def read_unit():
    """The [Service] settings of the packaged unit, each key with the list of its values."""
    settings = {}
    section = None
    with open(path(UNIT)) as unit:
        for line in unit:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("["):
                section = line
                continue
            key, value = line.split("=", 1)
            settings.setdefault((section, key), []).append(value)
    return settings


class UnitTest(unittest.TestCase):

    def test_systemd_analyze_verify_passes(self):
        # Verified where it will run: its program and manual page are the extracted ones
        # (ExecStart rebased onto the temporary root, MANPATH for Documentation=).
        with tempfile.TemporaryDirectory() as folder:
            with open(path(UNIT)) as unit:
                text = unit.read().replace("ExecStart=/usr/bin/", f"ExecStart={root}/usr/bin/")
            copy = os.path.join(folder, "lumetra-headless.service")
            with open(copy, "w") as out:
                out.write(text)
            checked = run(["systemd-analyze", "verify", copy],
                          env=dict(os.environ, MANPATH=path("usr/share/man")))
            self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def test_service_settings(self):
        unit = read_unit()
        expected = {
            "Type": ["notify"], "User": ["lumetra"], "StateDirectory": ["lumetra"],
            "Restart": ["on-failure"], "KillSignal": ["SIGTERM"],
            "StandardOutput": ["journal"], "ProtectSystem": ["strict"], "ProtectHome": ["yes"],
            "PrivateTmp": ["yes"], "NoNewPrivileges": ["yes"],
            "SupplementaryGroups": ["dialout"],
            "EnvironmentFile": ["-/etc/default/lumetra"],
        }
        for key, values in expected.items():
            self.assertEqual(unit.get(("[Service]", key)), values, key)
        self.assertIn("LUMETRA_DATA_DIR=%S/lumetra", unit[("[Service]", "Environment")])
        # Serial ports must stay reachable.
        for key in ("PrivateDevices", "DevicePolicy", "DeviceAllow"):
            self.assertNotIn(("[Service]", key), unit)
        with open(path("usr/lib/sysusers.d/lumetra.conf")) as sysusers:
            self.assertRegex(sysusers.read(), r"(?m)^u lumetra - .* /var/lib/lumetra$")


class ServiceRun:
    """The unit's ExecStart line with the unit's environment, as systemd would run it, with
    %S and %t in temporary folders and NOTIFY_SOCKET on a socket of this test."""

    def __init__(self, folder, options_file_text=None):
        self.state = os.path.join(folder, "state")
        self.runtime = os.path.join(folder, "run")
        unit = read_unit()
        unit_expansions = {"%S": self.state, "%t": self.runtime, "%%": "%"}
        expand = lambda text: re.sub(r"%[St%]", lambda m: unit_expansions[m.group(0)], text)  # noqa
        env = {key: value for key, value in os.environ.items()
               if key in ("PATH", "LANG", "TZ") or key.endswith("SAN_OPTIONS")}
        for line in unit[("[Service]", "Environment")]:
            for assignment in shlex.split(expand(line)):
                key, value = assignment.split("=", 1)
                env[key] = value
        # The options file as packaged, or as an administrator rewrote it.
        if options_file_text is None:
            options_file = unit[("[Service]", "EnvironmentFile")][0].lstrip("-")
            with open(path(options_file.lstrip("/"))) as options:
                options_file_text = options.read()
        for line in options_file_text.splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                key, value = line.split("=", 1)
                env[key] = value
        # StateDirectory= and RuntimeDirectory= exist before the start, private to the user.
        for name, base in (("StateDirectory", self.state), ("RuntimeDirectory", self.runtime)):
            for entry in unit[("[Service]", name)]:
                os.makedirs(os.path.join(base, entry), mode=0o700)
        # $NAME alone is split into words, ${NAME} is one word (systemd.service(5)).
        args = []
        for word in shlex.split(expand(unit[("[Service]", "ExecStart")][0])):
            alone = re.fullmatch(r"\$([A-Za-z_][A-Za-z0-9_]*)", word)
            if alone:
                args += env.get(alone.group(1), "").split()
            else:
                args.append(re.sub(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}",
                                   lambda m: env.get(m.group(1), ""), word))
        self.args = [root + args[0]] + args[1:]
        env["HOME"] = os.path.join(self.state, "lumetra")  # the home of the service's user
        self.env = env
        self.data = env["LUMETRA_DATA_DIR"]
        self.notify_path = os.path.join(folder, "notify")
        self.notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.notify.bind(self.notify_path)
        self.env["NOTIFY_SOCKET"] = self.notify_path
        self.process = None

    def start(self):
        self.process = Process(self.args, env=self.env)
        return self.process

    def next_notice(self, timeout):
        self.notify.settimeout(timeout)
        try:
            return self.notify.recv(4096).decode()
        except socket.timeout:
            raise TimeoutError(f"no notification within {timeout} s") from None

    def journal_lines(self):
        folder = os.path.join(self.data, "logfiles")
        journals = sorted(n for n in os.listdir(folder) if n.startswith("Lumetra-"))
        with open(os.path.join(folder, journals[-1]), "rb") as journal:
            data = journal.read()
        assert data == b"" or data.endswith(b"\r\n"), "the journal ends inside a line"
        return data.split(b"\r\n")[:-1]

    def wait_for_journal(self, count, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            try:
                if len(self.journal_lines()) >= count:
                    return
            except (FileNotFoundError, IndexError):
                pass
            time.sleep(0.05)
        raise TimeoutError(f"fewer than {count} journal lines after {timeout} s")

    def log_text(self):
        with open(os.path.join(self.data, "logfiles", "Lumetra.log"), "rb") as log:
            return log.read().decode("utf-8", "replace")

    def close(self):
        if self.process is not None:
            self.process.__exit__(None, None, None)
        self.notify.close()


def start_packaged(name, *args):
    """A simulator of the extracted package on a free port; returns (process, port)."""
    process = Process([path(f"usr/bin/{name}"), "--port", "0", "--max-seconds", "120", *args])
    match = SIM_READY.search(process.read_line(timeout=10))
    assert match, f"{name} did not say its port"
    return process, int(match.group(1))


class ServiceRunTest(unittest.TestCase):

    def test_ready_after_start_stopping_on_sigterm_and_a_closed_journal(self):
        with tempfile.TemporaryDirectory(prefix="lumetra-svc-") as folder:
            service = ServiceRun(folder)
            self.assertEqual(service.args[1:], ["--headless"])  # the default options file
            self.assertEqual(service.data, os.path.join(service.state, "lumetra"))
            sim, port = start_packaged("ts-connector-sim", "--rate", "200", "--loop")
            try:
                with sim:
                    write_settings(service.data, port)
                    write_chip_table(service.data, runners=50)
                    service.start()
                    self.assertEqual(service.next_notice(timeout=20), "READY=1")
                    logfiles = os.listdir(os.path.join(service.data, "logfiles"))
                    self.assertTrue(any(n.startswith("Lumetra-") for n in logfiles), logfiles)
                    service.wait_for_journal(50)
                    service.process._popen.send_signal(signal.SIGTERM)
                    self.assertEqual(service.next_notice(timeout=10), "STOPPING=1")
                    self.assertEqual(service.process.wait(timeout=30), 0)
                lines = service.journal_lines()
                self.assertGreaterEqual(len(lines), 50)
                for n, line in enumerate(lines, start=1):
                    self.assertRegex(line.decode(),
                                     rf"^{n}\tFinish\t\d+\t1\t\d\d:\d\d:\d\d\.\d\d\t1$")
                log = service.log_text()
                self.assertTrue(log.rstrip("\r\n").endswith("------------------------ Sortie Lumetra"))
                # The log reached standard output, which the unit sends to the journal.
                self.assertTrue(any("Connection successful" in line
                                    for line in service.process.stdout_lines()))
            finally:
                service.close()

    def test_direct_in_the_options_file_forwards_to_the_race_management_program(self):
        with tempfile.TemporaryDirectory(prefix="lumetra-svc-") as folder:
            service = ServiceRun(folder, options_file_text="LUMETRA_OPTIONS=--direct\n")
            self.assertEqual(service.args[1:], ["--headless", "--direct"])
            record = os.path.join(folder, "got.txt")
            sim, box_port = start_packaged("ts-connector-sim", "--rate", "50", "--count", "10",
                                           "--type1-share", "0", "--repeat-share", "0")
            peer, peer_port = start_packaged("korvan-sim", "--record", record)
            try:
                with sim, peer:
                    write_settings(service.data, box_port)
                    with open(os.path.join(service.data, "Lumetra.ini"), "a",
                              newline="") as ini:
                        ini.write("[DirectConnection]\r\nHost=127.0.0.1\r\n"
                                  f"Port={peer_port}\r\nReconnectSeconds=1\r\n")
                    service.start()
                    self.assertEqual(service.next_notice(timeout=20), "READY=1")
                    end = time.monotonic() + 30
                    sent = []
                    while time.monotonic() < end and len(sent) < 10:
                        time.sleep(0.1)
                        if os.path.exists(record):
                            with open(record) as got:
                                sent = [n for n in got.read().splitlines()
                                        if n.startswith("AddZidClock(")]
                    self.assertEqual(len(sent), 10)
                    service.process._popen.send_signal(signal.SIGTERM)
                    self.assertEqual(service.next_notice(timeout=10), "STOPPING=1")
                    self.assertEqual(service.process.wait(timeout=30), 0)
            finally:
                service.close()


if __name__ == "__main__":
    unittest.main()
