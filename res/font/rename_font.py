#!/usr/bin/env python3
"""Writes a copy of a TrueType font whose family is renamed, so that the
program can ask for its display face by one fixed name ("azuki_font")."""

import sys

from fontTools.ttLib import TTFont

# Family, subfamily, unique id, full name, PostScript name, and the typographic
# family and subfamily: every record that names the face.
NAME_IDS = (1, 2, 3, 4, 6, 16, 17)


def rename(source, target, family):
    font = TTFont(source)
    table = font["name"]
    table.names = [record for record in table.names if record.nameID not in NAME_IDS]
    version = font["head"].fontRevision
    names = {
        1: family,
        2: "Regular",
        3: "%s;%.2f" % (family, version),
        4: family,
        6: family,
    }
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)  # Windows, Unicode BMP, English (US)
        table.setName(text, name_id, 1, 0, 0)  # Macintosh, Roman, English
    font.save(target)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: rename_font.py SOURCE.ttf TARGET.ttf FAMILY\n")
        return 2
    rename(argv[1], argv[2], argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
