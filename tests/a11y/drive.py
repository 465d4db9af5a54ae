#!/usr/bin/python3
"""Plays Zettelkram with real keys (xdotool) the way a learner with only a
keyboard and a screen reader would: it reads what the accessibility bus
shows (the game's question and its buttons) and presses keys. Run by
game-journey.sh, never by CTest.

  drive.py ENTRIES.tsv SHOTS_DIR
"""

import os
import subprocess
import sys
import time

import pyatspi

ENTRIES, SHOTS = sys.argv[1], sys.argv[2]
START = time.monotonic()


def log(text):
    print(f"{time.monotonic() - START:7.2f} {text}", flush=True)


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=False)
        log(f"key {name}")
        time.sleep(0.15)


def shot(name):
    path = os.path.join(SHOTS, name)
    subprocess.run(["import", "-window", "root", path], check=False)
    log(f"screenshot {name}")


def active_window():
    out = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True)
    return out.stdout.strip()


def activate(title):
    out = subprocess.run(["xdotool", "search", "--name", title], capture_output=True, text=True)
    ids = out.stdout.split()
    if ids:
        subprocess.run(["xdotool", "windowactivate", "--sync", ids[-1]], check=False)
        time.sleep(0.3)
    log(f"activate {title!r} -> {active_window()!r}")


def wait_active(title, seconds=5):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if title in active_window():
            return True
        time.sleep(0.1)
    return False


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a and "zettelkram" in (a.name or "").lower():
            return a
    return None


def window(title):
    a = app()
    for w in a or []:
        if w and title in (w.name or ""):
            return w
    return None


def find(acc, pred, depth=0):
    if acc is None or depth > 8:
        return None
    if pred(acc):
        return acc
    for i in range(acc.childCount):
        hit = find(acc.getChildAtIndex(i), pred, depth + 1)
        if hit:
            return hit
    return None


def checked(title, name):
    acc = find(window(title), lambda a: a.name == name and a.getRole() in (pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM))
    return acc is not None and pyatspi.STATE_CHECKED in acc.getState().getStates()


def game_parts():
    w = window("Simple Game")
    if not w:
        return None, []
    parts = [w.getChildAtIndex(i) for i in range(w.childCount)]
    return w, [(p.getRoleName(), p.name) for p in parts if p]


def entries():
    table = {}
    with open(ENTRIES, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            word, sentence = line.rstrip("\n").split("\t")[:2]
            table[sentence.replace(word, "______")] = word
    return table


def right_key():
    """The key of the answer that fits the question shown, from the tree."""
    _, parts = game_parts()
    question = next((name for role, name in parts if role == "canvas"), "")
    word = entries().get(question)
    for role, name in parts:
        if role == "push button" and word and name.startswith(word + " ("):
            return name[-2], question
    return None, question


def main():
    time.sleep(1)
    activate("Zettelkram~~")
    shot("01-panel.png")

    # The level by the panel's Alt letters, then by the Study menu.
    key("alt+2")
    time.sleep(0.5)
    log(f"Level 2 checked after Alt+2: {checked('Zettelkram~~', 'Level 2')}")
    key("alt+b")  # Showing grammar box: the list's window comes up
    time.sleep(1)
    activate("This program for Odabel")
    key("alt+s")
    time.sleep(0.5)
    shot("02-study-menu.png")
    key("l")
    time.sleep(0.5)
    log(f"Level 1+2 checked after Study > Level 1+2: {checked('Zettelkram~~', 'Level 1+2')}")

    # Home and End in the list.
    key("End")
    time.sleep(0.3)
    shot("03-list-end.png")
    key("ctrl+Home")
    time.sleep(0.3)
    shot("04-list-home.png")

    # The game by Alt+G on the panel.
    activate("Zettelkram~~")
    key("alt+g")
    wait_active("Simple Game")
    time.sleep(0.8)
    shot("05-game-title.png")
    log(f"title screen parts: {game_parts()[1]}")
    key("Return", "Escape")
    time.sleep(0.5)
    log(f"after Return and Escape the active window is {active_window()!r}")

    key("space")
    wait_active("Level select")
    time.sleep(0.3)
    shot("06-falling-words.png")
    key("n")
    wait_active("Simple Game")
    time.sleep(0.5)
    log(f"playing, parts: {game_parts()[1]}")

    answers = 0
    for n in range(7):
        k, question = right_key()
        if k is None:
            log(f"no question to answer ({question!r})")
            break
        wrong = n == 1
        press = str((int(k) % 4) + 1) if wrong else k
        if n == 2:
            press = "KP_" + press  # the keypad's digits
        log(f"question {question!r}: right key {k}, pressing {press}")
        key(press)
        time.sleep(0.3)
        if n == 0:
            shot("07-pipe-after-right.png")
            key(str((int(k) % 4) + 1))  # during the pipe: answers nothing
            log(f"parts during the pipe: {game_parts()[1]}")
        time.sleep(1.6)
        if wait_active("Corrent grammar", 1.5):
            shot("08-corrent-grammar.png")
            score = [name for _, name in game_parts()[1] if name.startswith("Score")]
            key("1")  # behind the box: answers nothing
            time.sleep(0.3)
            log(f"a key behind the box: {score} -> "
                f"{[name for _, name in game_parts()[1] if name.startswith('Score')]}")
            key("Return")
            wait_active("Simple Game")
        answers += 1
        if n == 3:
            # The application's shortcuts from the game window.
            key("F1")
            time.sleep(1.0)
            log(f"F1 from the game: active {active_window()!r}")
            shot("09-help-from-game.png")
            key("Escape")
            activate("Simple Game")
        time.sleep(0.4)
        if "GameOver" in active_window() or "Zettelkram" == active_window():
            break
    shot("10-game-end.png")
    log(f"answered {answers}; active {active_window()!r}; parts {game_parts()[1]}")
    if active_window() == "Zettelkram":
        key("Return")
        time.sleep(1)
        log(f"after the end box, parts: {game_parts()[1]}")

    # A review by Ctrl+R from the game window, answered by its keys.
    activate("Simple Game")
    key("ctrl+r")
    wait_active("Level select")
    key("n")
    wait_active("Simple Game")
    time.sleep(0.5)
    k, question = right_key()
    log(f"review question {question!r}: right key {k}")
    if k:
        key(k)
        time.sleep(0.3)
        log(f"after the review's answer: {game_parts()[1][:1]}")
        shot("12-review-right.png")


main()
