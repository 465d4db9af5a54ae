#!/usr/bin/env python3
"""Checks the grammar sources that ship: every entry has its word, its example
sentence, a meaning and an English translation of the sentence, each
non-empty, and no word stands twice.

Usage: shipped_content.py LEVEL-FILE...
"""

import sys


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    problems = []
    seen = {}
    entries = 0
    for name in argv[1:]:
        with open(name, encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                line = line.rstrip("\r\n")
                if not line.strip() or line.startswith("#"):
                    continue
                entries += 1
                fields = line.split("\t")
                where = f"{name}:{number}"
                if len(fields) != 4 or any(not f.strip() for f in fields):
                    problems.append(f"{where}: expected word, sentence, meaning and translation")
                    continue
                word = fields[0]
                if word in seen:
                    problems.append(f"{where}: {word} stands at {seen[word]} too")
                seen[word] = where
    for problem in problems:
        print(problem)
    print(f"{entries} entries checked")
    return 1 if problems or not entries else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
