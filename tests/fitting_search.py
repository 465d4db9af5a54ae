#!/usr/bin/env python3
"""The search for other grammar words that fit a shipped sentence's blank.

Every sentence the game or the review can ask (each level file's own example
sentence and every line of the sentences files beside them) is blanked as the
game blanks it and set against every word of both levels. The candidates are
narrowed mechanically, and what is left is a (sentence, candidate) pair that a
reader has to judge; the judgements stand in the fitting record.

A word is left as a candidate for a sentence when it is not the sentence's own
word, shares no confusable group with it, has as many parts as the blank has
gaps, and
  - the sentence's own word and the candidate are listed as having fitted each
    other's sentences before (FITTED_BEFORE), or
  - the candidate's own sentences show it after the same connection as the
    blank has in front of it (the same kana, or a noun or a kanji stem for a
    kanji) and, after it, the same kind of thing as follows the blank or at
    least an end of the sentence where the blank ends one and the sentence
    going on where it goes on; and its meaning shares a key word with the
    own word's meaning, or it shares a confusable group with a word that the
    own word shares one with.

Usage:
  fitting_search.py --levels L1 L2 --sentences [S...] --groups CONFUSABLE
                    --record RECORD... (--check | --pairs | --missing)
--check   fails, listing them, on pairs the narrowing leaves that the record
          does not judge, and on record lines that are not such pairs any more
          or are not well formed
--pairs   prints every pair the narrowing leaves, one line each
--missing prints the pairs the record lacks as record lines to fill in
"""

import re
import sys

# Words a reader found fitting each other's sentences before these groups and
# sentences were settled; kept as candidates whatever the narrowing says.
FITTED_BEFORE = [
    ("ものを", "に違いない"),
    ("っこない", "ようがない"),
    ("あげく", "上に"),
    ("にかけては", "となると"),
    ("にかけては", "に関して"),
    ("ときたら", "なんか"),
    ("ときたら", "など"),
    ("に至っては", "など"),
    ("だに", "につけ"),
    ("こそあれ", "は別として"),
    ("つつも", "つつ"),
    ("反面", "ものの"),
    ("由", "とのこと"),
    ("ずにはおかない", "ねばならない"),
    ("ずにはすまない", "ねばならない"),
    ("を限りに", "限り"),
    ("に及んで", "にわたって"),
    ("こととて", "ゆえに"),
    ("ようが", "たって"),
    ("たところで", "たって"),
]

STOP = set("""a an the of to in on at for by with and or but if is are be
been being it its this that these those one ones one's oneself someone
something n v a-te a-ku dict ta te stem nai vol ba plain adj na usu also
not no so as from into than then what who how which when while all any
some own very just only even more most much etc e g i me my you your he
his she her they them their we our us do does did done doing can could
would should may might must will shall there here such same other others
often usually formal written spoken casual literary polite old ing
have has it's""".split())

KANJI = re.compile("[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\u3005\u3006\u30f6]")
KATAKANA = re.compile("[\u30a1-\u30fa\u30fc]")


