# SPDX-License-Identifier: MIT
"""The real Orca in a test's own session, and what it speaks.

Orca and speech-dispatcher (with espeak-ng) run in a home, a runtime folder
and a settings folder of the test's own; the sound goes to ALSA's null device
(a sound card is never needed, and nothing waits for one). What Orca speaks
is read from its debug log, where every utterance stands on a line
"SPEECH OUTPUT: '...'". Keys reach the program through the X server
(xdotool), as a player's do, and Orca hears them through AT-SPI as it does
on a desktop.
"""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

ORCA = "/usr/bin/orca"

# Orca refuses to start while another Orca of the same user runs (and
# --replace would end it): the other may be another test's, in a session of
# its own. Orca is started with that check left out, and nothing else changed.
# Its log is written a line at a time (Orca's own --debug writes it in
# blocks, seconds after the words were spoken), at the level of what it says.
ORCA_LAUNCHER = r"""
import sys
g = {"__name__": "orca_in_test", "__file__": %r}
exec(compile(open(%r).read(), %r, "exec"), g)
g["otherOrcas"] = lambda: []
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)
sys.argv = [%r] + sys.argv[2:]
sys.exit(g["main"]())
""" % (ORCA, ORCA, ORCA, ORCA)

# "HH:MM:SS.micro - SPEECH OUTPUT: 'text'{...}"; a text may span lines. The
# time (the machine's, of the day) places an utterance before or after a
# mark: Orca writes its log in blocks, so what the file holds at a moment is
# not all that was said before it.
SPEECH = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - SPEECH OUTPUT: '(.*?)' ?(?:\{|voice=|$)",
                    re.S | re.M)


def seconds_of_day(t=None):
    lt = time.localtime(t)
    now = time.time() if t is None else t
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + (now % 1)


class OrcaSession:
    """Starts speech-dispatcher and Orca; stop() ends both."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="zunt-orca-")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        prefs = os.path.join(self.home, "orca")
        speechd_conf = os.path.join(self.root, "speechd")
        for d in (self.home, self.runtime, prefs, speechd_conf):
            os.makedirs(d, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        # ALSA's default device is the null device: every sample is thrown away.
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        shutil.copytree("/etc/speech-dispatcher/modules",
                        os.path.join(speechd_conf, "modules"))
        with open(os.path.join(speechd_conf, "speechd.conf"), "w") as f:
            f.write('AudioOutputMethod "alsa"\n'
                    'AudioALSADevice "default"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\n'
                    'DefaultLanguage "en"\n'
                    'LogLevel 1\n')
        socket = os.path.join(self.runtime, "speech-dispatcher", "speechd.sock")
        os.makedirs(os.path.dirname(socket), exist_ok=True)
        self.env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        SPEECHD_ADDRESS="unix_socket:" + socket)
        self.env.pop("ALSA_CONFIG_PATH", None)
        self.speechd = subprocess.Popen(
            ["speech-dispatcher", "-s", "-t", "0", "-c", "unix_socket", "-S", socket,
             "-C", speechd_conf, "-L", self.root],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 20
        while not os.path.exists(socket):
            if self.speechd.poll() is not None or time.monotonic() > end:
                raise RuntimeError("speech-dispatcher did not start")
            time.sleep(0.05)
        self.log = os.path.join(self.root, "orca-debug.out")
        self.orca = subprocess.Popen(
            ["/usr/bin/python3", "-c", ORCA_LAUNCHER, self.log, "--user-prefs", prefs],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.read_from = 0
        self.wait_ready()

    def wait_ready(self, timeout=60.0):
        """Orca has met the desktop and speaks."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.orca.poll() is not None:
                raise RuntimeError("Orca ended at its start")
            if os.path.exists(self.log):
                with open(self.log, errors="replace") as f:
                    text = f.read()
                if "SPEECH OUTPUT:" in text:
                    self.read_from = 0
                    return
            time.sleep(0.1)
        raise RuntimeError("Orca did not start")

    def all_spoken(self):
        """Every utterance so far, in order."""
        return [s for _, s in self.timed_spoken()]

    def timed_spoken(self):
        try:
            with open(self.log, errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return [(int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3)),
                 " ".join(m.group(4).split())) for m in SPEECH.finditer(text)]

    def mark(self):
        """From now on: spoken() holds only what is said after this moment."""
        self.read_from = seconds_of_day()

    def spoken(self):
        return [s for t, s in self.timed_spoken() if t >= self.read_from]

    def wait_spoken(self, pattern, timeout=20.0, pump=None):
        """The first utterance since the mark that matches pattern (a regex)."""
        rx = re.compile(pattern)
        end = time.monotonic() + timeout
        while True:
            for s in self.spoken():
                if rx.search(s):
                    return s
            if time.monotonic() > end:
                raise AssertionError("Orca did not say %r; it said %r" % (pattern, self.spoken()))
            if pump:
                pump(0.05)
            else:
                time.sleep(0.05)

    def stop(self):
        for p in (self.orca, self.speechd):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if os.environ.get("ZUNT_ORCA_KEEP"):
            print("Orca's log kept in", self.log)
        else:
            shutil.rmtree(self.root, ignore_errors=True)


def keys(*names, pause=0.6):
    """Key presses through the X server, one after another (xdotool names)."""
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)
        time.sleep(pause)


def type_text(text, pause=0.6):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)
    time.sleep(pause)


class Site:
    """The reference site on a free port of 127.0.0.1, with a store of its own."""

    def __init__(self, program):
        self.folder = tempfile.mkdtemp(prefix="zunt-site-")
        self.process = subprocess.Popen(
            [program, "--development", "--quiet", "--refusal-hold", "0",
             "--db", os.path.join(self.folder, "site.sqlite"), "127.0.0.1", "0"],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        m = re.search(r"http://[0-9.:]+", line)
        if not m:
            self.stop()
            raise RuntimeError("the site did not start: %r" % line)
        self.url = m.group(0)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
