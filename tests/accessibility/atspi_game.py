#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A whole game as a screen reader meets it, on the real accessibility bus.

The real program runs in a play folder of its own (offline: its site does not
answer); this client reads the tree of every screen through AT-SPI (pyatspi),
as Orca does, and plays a game to its end through the accessible press
actions alone (the name goes in through the text interface).

Usage: atspi_game.py --game ZUNT --words ZUNT-WORDS --language en|bg
"""
import argparse
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TEXTS = {
    "en": {
        "options": "1", "list": "Words1.zunt", "scores": "Class1.zunt",
        "word": "PLANET", "wrong": ["Z", "Q", "X"], "right": ["A", "L", "N", "E"],
        "box": "ZUNT – Message",
        "noNet": "ZUNT cannot connect to our site at the moment. You can still play, "
                 "but your score will not be uploaded to our Top List.",
        "menu": ["New Game", "Hang a Friend", "Options", "High Score", "About", "Exit"],
        "titleBar": ["Minimize to SysTry", "Minimize", "Close"],
        "enter": "Enter", "close": "Close", "no": "No", "yourName": "Your name",
        "letter": "letter {}", "in": "letter {}, in the word", "out": "letter {}, not in the word",
        "start": "P, blank, blank, blank, blank, T",
        "afterA": "P, blank, A, blank, blank, T",
        "whole": "P, L, A, N, E, T",
        "gallows": "Gallows: {} of 10 mistakes",
        "typeLetter": "Type a letter",
        "file": "File", "more": "More", "fileItems": ["New Game", "Hang a Friend", "Exit"],
        "scoresTitle": "ZUNT – High Score",
        "seeded": "1. Cyd, 20 points, 1 word, coefficient 20",
        "emptyRow": "15. empty",
        "ours": r"2\. Ivo, \d+ points, 2 words, coefficient \d+(\.\d+)?",
        "won": "You Win!", "gameWon": "Congratulations! You Win!",
        "next": "Next", "playAgain": "Play Again",
        "upload": "Do you want to send your name and high score to our site?",
        "optionsTitle": "ZUNT – Options",
        "optionNames": {"radio button": ["English", "Bulgarian"],
                        "check box": ["Show them", "Don't show them, but don't count as mistake",
                                      "Don't show them"],
                        "text": ["Choose your password character"]},
        "cancel": "Cancel",
        "aboutTitle": "ZUNT – About", "logo": "Logo of lmn_xq Software",
    },
    "bg": {
        "options": "2", "list": "Words2.zunt", "scores": "Class2.zunt",
        "word": "КОТКА", "wrong": ["Ж", "Щ", "Ю"], "right": ["О", "Т"],
        "box": "ZUNT – Съобщение",
        "noNet": "Играта неможе да се свърже със сайта в момента. Можете да играете, "
                 "но точките ви няма да бъдат изпратени към Онлайн класацията.",
        "menu": ["Нова игра", "Обеси приятел", "Настройки", "Класация", "Автор", "Изход"],
        "titleBar": ["Скрий", "Минимизирай", "Затвори"],
        "enter": "Въведи", "close": "Затвори", "no": "Не", "yourName": "Вашето име",
        "letter": "буква {}", "in": "буква {}, в думата", "out": "буква {}, не е в думата",
        "start": "К, празно, празно, К, А",
        "afterA": "К, О, празно, К, А",
        "whole": "К, О, Т, К, А",
        "gallows": "Бесилка: {} от 10 грешки",
        "typeLetter": "Напишете буква",
        "file": "Файл", "more": "Още", "fileItems": ["Нова игра", "Обеси приятел", "Изход"],
        "scoresTitle": "ZUNT – Класация",
        "seeded": "1. Cyd, 20 точки, 1 дума, коефициент 20",
        "emptyRow": "15. празно",
        "ours": r"2\. Ivo, \d+ точки, 2 думи, коефициент \d+(\.\d+)?",
        "won": "Позна!", "gameWon": "Поздравления! Печелиш!",
        "next": "Следваща", "playAgain": "Играй отново",
        "upload": "Искате ли да изпратите точките и името си към сайта ни?",
        "optionsTitle": "ZUNT – Настройки",
        "optionNames": {"radio button": ["Английски", "Български"],
                        "check box": ["Показвай ги", "Не ги показвай, но не ги брой за грешки",
                                      "Не ги показвай"],
                        "text": ["Изберете си таен символ"]},
        "cancel": "Отказ",
        "aboutTitle": "ZUNT – Автор", "logo": "Лого на lmn_xq Software",
    },
}

MARKER_IDLE = "// Do not change anything in this file unless you know exactly what you are doing!!"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def pump(seconds=0.0):
    """Lets the bus deliver what it has (events, answers)."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(find, what, timeout=20.0):
    end = time.monotonic() + timeout
    while True:
        try:
            value = find()
        except Exception:  # an object that went away while it was read
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out: " + what)
        pump(0.05)


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def descendants(root, depth=6):
    """Every showing object below root, in reading order."""
    out = []
    if depth == 0:
        return out
    for child in root:
        if child is None or not showing(child):
            continue
        out.append(child)
        out.extend(descendants(child, depth - 1))
    return out


