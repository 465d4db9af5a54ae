#!/usr/bin/env python3
"""Checks the extra example sentences that ship beside the grammar files.

Usage: shipped_sentences.py --level LEVEL-FILE [--level LEVEL-FILE ...]
                            [--font FONT] [SENTENCES-FILE ...]

A sentences file holds, one a line, <word> TAB <sentence> TAB <translation>
TAB <readings>, where the readings (word=reading pairs split by single
spaces) may be empty. Each line must name an entry of the level files, hold
the word in its sentence (both parts of a two-part word, in that order), have
a translation, and give only readings whose word stands in the sentence and
whose reading is kana. No sentence stands twice, here or in a level file.

A level is checked as a whole when a sentences file names one of its entries
(or when no sentences file is given): then every entry of it has at least
three extra sentences, and every sentence of it, the level file's own
included, blanked as the game blanks it, is at most 587 px wide in the game
font at 19 px. The widths are measured with fontTools where it is installed,
else with a small reader of the font's tables here; the width check is
skipped, with a line saying so, when the font is missing or unreadable.
"""

import argparse
import os
import struct
import sys

DEFAULT_FONT = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"
FONT_PX = 19
MAX_WIDTH = 587  # from x 25 to before the play field's edge at x 612
EXTRA_NEEDED = 3


def records(name):
    """(line number, fields) of every line that is not blank or a comment."""
    with open(name, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            yield number, line.split("\t")


def word_parts(word):
    """The parts the game blanks: the first two comma-separated tokens of a
    word with a comma, else the word itself."""
    if "," not in word:
        return [word] if word else [], False
    return [part for part in word.split(",") if part][:2], True


def blank(word, sentence):
    parts, two_part = word_parts(word)
    for part in parts:
        sentence = sentence.replace(part, "___" if two_part else "______")
    return sentence


def holds_in_order(word, sentence):
    parts, _ = word_parts(word)
    if not parts:
        return False
    pos = 0
    for part in parts:
        found = sentence.find(part, pos)
        if found < 0:
            return False
        pos = found + len(part)
    return True


def is_hiragana(c):
    return "\u3041" <= c <= "\u3096" or c in "ーゝゞ"


def is_katakana(c):
    return "\u30a1" <= c <= "\u30fa" or c in "ーヽヾ"


def reading_is_kana(word, reading):
    """Hiragana, or katakana where the word itself holds katakana."""
    katakana_word = any(is_katakana(c) and c != "ー" for c in word)
    return bool(reading) and all(is_hiragana(c) or (katakana_word and is_katakana(c)) for c in reading)


def reading_problems(readings, sentence):
    if not readings:
        return []
    problems = []
    for pair in readings.split(" "):
        word, sep, reading = pair.partition("=")
        if not sep or not word or not reading:
            problems.append(f"reading '{pair}' is not word=reading (pairs split by single spaces)")
            continue
        if word not in sentence:
            problems.append(f"reading's word {word} does not stand in the sentence")
        if not reading_is_kana(word, reading):
            problems.append(f"reading {reading} of {word} is not kana (hiragana, or katakana "
                            f"for a katakana word)")
    return problems


def read_advances(font_path):
    """A TrueType font's code point to glyph advance map, read from its cmap
    (format 4 or 12 subtable of the Windows platform), hhea, hmtx and head
    tables, for machines without fontTools. Returns (advance of a code point,
    units per em)."""
    with open(font_path, "rb") as source:
        data = source.read()
    tables = {}
    for i in range(struct.unpack_from(">H", data, 4)[0]):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag.decode("latin-1")] = (offset, length)
    units = struct.unpack_from(">H", data, tables["head"][0] + 18)[0]
    metrics = struct.unpack_from(">H", data, tables["hhea"][0] + 34)[0]
    hmtx = tables["hmtx"][0]
    widths = [struct.unpack_from(">H", data, hmtx + 4 * i)[0] for i in range(metrics)]

    cmap = tables["cmap"][0]
    subtables = {}
    for i in range(struct.unpack_from(">H", data, cmap + 2)[0]):
        platform, encoding, offset = struct.unpack_from(">HHI", data, cmap + 4 + 8 * i)
        subtables[(platform, encoding)] = cmap + offset
    glyphs = {}
    if (3, 10) in subtables and struct.unpack_from(">H", data, subtables[(3, 10)])[0] == 12:
        table = subtables[(3, 10)]
        for i in range(struct.unpack_from(">I", data, table + 12)[0]):
            first, last, glyph = struct.unpack_from(">III", data, table + 16 + 12 * i)
            for code in range(first, last + 1):
                glyphs[code] = glyph + code - first
    elif (3, 1) in subtables and struct.unpack_from(">H", data, subtables[(3, 1)])[0] == 4:
        table = subtables[(3, 1)]
        segments = struct.unpack_from(">H", data, table + 6)[0] // 2
        ends = table + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        ranges = deltas + 2 * segments
        for i in range(segments):
            end, start = (struct.unpack_from(">H", data, base + 2 * i)[0] for base in (ends, starts))
            delta = struct.unpack_from(">h", data, deltas + 2 * i)[0]
            offset = struct.unpack_from(">H", data, ranges + 2 * i)[0]
            for code in range(start, end + 1):
                if code == 0xFFFF:
                    continue
                if offset == 0:
                    glyph = (code + delta) & 0xFFFF
                else:
                    at = ranges + 2 * i + offset + 2 * (code - start)
                    glyph = struct.unpack_from(">H", data, at)[0]
                    glyph = (glyph + delta) & 0xFFFF if glyph else 0
                glyphs[code] = glyph
    else:
        raise ValueError("no Unicode cmap subtable of format 4 or 12")

    def advance(code):
        glyph = glyphs.get(code, 0)
        return widths[min(glyph, len(widths) - 1)]

    return advance, units