def rows(name):
    with open(name, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\r\n")
            if not line.strip() or line.startswith("#"):
                continue
            yield f"{name}:{number}", line.split("\t")


def gaps(word, sentence):
    """The spans the game blanks: the first two comma-separated parts of a
    two-part word, in order; every occurrence of any other word."""
    if "," in word:
        spans, start = [], 0
        for part in word.split(",")[:2]:
            at = sentence.find(part, start)
            if at < 0:
                return []
            spans.append((at, at + len(part)))
            start = at + len(part)
        return spans
    spans, start = [], 0
    while True:
        at = sentence.find(word, start)
        if at < 0:
            return spans
        spans.append((at, at + len(word)))
        start = at + len(word)


def blanked(word, sentence):
    spans = gaps(word, sentence)
    fill = "___" if "," in word else "______"
    out, last = [], 0
    for begin, end in spans:
        out.append(sentence[last:begin])
        out.append(fill)
        last = end
    out.append(sentence[last:])
    return "".join(out)


def before_class(char):
    """What kind of connection the character in front of a gap makes."""
    if not char:
        return "start"
    if KANJI.match(char) or KATAKANA.match(char):
        return "noun"
    if char in "、。「」『』！？・":
        return "start"
    return char


def after_class(char):
    if not char:
        return "end"
    if char in "。！？」":
        return "end"
    if char == "、":
        return "comma"
    if KANJI.match(char) or KATAKANA.match(char):
        return "noun"
    return char


def key_words(meaning):
    # The gloss after the connection ("V-dict + なり: as soon as ...").
    gloss = meaning.split(":", 1)[1] if ":" in meaning else meaning
    words = re.findall(r"[a-z][a-z']+", gloss.lower())
    return {w for w in words if w not in STOP and len(w) > 2}


class Data:
    def __init__(self, levels, sentence_files, groups_file):
        self.entries = {}  # word -> meaning
        self.sentences = []  # (where, word, sentence)
        for name in levels:
            for where, fields in rows(name):
                if len(fields) >= 3:
                    self.entries[fields[0]] = fields[2]
                    self.sentences.append((where, fields[0], fields[1]))
        for name in sentence_files:
            for where, fields in rows(name):
                if len(fields) >= 2:
                    self.sentences.append((where, fields[0], fields[1]))
        self.groups = [set(fields) for _, fields in rows(groups_file)]
        self.grouped = {}
        for group in self.groups:
            for word in group:
                self.grouped.setdefault(word, set()).update(group - {word})
        self.keys = {w: key_words(m) for w, m in self.entries.items()}
        self.before = {}
        self.after = {}
        for _, word, sentence in self.sentences:
            for begin, end in gaps(word, sentence)[:1]:
                self.before.setdefault(word, set()).add(
                    before_class(sentence[begin - 1] if begin else ""))
            spans = gaps(word, sentence)
            if spans:
                end = spans[-1][1]
                self.after.setdefault(word, set()).add(
                    after_class(sentence[end] if end < len(sentence) else ""))
        self.fitted = {}
        for a, b in FITTED_BEFORE:
            self.fitted.setdefault(a, set()).add(b)
            self.fitted.setdefault(b, set()).add(a)

    def candidates(self, word, sentence):
        spans = gaps(word, sentence)
        if not spans:
            return []
        two = "," in word
        begin, end = spans[0][0], spans[-1][1]
        here_before = before_class(sentence[begin - 1] if begin else "")
        here_after = after_class(sentence[end] if end < len(sentence) else "")
        second = set()
        for neighbour in self.grouped.get(word, ()):
            second |= self.grouped.get(neighbour, set())
        found = []
        for other in self.entries:
            if other == word or other in self.grouped.get(word, ()):
                continue
            if ("," in other) != two:
                continue
            if other in self.fitted.get(word, ()):
                found.append(other)
                continue
            if here_before not in self.before.get(other, ()):
                continue
            after = self.after.get(other, set())
            if not (here_after in after or (here_after == "end") == ("end" in after)
                    or (here_after != "end" and after - {"end"})):
                continue
            if self.keys.get(word, set()) & self.keys[other] or other in second:
                found.append(other)
        return found

    def pairs(self):
        for where, word, sentence in self.sentences:
            for other in self.candidates(word, sentence):
                yield where, word, sentence, other


def read_record(names):
    """Record lines of every file: word, sentence, candidate, verdict, reason."""
    record, problems = {}, []
    for where, fields in (row for name in names for row in rows(name)):
        if len(fields) != 5 or not all(f.strip() for f in fields):
            problems.append(f"{where}: expected word, sentence, candidate, verdict and reason")
            continue
        word, sentence, other, verdict, reason = fields
        if verdict not in ("fits", "does not fit"):
            problems.append(f"{where}: the verdict {verdict!r} is neither 'fits' nor 'does not fit'")
            continue
        key = (word, sentence, other)
        if key in record:
            problems.append(f"{where}: judged at {record[key][0]} too")
            continue
        record[key] = (where, verdict, reason)
    return record, problems


def main(argv):
    options, key = {"levels": [], "sentences": [], "record": []}, None
    modes = []
    for argument in argv[1:]:
        if argument in ("--check", "--pairs", "--missing"):
            modes.append(argument[2:])
            key = None
        elif argument in ("--levels", "--sentences", "--groups", "--record"):
            key = argument[2:]
        elif key in ("levels", "sentences", "record"):
            options[key].append(argument)
        elif key:
            options[key], key = argument, None
        else:
            print(__doc__)
            return 2
    if len(modes) != 1 or not options["levels"] or "groups" not in options:
        print(__doc__)
        return 2
    data = Data(options["levels"], options["sentences"], options["groups"])
    pairs = list(data.pairs())
    if modes[0] == "pairs":
        for where, word, sentence, other in pairs:
            print(f"{where}\t{word}\t{blanked(word, sentence)}\t{other}")
        print(f"{len(data.sentences)} sentences, {len(pairs)} pairs", file=sys.stderr)
        return 0
    if not options["record"]:
        print(__doc__)
        return 2
    record, problems = read_record(options["record"])
    wanted = {(word, sentence, other) for _, word, sentence, other in pairs}
    missing = [(where, word, sentence, other) for where, word, sentence, other in pairs
               if (word, sentence, other) not in record]
    if modes[0] == "missing":
        for _, word, sentence, other in missing:
            print(f"{word}\t{sentence}\t{other}\t\t")
        return 0
    for where, word, sentence, other in missing:
        problems.append(f"{where}: {other} in the blank of {word}'s sentence is not judged")
    shipped = {(word, sentence) for _, word, sentence in data.sentences}
    for key, (where, verdict, _) in record.items():
        word, sentence, other = key
        if key in wanted:
            if verdict == "fits":
                problems.append(f"{where}: {other} fits {word}'s sentence but is not grouped "
                                "with it, and the sentence is not rewritten")
        elif verdict == "fits":
            # A fit is settled by grouping the two words or rewriting the sentence.
            if other not in data.grouped.get(word, ()) and (word, sentence) in shipped:
                problems.append(f"{where}: {other} fits {word}'s sentence, which still ships, "
                                "and is no candidate the search leaves")
        else:
            problems.append(f"{where}: {other} for {word} is no pair the search leaves "
                            "(the sentence changed, or the pair was grouped)")
    for problem in problems:
        print(problem)
    print(f"{len(data.sentences)} sentences, {len(pairs)} pairs left by the search, "
          f"{len(record)} judged")
    return 1 if problems or not data.sentences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
