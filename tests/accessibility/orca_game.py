#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A whole game by keyboard alone from the first start, as the real Orca speaks it.

With the site up and an account on it, in one language: signing in by typing
(the password never spoken), a wrong and a right letter (what Orca says after
each), a won and a lost round (the outcome, the whole word, the points), the
upload question (its text once, the button Enter presses), the high-score
table, and Hang a Friend, whose secret word is never spoken while it is typed
and played. Prints what Orca said for the first round.

Usage: orca_game.py --game ZUNT --words ZUNT-WORDS --site ZUNT-SITE --language en|bg
"""
import argparse
import http.cookiejar
import os
import re
import sys
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi_game import Failure, check, descendants  # noqa: E402
from orca_pages import Run, no_password_spoken, spoken_name  # noqa: E402
from orca_session import OrcaSession, Site, keys, seconds_of_day, type_text  # noqa: E402

TEXTS = {
    "en": {
        "word": "PLANET", "wrong": "Z", "right": "A", "rest": ["L", "N", "E"],
        "losing": ["B", "C", "D", "F", "G", "H", "I", "J", "K", "M"],
        "newGame": "New Game", "hangFriend": "Hang a Friend", "highScore": "High Score",
        "typeLetter": "Type a letter", "secret": "Secret word",
        "start": "A new word of 6 letters: P _ _ _ _ T. 10 mistakes left.",
        "afterWrong": "Z: not in the word. P _ _ _ _ T. 9 mistakes left.",
        "afterRight": "A: in the word. P _ A _ _ T. 9 mistakes left.",
        "won": r"You Win! The word was: PLANET\. \+\d+ points\.",
        "lost": "You Lose! :P. The word was: PLANET.",
        "next": "Next", "playAgain": "Play Again", "yes": "Yes",
        "box": "ZUNT – Message",
        "upload": "Do you want to send your name and high score to our site?",
        "scores": "ZUNT – High Score",
        "row": r"1\. Ivo, \d+ points, 1 word",
        "close": "Close", "done": "Done",
    },
    "bg": {
        "word": "КОТКА", "wrong": "Ж", "right": "О", "rest": ["Т"],
        "losing": ["Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "Л", "М"],
        "newGame": "Нова игра", "hangFriend": "Обеси приятел", "highScore": "Класация",
        "typeLetter": "Напишете буква", "secret": "Тайна дума",
        "start": "Нова дума от 5 букви: К _ _ К А. Остават 10 грешки.",
        "afterWrong": "Ж: няма я в думата. К _ _ К А. Остават 9 грешки.",
        "afterRight": "О: има я в думата. К О _ К А. Остават 9 грешки.",
        "won": r"Позна! Думата беше: КОТКА\. \+\d+ точки\.",
        "lost": "Губиш :P. Думата беше: КОТКА.",
        "next": "Следваща", "playAgain": "Играй отново", "yes": "Да",
        "box": "ZUNT – Съобщение",
        "upload": "Искате ли да изпратите точките и името си към сайта ни?",
        "scores": "ZUNT – Класация",
        "row": r"1\. Ivo, \d+ точки, 1 дума",
        "close": "Затвори", "done": "Done",
    },
}


def register_on_site(url, name, password):
    """An account made on the site beforehand (as in a browser)."""
    jar = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
    page = opener.open(url + "/app/login.php", timeout=10).read().decode("cp1251")
    csrf = re.search(r'name="csrf" value="([^"]+)"', page).group(1)
    form = urllib.parse.urlencode({"action": "register", "csrf": csrf, "name": name,
                                   "password": password, "password2": password}).encode()
    opener.open(url + "/app/login.php", data=form, timeout=10).read()


def play(args, orca, site):
    t = TEXTS[args.language]
    register_on_site(site.url, "Ivo", "secret1")
    # Four words: a game that goes on after two rounds.
    run = Run(args, orca, site.url, args.language, words=4)
    try:
        # Sign in by typing: the page has the keys from the start.
        run.says(spoken_name("Name / Име text"), 60)
        type_text("Ivo")
        orca.mark()
        keys("Tab")
        type_text("secret1")
        no_password_spoken(orca, "secret1", "signing in")
        run.key_says("Return", spoken_name(t["newGame"] + " push button"), 40)

        # A round: its start, a wrong and a right letter, the win.
        round_start = time.time()
        orca.mark()
        keys("Return")
        run.says(re.escape(t["start"]))
        run.says(spoken_name(t["typeLetter"] + " panel"))
        orca.mark()
        type_text(t["wrong"].lower())
        run.says(re.escape(t["afterWrong"]))
        orca.mark()
        type_text(t["right"].lower())
        run.says(re.escape(t["afterRight"]))
        orca.mark()
        for letter in t["rest"]:
            type_text(letter.lower())
        run.says(spoken_name(t["next"] + " push button"))
        run.says(t["won"])
        first_round = [s for tm, s in orca.timed_spoken() if tm >= seconds_of_day(round_start)]

        # Next, and a lost round: the word told, the focus on Play Again.
        orca.mark()
        keys("Return")
        run.says(re.escape(t["start"]))
        orca.mark()
        for letter in t["losing"]:
            type_text(letter.lower(), pause=0.3)
        run.says(spoken_name(t["playAgain"] + " push button"))
        run.says(re.escape(t["lost"]))

        # Play Again after a lost word: the upload question, once, with Yes.
        orca.mark()
        keys("Return")
        run.says(spoken_name(t["yes"] + " push button"))
        said = orca.spoken()
        check(sum(t["upload"] in s for s in said) == 1,
              "the upload question not spoken once: %r" % said)
        check(any(s.startswith("alert " + t["box"]) for s in said), "the box named: %r" % said)
        # Yes sends the score: the box tells of the wait, then that it is done.
        orca.mark()
        keys("Return")
        run.says(re.escape(t["done"] + " " + t["close"]), 40)
        run.key_says("Return", spoken_name(t["newGame"] + " push button"), 40)

        # The high-score table: its dialog, then the game's row told.
        run.tab_until(spoken_name(t["highScore"] + " push button"))
        run.key_says("Return", re.escape(t["scores"]) + " dialog")
        run.says("notification " + t["row"])
        rows = [a.name for a in descendants(run.app(), 12) if a.getRoleName() == "list item"]
        check(rows and re.match(t["row"], rows[0]), "the table's rows: %r" % rows)
        run.key_says("Escape", spoken_name(t["highScore"] + " push button"))

        # Hang a Friend: the secret word typed unheard and never spoken in play.
        run.tab_until(spoken_name(t["hangFriend"] + " push button"), 6, "shift+Tab")
        run.key_says("Return", spoken_name(t["secret"] + " password text"))
        orca.mark()
        type_text(t["word"].lower())
        typing = orca.spoken()
        word = t["word"]
        check(not any(s.strip().upper() in set(word) for s in typing if len(s.strip()) == 1),
              "letters of the secret word echoed: %r" % typing)
        orca.mark()
        keys("Return")
        run.says(re.escape(t["start"]))
        type_text(t["right"].lower())
        run.says(re.escape(t["afterRight"].replace(" 9 ", " 10 ")))
        said = typing + orca.spoken()
        check(not any(word in s.upper().replace(" ", "") for s in said),
              "the secret word spoken: %r" % said)
    finally:
        run.end()
    return first_round


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--words", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--language", choices=sorted(TEXTS), required=True)
    args = parser.parse_args()
    started = time.monotonic()
    orca = OrcaSession()
    site = Site(args.site)
    try:
        first_round = play(args, orca, site)
    except Failure as failure:
        print("FAIL:", failure)
        print("Orca said:", orca.all_spoken())
        return 1
    finally:
        site.stop()
        orca.stop()
    print("Orca, a round from New Game to the win:")
    for s in first_round:
        print("  " + s)
    print("PASS: a whole game by keyboard with Orca (%s) in %.0f s"
          % (args.language, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
