#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The game by keyboard alone, as the real Orca speaks it.

Each case starts Orca (see orca_session.py), the real program in a play folder
of its own and, where the case needs it, the reference site; keys go in
through the X server only, and what Orca says is read from its log.

Cases:
  signin   the sign-in page takes the keyboard: its Tab order, on to the
           screen's title bar and back, registering by keys alone with the
           password never spoken, then signing in afresh in a new play
           folder, and the online top list read with its "Sign out"
  restore  a name typed on the sign-in page survives a minimise and restore;
           "Play without an account" by keys alone
  box      a box read once with the button Enter presses; the About screen's
           links reached by Tab and read with their captions, in the
           screen's language

Usage: orca_pages.py --game ZUNT --words ZUNT-WORDS --site ZUNT-SITE
                     --case signin|restore|box [--language en|bg]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_game  # noqa: E402
from atspi_game import Failure, check, closed_port_url, descendants, pump, wait_for  # noqa: E402
from orca_session import OrcaSession, Site, keys, type_text  # noqa: E402

MARKER_IDLE = atspi_game.MARKER_IDLE

# The sign-in page's controls in their Tab order, as Orca names them.
SIGNIN_ORDER = [
    "Name / Име text",
    "Password / Парола password text",
    "Sign in / Влез push button",
    "Name / Име text",
    "Password / Парола password text",
    "Password again / Паролата отново password text",
    "Create / Създай push button",
    "Play without an account / Играй без профил link",
    "ZUNT link",
    "Top list link",
    "Feedback link",
    "Designer link",
]

TEXTS = {
    "en": {"options": "1", "titleBar": ["Minimize to SysTry", "Minimize", "Close"],
           "newGame": "New Game", "highScore": "High Score", "about": "About",
           "box": "ZUNT – Message", "close": "Close",
           "noNet": "ZUNT cannot connect to our site at the moment. You can still play, "
                    "but your score will not be uploaded to our Top List.",
           "aboutTitle": "ZUNT – About", "aboutName": "About ZUNT",
           "thanks": "Special thanks to Ulvo", "design": "Design by Vexa!",
           "feedback": "Please give feedback at {}"},
    "bg": {"options": "2", "titleBar": ["Скрий", "Минимизирай", "Затвори"],
           "newGame": "Нова игра", "highScore": "Класация", "about": "Автор",
           "box": "ZUNT – Съобщение", "close": "Затвори",
           "noNet": "Играта неможе да се свърже със сайта в момента. Можете да играете, "
                    "но точките ви няма да бъдат изпратени към Онлайн класацията.",
           "aboutTitle": "ZUNT – Автор", "aboutName": "За ZUNT",
           "thanks": "Специални благодарности на Ulvo", "design": "Дизайн от Vexa!",
           "feedback": "Дайте мнението си на {}"},
}


