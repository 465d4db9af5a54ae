#!/usr/bin/env python3
"""Checks that a manual page's SYNOPSIS lists the forms of the program's
--help, no more and no fewer: each "Usage:" line of the help (up to the first
blank line) is a form, each .br-separated part of the SYNOPSIS one, and two
forms are the same when they name the same options in the same order. The
SYNOPSIS may have one form more, "--help | --version".

Usage: man_synopsis.py MANPAGE PROGRAM
"""

import re
import subprocess
import sys

OPTION = re.compile(r"--[a-z][a-z-]*")


def help_forms(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    forms = []
    for line in text.splitlines():
        if not line.strip():
            break
        options = tuple(OPTION.findall(line.removeprefix("Usage:")))
        # A form too long for one line goes on, indented, with its options.
        if forms and line.lstrip().startswith("["):
            forms[-1] += options
        else:
            forms.append(options)
    return forms


def synopsis_forms(manpage):
    with open(manpage, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index(".SH SYNOPSIS") + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith(".SH "))
    forms, words = [], []
    for line in lines[start:end] + [".br"]:
        if line == ".br":
            if words:
                forms.append(tuple(OPTION.findall(" ".join(words))))
            words = []
        elif not line.startswith((".nh", ".hy", ".ad", ".na")):
            words.append(line.replace("\\-", "-"))
    return forms


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    in_help = help_forms(argv[2])
    in_synopsis = [f for f in synopsis_forms(argv[1]) if f != ("--help", "--version")]
    faults = [f"--help has a form the SYNOPSIS lacks: {' '.join(f)}" for f in in_help if f not in in_synopsis]
    faults += [f"the SYNOPSIS has a form --help lacks: {' '.join(f)}" for f in in_synopsis if f not in in_help]
    for fault in faults:
        print(fault)
    if not in_help:
        print("--help printed no usage line")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
