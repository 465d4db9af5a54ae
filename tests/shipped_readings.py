#!/usr/bin/env python3
"""Checks the readings and the neighbour lines that ship beside the grammar.

readings.tsv: every entry whose pattern holds a kanji has its line, and the
readings of that line cover every kanji of the pattern; each reading's word
holds a kanji and stands verbatim in its pattern (second column) or in the
entry's own example sentence (third column); each reading is kana and keeps
the kana its word is written with (至って=いたって, not いたる).

neighbours.tsv: every word of every confusable group has its line for that
group, naming the group's other words; no line names a group that is not
there, and the lines of one group say different things.

Every word either file names is an entry of the level files.

Usage: shipped_readings.py LEVEL-FILE... --groups CONFUSABLE
                           --readings READINGS --neighbours NEIGHBOURS
"""

import re
import sys

KANJI = re.compile("[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\u3005\u3006\u30f6]")
KANA = re.compile("[\u3041-\u3096\u30a1-\u30fa\u30fc]+")
KATAKANA_TO_HIRAGANA = {code: code - 0x60 for code in range(0x30A1, 0x30F7)}


def rows(name):
    """Yields (where, fields) of each line that is neither blank nor a comment."""
    with open(name, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            yield f"{name}:{number}", line.split("\t")


def read_entries(names):
    entries = {}
    for name in names:
        for _, fields in rows(name):
            if len(fields) >= 2:
                entries[fields[0]] = fields[1]
    return entries


def shape(word):
    """The pattern a reading of WORD must match: its kana as they stand
    (katakana as hiragana), each run of kanji one or more kana."""
    parts = []
    for run in re.findall(f"{KANJI.pattern}+|[^{KANJI.pattern[1:-1]}]+", word):
        if KANJI.match(run):
            parts.append(".+")
        else:
            parts.append(re.escape(run.translate(KATAKANA_TO_HIRAGANA)))
    return re.compile("".join(parts))


def check_pairs(where, column, text, home, problems):
    """Checks one readings column against the text its words stand in and
    returns the words it reads."""
    words = []
    if not text:
        return words
    for pair in text.split(" "):
        word, equals, reading = pair.partition("=")
        if not equals or not word or not reading:
            problems.append(f"{where}: {column} {pair!r} is not word=reading")
            continue
        if word in words:
            problems.append(f"{where}: {column} read {word} twice")
        words.append(word)
        if not KANJI.search(word):
            problems.append(f"{where}: {column} {word} holds no kanji to read")
        if word not in home:
            problems.append(f"{where}: {column} word {word} does not stand in {home}")
        if not KANA.fullmatch(reading):
            problems.append(f"{where}: the reading {reading} of {word} is not kana")
        elif not shape(word).fullmatch(reading.translate(KATAKANA_TO_HIRAGANA)):
            problems.append(f"{where}: the reading {reading} does not keep the kana of {word}")
    return words


def check_readings(name, entries, problems):
    seen = {}
    for where, fields in rows(name):
        if len(fields) != 3:
            problems.append(f"{where}: expected word, pattern readings and sentence readings")
            continue
        word, pattern_readings, sentence_readings = fields
        if word not in entries:
            problems.append(f"{where}: {word} is no entry of the level files")
            continue
        if word in seen:
            problems.append(f"{where}: {word} has a line at {seen[word]} too")
            continue
        seen[word] = where
        if not pattern_readings and not sentence_readings:
            problems.append(f"{where}: {word} reads nothing")
        read = check_pairs(where, "pattern", pattern_readings, word, problems)
        check_pairs(where, "sentence", sentence_readings, entries[word], problems)
        covered = set()
        for part in read:
            for match in re.finditer(re.escape(part), word):
                covered.update(range(match.start(), match.end()))
        unread = [c for i, c in enumerate(word) if KANJI.match(c) and i not in covered]
        if unread:
            problems.append(f"{where}: the kanji {''.join(unread)} of {word} have no reading")
    with_kanji = [word for word in entries if KANJI.search(word)]
    for word in with_kanji:
        if word not in seen:
            problems.append(f"{name}: the pattern {word} has no reading")
    return len(with_kanji), len(seen)


def check_neighbours(name, groups, entries, problems):
    # Each group by its words; a word in two groups has a line for each.
    wanted = {}
    for where, group in groups:
        for word in group:
            if word not in entries:
                problems.append(f"{where}: the group word {word} is no entry of the level files")
            others = frozenset(w for w in group if w != word)
            wanted[(word, others)] = where
    found = {}
    said = {}
    for where, fields in rows(name):
        if len(fields) != 3 or not all(f.strip() for f in fields):
            problems.append(f"{where}: expected word, its group's other words and one line")
            continue
        word, others_text, line = fields
        others = others_text.split(" / ")
        for named in [word] + others:
            if named not in entries:
                problems.append(f"{where}: {named} is no entry of the level files")
        key = (word, frozenset(others))
        if key not in wanted:
            problems.append(f"{where}: {word} with {others_text} is no confusable group")
            continue
        if key in found:
            problems.append(f"{where}: {word} in this group has a line at {found[key]} too")
            continue
        found[key] = where
        group = frozenset(others) | {word}
        if line in said.setdefault(group, {}):
            problems.append(f"{where}: says what {said[group][line]} says in the same group")
        said[group][line] = word
    for (word, others), where in wanted.items():
        if (word, others) not in found:
            problems.append(f"{name}: {word} of the group at {where} has no line")
    return len({frozenset(o) | {w} for w, o in wanted}), len(found)


def main(argv):
    levels, options, key = [], {}, None
    for argument in argv[1:]:
        if key:
            options[key], key = argument, None
        elif argument in ("--groups", "--readings", "--neighbours"):
            key = argument[2:]
        else:
            levels.append(argument)
    if not levels or key or set(options) != {"groups", "readings", "neighbours"}:
        print(__doc__)
        return 2
    problems = []
    entries = read_entries(levels)
    groups = [(where, fields) for where, fields in rows(options["groups"])]
    patterns, lines = check_readings(options["readings"], entries, problems)
    group_count, neighbour_lines = check_neighbours(options["neighbours"], groups, entries, problems)
    for problem in problems:
        print(problem)
    print(f"{patterns} patterns with kanji, {lines} readings lines; "
          f"{group_count} groups, {neighbour_lines} neighbour lines")
    return 1 if problems or not entries or not groups else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