class Run:
    """One start of the program with Orca listening."""

    def __init__(self, args, orca, site_url, language="en", words=1):
        self.args = args
        self.orca = orca
        self.t = TEXTS[language]
        self.folder = tempfile.mkdtemp(prefix="zunt-orca-play-")
        with open(os.path.join(self.folder, "Options.ini"), "wb") as f:
            lines = ["Language :", self.t["options"], "", "Letters :", "1", "",
                     "Password Char :", "*", "", MARKER_IDLE]
            f.write("".join(l + "\r\n" for l in lines).encode("cp1251"))
        subprocess.run([args.words, "encode", "-o", os.path.join(self.folder, "Words1.zunt")],
                       input=b"PLANET\n" * words, check=True)
        subprocess.run([args.words, "encode", "-o", os.path.join(self.folder, "Words2.zunt")],
                       input="КОТКА\n".encode() * words, check=True)
        self.url = site_url
        # The program finds the screen reader on the bus as on a desktop:
        # nothing forces its accessibility on.
        env = dict(orca.env, ZUNT_SITE_BASE_URL=site_url)
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        self.process = subprocess.Popen([args.game], cwd=self.folder, env=env)

    def app(self):
        for acc in pyatspi.Registry.getDesktop(0):
            try:
                if acc is not None and acc.get_process_id() == self.process.pid:
                    return acc
            except Exception:
                continue
        return None

    def says(self, pattern, timeout=30.0):
        """Orca has said something that matches pattern since the last mark."""
        try:
            return self.orca.wait_spoken(pattern, timeout, pump)
        except AssertionError as e:
            raise Failure(str(e))

    def key_says(self, key, pattern, timeout=20.0):
        self.orca.mark()
        keys(key)
        return self.says(pattern, timeout)

    def tab_until(self, pattern, most=12, key="Tab"):
        """Tab (or key) until Orca names something matching pattern."""
        rx = re.compile(pattern)
        echoes = {"tab", "left shift", "shift"}
        for _ in range(most):
            self.orca.mark()
            keys(key, pause=0.2)
            # What the key reached is named within a few seconds (a key that
            # only shows the focus mark names nothing).
            end = time.monotonic() + 5
            while time.monotonic() < end:
                said = [s for s in self.orca.spoken() if s.strip().lower() not in echoes]
                if said:
                    if rx.search(said[0]):
                        return
                    break
                pump(0.05)
        raise Failure("%d presses of %s never reached %r" % (most, key, pattern))

    def field_text(self, name):
        """The text of the page's first field named so."""
        def look():
            for acc in descendants(self.app(), 40):
                if acc.getRoleName() in ("text", "entry") and acc.name == name:
                    t = acc.queryText()
                    return [t.getText(0, t.characterCount)]
            return None
        return wait_for(look, "the field %r" % name)[0]

    def main_window_id(self):
        """The X window of the main menu (680 x 512)."""
        out = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid), "--name",
                              "^ZUNT$"], capture_output=True, text=True).stdout.split()
        for wid in out:
            geometry = subprocess.run(["xdotool", "getwindowgeometry", wid],
                                      capture_output=True, text=True).stdout
            if "680x512" in geometry:
                return wid
        raise Failure("no main menu window among %r" % out)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def spoken_name(entry):
    return re.escape(entry) + r"\.?$"


def no_password_spoken(orca, password, what):
    letters = set(password)
    spoken = [s for s in orca.spoken() if s.strip() in letters]
    check(not spoken, "%s: the password spoken: %r" % (what, spoken))


def case_signin(args, orca):
    site = Site(args.site)
    try:
        run = Run(args, orca, site.url)
        try:
            # The page has the keyboard from its first showing: its first field.
            run.says(spoken_name(SIGNIN_ORDER[0]), 60)
            for entry in SIGNIN_ORDER[1:]:
                run.key_says("Tab", spoken_name(entry))
            # Past the page's last control: the screen's title bar, then the page again.
            for name in run.t["titleBar"]:
                run.key_says("Tab", spoken_name(name + " push button"))
            run.key_says("Tab", spoken_name(SIGNIN_ORDER[0]))
            run.key_says("shift+Tab", spoken_name(run.t["titleBar"][2] + " push button"))
            run.key_says("Tab", spoken_name(SIGNIN_ORDER[0]))
            # Nothing under the page is in the Tab order: no menu button was named.
            names_heard = " ".join(orca.all_spoken())
            check(run.t["newGame"] not in names_heard and "Hang a Friend" not in names_heard,
                  "a button under the page was spoken: %r" % orca.all_spoken())

            # Register by keys alone: the password is never spoken.
            for _ in range(3):
                keys("Tab")
            run.says(spoken_name(SIGNIN_ORDER[3]))
            type_text("Ivo")
            orca.mark()
            keys("Tab")
            type_text("secret1")
            keys("Tab")
            type_text("secret1")
            no_password_spoken(orca, "secret1", "registering")
            # Enter registers; the account is read and the page leaves the
            # main menu, whose keyboard comes back.
            run.key_says("Return", spoken_name(run.t["newGame"] + " push button"), 40)

            # The online top list takes the keyboard and reads its "Sign out".
            run.tab_until(spoken_name(run.t["highScore"] + " push button"))
            run.key_says("Return", r"High Score")
            run.tab_until(r"[Tt]op [Ll]ist.* push button|Online.* push button")
            run.key_says("Return", spoken_name("Sign out push button"), 40)
            headings = [a.name for a in descendants(run.app(), 40)
                        if a.getRoleName() == "heading"]
            check("Top list / Класация" in headings, "the top list's heading: %r" % headings)
        finally:
            run.end()

        # Signing in afresh, in a new play folder, by keys alone.
        orca.mark()
        run = Run(args, orca, site.url)
        try:
            run.says(spoken_name(SIGNIN_ORDER[0]), 60)
            type_text("Ivo")
            orca.mark()
            keys("Tab")
            type_text("secret1")
            no_password_spoken(orca, "secret1", "signing in")
            run.key_says("Return", spoken_name(run.t["newGame"] + " push button"), 40)
            # With the account known, New Game starts at once: the play screen.
            run.key_says("Return", r"Type a letter", 30)
        finally:
            run.end()
    finally:
        site.stop()


