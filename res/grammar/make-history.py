#!/usr/bin/env python3
"""Writes history.tsv: every (grammar word, level, example sentence) that a
committed version of level1.tsv or level2.tsv has held, together with the
lines of the files as they stand now.

    python3 res/grammar/make-history.py [OUTPUT]

OUTPUT defaults to history.tsv beside this script. Run it from anywhere inside
the repository after the level files change, and ship its output with them.
"""

import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
LEVEL_FILES = {1: "level1.tsv", 2: "level2.tsv"}

HEADER = """\
# Example sentences and levels that this and every earlier version of the
# grammar file shipped, one line per (grammar word, level, example):
#   <grammar word><TAB><level><TAB><example sentence>
# UTF-8, sorted, no line twice; lines starting with '#' are comments. A
# learner's copy made before the program kept the shipped file it was made
# from has no base to merge against: a sentence or level of that copy that
# equals one listed here for the same word is taken as unedited, so an
# upgrade may replace it with the new one; anything else stays the learner's.
# Words stand as they were shipped (renames.tsv maps old words to current
# ones). Made by make-history.py from the repository's history of
# level1.tsv and level2.tsv; do not edit by hand.
"""


def git(repo, *args):
    return subprocess.run(["git", "-C", str(repo), *args], check=True,
                          capture_output=True).stdout


def entries(text, level):
    """(word, level, example) of each entry line of a level file's text."""
    for line in text.splitlines():
        line = line.rstrip("\r")
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        # Early versions had two columns, later ones add meaning and translation.
        if len(fields) >= 2 and fields[0] and fields[1]:
            yield fields[0], level, fields[1]


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else HERE / "history.tsv"
    repo = Path(git(HERE, "rev-parse", "--show-toplevel").decode().strip())
    folder = HERE.relative_to(repo).as_posix()
    paths = [f"{folder}/{name}" for name in LEVEL_FILES.values()]

    # --full-history keeps the commits of merged branches too: any version
    # that was committed may have reached a learner.
    commits = git(repo, "log", "--full-history", "--format=%H", "--", *paths).decode().split()

    lines = set()
    for commit in commits:
        for level, name in LEVEL_FILES.items():
            blob = f"{commit}:{folder}/{name}"
            # The file may not exist yet at that commit.
            if subprocess.run(["git", "-C", str(repo), "cat-file", "-e", blob],
                              capture_output=True).returncode != 0:
                continue
            lines.update(entries(git(repo, "show", blob).decode("utf-8"), level))
    for level, name in LEVEL_FILES.items():
        current = HERE / name
        if current.exists():
            lines.update(entries(current.read_text(encoding="utf-8"), level))

    # Code point order is UTF-8 byte order, so the file sorts the same everywhere.
    body = "".join(f"{word}\t{level}\t{example}\n" for word, level, example in sorted(lines))
    output.write_text(HEADER + body, encoding="utf-8", newline="\n")
    print(f"{output}: {len(lines)} lines", file=sys.stderr)


if __name__ == "__main__":
    main()
