#!/usr/bin/env python3
"""Prints every shipped sentence, blanked as the game blanks it, that is wider
than the play field allows in the game font at 19 px (585 px, a margin below
the field's 587), and the widest width found. Needs fontTools.

Usage: sentence-width.py [--all] FILE...   (level files and sentences files)
"""

import sys

from fontTools.ttLib import TTFont

FONT = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"
LIMIT = 585


def blanked(word, sentence):
    if "," in word:
        out, start = sentence, 0
        for part in word.split(",")[:2]:
            at = out.find(part, start)
            if at < 0:
                return None
            out = out[:at] + "___" + out[at + len(part):]
            start = at + 3
        return out
    return sentence.replace(word, "______")


def main(argv):
    show_all = "--all" in argv
    font = TTFont(FONT)
    cmap, hmtx = font.getBestCmap(), font["hmtx"]
    scale = 19 / font["head"].unitsPerEm
    worst, bad = 0, 0
    for name in [a for a in argv[1:] if a != "--all"]:
        for number, line in enumerate(open(name, encoding="utf-8"), 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            word, sentence = line.split("\t")[:2]
            text = blanked(word, sentence)
            if text is None:
                print(f"{name}:{number}: {word} does not stand in its sentence")
                bad += 1
                continue
            width = sum(hmtx[cmap[ord(c)]][0] for c in text) * scale
            worst = max(worst, width)
            if width > LIMIT or show_all:
                print(f"{name}:{number}: {width:.0f} px {text}")
                bad += width > LIMIT
    print(f"widest {worst:.0f} px")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