def case_restore(args, orca):
    site = Site(args.site)
    try:
        run = Run(args, orca, site.url)
        try:
            run.says(spoken_name(SIGNIN_ORDER[0]), 60)
            type_text("Ivo")
            window = run.main_window_id()
            # The game's own minimise image, reached from the page by Tab.
            run.tab_until(spoken_name(run.t["titleBar"][1] + " push button"), 14)
            keys("Return", pause=2.0)
            orca.mark()
            subprocess.run(["xdotool", "windowactivate", window], check=False)
            # Back in the page, in the field it left, with the name in it.
            run.says(spoken_name(SIGNIN_ORDER[0]))
            check(run.field_text("Name / Име") == "Ivo",
                  "the typed name after a restore: %r" % run.field_text("Name / Име"))
            # "Play without an account" by keys alone: the main menu takes over.
            run.tab_until(spoken_name(SIGNIN_ORDER[7]))
            run.key_says("Return", spoken_name(run.t["newGame"] + " push button"), 40)
        finally:
            run.end()
    finally:
        site.stop()


def case_box(args, orca):
    run = Run(args, orca, closed_port_url(), args.language)
    t = run.t
    try:
        # The notice: its text once, then the button Enter presses.
        run.says(spoken_name(t["close"] + " push button"), 60)
        said = orca.spoken()
        check(sum(t["noNet"] in s for s in said) == 1,
              "the notice's text not spoken once: %r" % said)
        check(any(s.startswith("alert " + t["box"]) for s in said), "the box named: %r" % said)
        run.key_says("Return", spoken_name(t["newGame"] + " push button"))
        # About by keys: its card read with the names, its links by Tab.
        run.tab_until(spoken_name(t["about"] + " push button"))
        about = run.key_says("Return", re.escape(t["aboutTitle"]) + " dialog")
        check(t["thanks"] in about, "the About screen's card: %r" % about)
        run.says(spoken_name(t["aboutName"] + " panel"))
        run.tab_until(spoken_name(t["design"] + " link"), 4)
        run.tab_until(spoken_name(t["feedback"].format(run.url) + " link"), 4)
        if args.language == "bg":
            check(not any("About" in s for s in orca.all_spoken()),
                  "an English name on the Bulgarian About screen: %r" % orca.all_spoken())
        run.key_says("Escape", spoken_name(t["about"] + " push button"))
    finally:
        run.end()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--words", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--case", choices=["signin", "restore", "box"], required=True)
    parser.add_argument("--language", choices=sorted(TEXTS), default="en")
    args = parser.parse_args()
    started = time.monotonic()
    orca = OrcaSession()
    try:
        {"signin": case_signin, "restore": case_restore, "box": case_box}[args.case](args, orca)
    except Failure as failure:
        print("FAIL:", failure)
        print("Orca said:", orca.all_spoken())
        return 1
    finally:
        orca.stop()
    print("PASS: %s (%s) in %.0f s" % (args.case, args.language, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
