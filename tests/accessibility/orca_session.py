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
ORCA_LAUNCHER = r"""
import sys
g = {"__name__": "orca_in_test", "__file__": %r}
exec(compile(open(%r).read(), %r, "exec"), g)
g["otherOrcas"] = lambda: []
sys.argv = [%r] + sys.argv[1:]
sys.exit(g["main"]())
""" % (ORCA, ORCA, ORCA, ORCA)

# "HH:MM:SS.micro - SPEECH OUTPUT: 'text'{...}"; a text may span lines.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(?:\{|voice=|$)", re.S | re.M)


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
            ["/usr/bin/python3", "-c", ORCA_LAUNCHER, "--user-prefs", prefs,
             "--debug-file", self.log, "--debug"],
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
                if "SPEECH OUTPUT:" in text or "Orca is now running" in text.lower():
                    self.read_from = 0
                    return
            time.sleep(0.1)
        raise RuntimeError("Orca did not start")

    def all_spoken(self):
        """Every utterance so far, in order."""
        try:
            with open(self.log, errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return [" ".join(m.group(1).split()) for m in SPEECH.finditer(text)]

    def mark(self):
        """From now on: spoken() holds only what comes after this."""
        self.read_from = len(self.all_spoken())

    def spoken(self):
        return self.all_spoken()[self.read_from:]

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
        shutil.rmtree(self.root, ignore_errors=True)