def width_meter(font_path):
    """A function giving a text's width in px at the game's size, and a line
    saying how it measures; or None and the reason there is none. fontTools
    measures where it is installed, else the reader above does."""
    if not os.path.isfile(font_path):
        return None, f"width check skipped: no font at {font_path}"
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        try:
            advance, units = read_advances(font_path)
        except (ValueError, KeyError, struct.error) as error:
            return None, f"width check skipped: fontTools is not installed and {font_path} " \
                         f"could not be read ({error})"
        how = "widths measured with the built-in font reader (fontTools is not installed)"
    else:
        font = TTFont(font_path)
        cmap = font.getBestCmap()
        advances = font["hmtx"]
        units = font["head"].unitsPerEm

        def advance(code):
            return advances[cmap.get(code, ".notdef")][0]

        how = "widths measured with fontTools"

    def width(text):
        return sum(advance(ord(c)) for c in text) * FONT_PX / units

    return width, how


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--level", action="append", required=True, help="a grammar level file")
    parser.add_argument("--font", default=DEFAULT_FONT)
    parser.add_argument("sentences", nargs="*", help="sentences files")
    args = parser.parse_args(argv[1:])

    problems = []
    entries = {}  # word -> (level file, line, own sentence)
    seen_sentences = {}  # sentence -> where
    for level in args.level:
        for number, fields in records(level):
            if len(fields) < 2:
                problems.append(f"{level}:{number}: no sentence")
                continue
            word, sentence = fields[0], fields[1]
            entries.setdefault(word, (level, number, sentence))
            seen_sentences.setdefault(sentence, f"{level}:{number}")

    extra = {word: [] for word in entries}  # word -> its extra sentences
    lines = 0
    for name in args.sentences:
        for number, fields in records(name):
            lines += 1
            where = f"{name}:{number}"
            if len(fields) != 4:
                problems.append(f"{where}: expected 4 TAB-separated fields "
                                f"(word, sentence, translation, readings), found {len(fields)}")
                continue
            word, sentence, translation, readings = fields
            if word not in entries:
                problems.append(f"{where}: {word} names no entry of the level files")
                continue
            if not sentence.strip():
                problems.append(f"{where}: no sentence")
                continue
            if not holds_in_order(word, sentence):
                problems.append(f"{where}: the sentence does not hold {word}")
            if not translation.strip():
                problems.append(f"{where}: no translation")
            problems.extend(f"{where}: {p}" for p in reading_problems(readings, sentence))
            if sentence in seen_sentences:
                problems.append(f"{where}: the sentence stands at {seen_sentences[sentence]} too")
            else:
                seen_sentences[sentence] = where
            extra[word].append(sentence)

    named_levels = {entries[word][0] for word, found in extra.items() if found}
    checked_levels = named_levels if args.sentences else set(args.level)
    width, how = width_meter(args.font)
    print(how)
    measured = 0
    for word, (level, number, own) in entries.items():
        if level not in checked_levels:
            continue
        if args.sentences and len(extra[word]) < EXTRA_NEEDED:
            problems.append(f"{level}:{number}: {word} has {len(extra[word])} extra sentences, "
                            f"needs {EXTRA_NEEDED}")
        if width is None:
            continue
        for sentence in [own] + extra[word]:
            measured += 1
            blanked = blank(word, sentence)
            px = width(blanked)
            if px > MAX_WIDTH:
                problems.append(f"{word}: '{blanked}' is {px:.1f} px wide, more than {MAX_WIDTH}")

    for problem in problems:
        print(problem)
    print(f"{lines} extra sentences in {len(args.sentences)} files checked against "
          f"{len(entries)} entries; {measured} sentences measured")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