def find(root, role, name):
    for acc in descendants(root):
        if acc.getRoleName() == role and acc.name == name:
            return acc
    return None


def names(root, role):
    return [acc.name for acc in descendants(root) if acc.getRoleName() == role]


def box_text(box):
    """A box's text, from its one label, on one line."""
    labels = [a.name for a in descendants(box) if a.getRoleName() == "label"]
    return " ".join(" ".join(labels).split())


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            pump(0.1)
            return
    raise Failure("no press action on %s %r" % (acc.getRoleName(), acc.name))


class Game:
    def __init__(self, args):
        self.t = TEXTS[args.language]
        self.folder = tempfile.mkdtemp(prefix="zunt-atspi-")
        runtime = tempfile.mkdtemp(prefix="zunt-runtime-")
        os.chmod(runtime, 0o700)
        self.write_folder(args.words)
        self.events = []
        for kind in ("window:activate", "object:state-changed:focused"):
            pyatspi.Registry.registerEventListener(self.note, kind)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   ZUNT_SITE_BASE_URL=closed_port_url(), XDG_RUNTIME_DIR=runtime)
        self.process = subprocess.Popen([args.game], cwd=self.folder, env=env)

    def write_folder(self, words_tool):
        t = self.t
        with open(os.path.join(self.folder, "Options.ini"), "wb") as f:
            lines = ["Language :", t["options"], "", "Letters :", "1", "", "Password Char :", "*",
                     "", MARKER_IDLE]
            f.write("".join(l + "\r\n" for l in lines).encode("cp1251"))

        def scramble(name, lines):
            subprocess.run([words_tool, "encode", "-o", os.path.join(self.folder, name)],
                           input="".join(l + "\n" for l in lines).encode(), check=True)

        scramble(t["list"], [t["word"]] * 4)
        scramble(t["scores"], ["20$^$20^*^01$^$Cyd"])

    def note(self, event):
        try:
            self.events.append((event.type, event.source.getRoleName(), event.source.name,
                                event.source.description))
        except Exception:
            pass

    def app(self):
        for acc in pyatspi.Registry.getDesktop(0):
            try:
                if acc is not None and acc.get_process_id() == self.process.pid:
                    return acc
            except Exception:
                continue
        return None

    def window(self, role, name):
        app = self.app()
        if app is None:
            return None
        for w in app:
            if w is not None and showing(w) and w.getRoleName() == role and w.name == name:
                return w
        return None

    def wait_window(self, role, name, timeout=20.0):
        return wait_for(lambda: self.window(role, name), "%s %r" % (role, name), timeout)

    def wait_gone(self, acc, what):
        wait_for(lambda: not showing(acc), what + " went")

    def button(self, window, name):
        return wait_for(lambda: find(window, "push button", name), "button %r" % name)

    def focused(self):
        for acc in descendants(self.app(), 8):
            if acc.getState().contains(pyatspi.STATE_FOCUSED):
                return acc
        return None

    def no_unnamed_text_field(self, window, what):
        for acc in descendants(window):
            if acc.getRoleName() in ("text", "password text"):
                check(acc.name != "", "an unnamed text field on " + what)

    def frame_showing(self, child_role, child_name):
        """The one showing frame that holds a given object."""
        def look():
            app = self.app()
            for w in app:
                if w is not None and showing(w) and w.getRoleName() == "frame" \
                        and w.name == "ZUNT" and find(w, child_role, child_name):
                    return w
            return None
        return wait_for(look, "a frame with %s %r" % (child_role, child_name))

    def play(self):
        t = self.t
        # The offline notice: an alert named by its title, its text in a
        # label, announced as it shows, the focus on the button Enter presses.
        box = self.wait_window("alert", t["box"], 60)
        check(box_text(box) == t["noNet"], "the notice's text: %r" % box_text(box))
        wait_for(lambda: any(e[0] == "window:activate" and e[1] == "alert" and e[2] == t["box"]
                             for e in self.events), "the notice announced")
        focus = wait_for(self.focused, "the focus in the notice")
        check(focus.name == t["close"] and focus.getRoleName() == "push button",
              "the focus in the notice: %s %r" % (focus.getRoleName(), focus.name))
        press(self.button(box, t["close"]))
        self.wait_gone(box, "the notice")

        # The main menu: a frame named ZUNT with its six buttons and the title bar.
        menu = self.frame_showing("push button", t["menu"][0])
        buttons = names(menu, "push button")
        for name in t["menu"] + t["titleBar"]:
            check(name in buttons, "the main menu's %r (has %r)" % (name, buttons))
        self.no_unnamed_text_field(menu, "the main menu")

        # New Game offline: the name field, named, then Enter.
        press(self.button(menu, t["menu"][0]))
        field = wait_for(lambda: find(menu, "text", t["yourName"]), "the name field")
        field.queryEditableText().setTextContents("Ivo")
        press(self.button(menu, t["enter"]))

        # The play screen.
        play = self.frame_showing("label", t["start"])
        check(find(play, "image", t["gallows"].format(0)), "the gallows before any mistake")
        wait_for(lambda: (self.focused() or play).name == t["typeLetter"], "the focus on the keys")
        check(any(re.fullmatch(r"\d\d:\d\d", n) for n in names(play, "label")),
              "the clock: %r" % names(play, "label"))
        self.no_unnamed_text_field(play, "the play screen")
        for letter in t["wrong"]:
            press(self.button(play, t["letter"].format(letter)))
        check(wait_for(lambda: find(play, "image", t["gallows"].format(3)), "three mistakes"),
              "the gallows after three mistakes")
        first = t["right"][0]
        press(self.button(play, t["letter"].format(first)))
        wait_for(lambda: find(play, "label", t["afterA"]), "the word after a right letter")
        check(find(play, "push button", t["in"].format(first)), "a right letter's name")
        check(find(play, "push button", t["out"].format(t["wrong"][0])), "a wrong letter's name")

        # File opens its menu when pressed, and closes it again.
        press(self.button(play, t["file"]))
        for item in t["fileItems"]:
            self.button(play, item)
        press(self.button(play, t["file"]))
        wait_for(lambda: not find(play, "push button", t["fileItems"][2]), "the File menu closed")

        # More, High Score: a dialog whose table reads as 15 rows.
        press(self.button(play, t["more"]))
        press(self.button(play, t["menu"][3]))
        scores = self.wait_window("dialog", t["scoresTitle"])
        rows = wait_for(lambda: names(scores, "list item"), "the rows of the table")
        check(len(rows) == 15, "15 rows: %r" % rows)
        check(rows[0] == t["seeded"], "the first row: %r" % rows[0])
        check(rows[14] == t["emptyRow"], "the last row: %r" % rows[14])
        press(self.button(scores, t["close"]))
        self.wait_gone(scores, "the high-score screen")

        # The word guessed: the end screen reads the outcome and the word.
        for letter in t["right"][1:]:
            press(self.button(play, t["letter"].format(letter)))
        end = self.frame_showing("label", t["won"])
        check(find(end, "label", t["whole"]), "the end screen's word: %r" % names(end, "label"))
        check(find(end, "image", t["gallows"].format(3)), "the end screen's gallows")

        # Next: the last word of the list, won without a mistake, ends the game.
        press(self.button(end, t["next"]))
        play = self.frame_showing("label", t["start"])
        for letter in t["right"]:
            press(self.button(play, t["letter"].format(letter)))
        end = self.frame_showing("label", t["gameWon"])

        # Play Again: the upload question; No keeps the game and goes back.
        press(self.button(end, t["playAgain"]))
        box = self.wait_window("alert", t["box"])
        check(wait_for(lambda: box_text(box) == t["upload"] or None, "the upload question"),
              "the upload question: %r" % box_text(box))
        press(self.button(box, t["no"]))
        menu = self.frame_showing("push button", t["menu"][0])
        press(self.button(menu, t["menu"][3]))
        scores = self.wait_window("dialog", t["scoresTitle"])
        rows = wait_for(lambda: names(scores, "list item"), "the rows of the table")
        check(re.fullmatch(t["ours"], rows[1]), "the game in the table: %r" % rows[1])
        press(self.button(scores, t["close"]))
        self.wait_gone(scores, "the high-score screen")

        # Options: every control named by its caption.
        press(self.button(menu, t["menu"][2]))
        options = self.wait_window("dialog", t["optionsTitle"])
        for role, expected in t["optionNames"].items():
            got = names(options, role)
            check(got == expected, "the options' %s: %r" % (role, got))
        press(self.button(options, t["cancel"]))
        self.wait_gone(options, "the options screen")

        # About: the logo is named.
        press(self.button(menu, t["menu"][4]))
        about = self.wait_window("dialog", t["aboutTitle"])
        self.button(about, t["logo"])
        press(self.button(about, t["close"]))
        self.wait_gone(about, "the about screen")

        # Exit ends the program.
        try:
            press(self.button(menu, t["menu"][5]))
        except Exception:
            pass  # the program may end before it answers
        check(self.process.wait(20) == 0, "the program's end")


def closed_port_url():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return "http://127.0.0.1:%d" % port


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--words", required=True)
    parser.add_argument("--language", choices=sorted(TEXTS), required=True)
    game = Game(parser.parse_args())
    try:
        game.play()
    except Failure as failure:
        print("FAIL:", failure)
        game.process.kill()
        return 1
    finally:
        if game.process.poll() is None:
            game.process.kill()
    print("PASS: a whole game by screen reader")
    return 0


if __name__ == "__main__":
    sys.exit(main())
