#!/usr/bin/env python3
"""Makes the files that tell of the versions from NEWS.md, at build time:

  news.py changelog NEWS.md VERSION MAINTAINER OUT   the Debian changelog
  news.py metainfo NEWS.md VERSION TEMPLATE OUT      the metainfo with its <releases>
  news.py manpage NEWS.md VERSION SOURCE OUT         a manual page with its version and date

Each one first checks that the newest entry of NEWS.md is VERSION, the
project's version, so that a version is never released without its entry."""

import datetime
import re
import sys
import textwrap
from xml.sax.saxutils import escape

HEADING = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)\s*$")
# English names whatever the locale, as Debian's changelog and man(7) want them.
DAYS = ("Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun")
MONTHS = ("January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December")


def read_news(path):
    """The entries, newest first: (version, date, [item, ...])."""
    entries = []
    with open(path, encoding="utf-8") as news:
        for number, line in enumerate(news, 1):
            line = line.rstrip("\n")
            heading = HEADING.match(line)
            if heading:
                date = datetime.date.fromisoformat(heading.group(2))
                entries.append((heading.group(1), date, []))
            elif line.startswith("## "):
                sys.exit(f"{path}:{number}: a version's heading is '## VERSION (YYYY-MM-DD)'")
            elif not entries:
                continue
            elif line.startswith("- "):
                entries[-1][2].append(line[2:].strip())
            elif line.startswith("  ") and line.strip() and entries[-1][2]:
                entries[-1][2][-1] += " " + line.strip()
            elif line.strip():
                sys.exit(f"{path}:{number}: expected a '- ' item or its indented continuation")
    if not entries or any(not items for _, _, items in entries):
        sys.exit(f"{path}: every version needs at least one item")
    # Debian's changelog wants every entry dated after the one before it.
    for (newer, newer_date, _), (older, older_date, _) in zip(entries, entries[1:]):
        if newer_date <= older_date:
            sys.exit(f"{path}: {newer} must be dated after {older}")
    return entries


def checked_news(path, version):
    entries = read_news(path)
    if entries[0][0] != version:
        sys.exit(f"{path}: the newest entry is {entries[0][0]}, but the project's version is "
                 f"{version}: add its entry")
    return entries


def plain(item):
    """An item as plain text: the Markdown code marks dropped."""
    return item.replace("`", "")


def changelog(entries, maintainer):
    out = []
    for version, date, items in entries:
        out.append(f"zettelkram ({version}) unstable; urgency=medium\n\n")
        for item in items:
            out.append(textwrap.fill(plain(item), width=80, initial_indent="  * ",
                                     subsequent_indent="    ", break_on_hyphens=False) + "\n")
        # Released at noon UTC, so that the day reads the same in every time zone.
        stamp = f"{DAYS[date.weekday()]}, {date.day:02d} {MONTHS[date.month - 1][:3]} {date.year}"
        out.append(f"\n -- {maintainer}  {stamp} 12:00:00 +0000\n\n")
    return "".join(out).rstrip("\n") + "\n"


def releases(entries):
    lines = ["<releases>"]
    for version, date, items in entries:
        lines.append(f'    <release version="{escape(version)}" date="{date.isoformat()}">')
        lines.append("      <description>")
        lines.append("        <ul>")
        lines.extend(f"          <li>{escape(plain(item))}</li>" for item in items)
        lines.append("        </ul>")
        lines.append("      </description>")
        lines.append("    </release>")
    lines.append("  </releases>")
    return "\n".join(lines)


def metainfo(entries, template):
    # The template holds an empty <releases/> (or an old list) where the list
    # goes; it stays a valid metainfo file as it is.
    pattern = re.compile(r"<releases\s*/>|<releases>.*?</releases>", re.S)
    if len(pattern.findall(template)) != 1:
        sys.exit("the metainfo template needs exactly one <releases> element")
    return pattern.sub(lambda _: releases(entries), template)


def manpage(entries, version, source):
    date = entries[0][1]
    month = f"{MONTHS[date.month - 1]} {date.year}"
    text = source.replace("@PROJECT_VERSION@", version).replace("@ZK_RELEASE_MONTH@", month)
    left = re.search(r"@[A-Z_]+@", text)
    if left:
        sys.exit(f"unknown placeholder {left.group(0)} in the manual page")
    return text


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def main(argv):
    if len(argv) != 6 or argv[1] not in ("changelog", "metainfo", "manpage"):
        sys.exit(__doc__)
    kind, news, version, other, out = argv[1:]
    entries = checked_news(news, version)
    if kind == "changelog":
        write(out, changelog(entries, other))
    else:
        with open(other, encoding="utf-8") as source:
            text = source.read()
        write(out, metainfo(entries, text) if kind == "metainfo" else manpage(entries, version, text))


if __name__ == "__main__":
    main(sys.argv)
