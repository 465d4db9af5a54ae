#!/bin/sh
# The installed menu entry starts the installed program by its full path,
# quoted, with the entry's %f: a desktop session whose PATH lacks the install's
# bin folder (~/.local/bin, often) still starts it.
#
# desktop-exec.sh PREFIX BINDIR DATADIR APP_ID
set -eu
prefix=$1 bindir=$2 datadir=$3 app_id=$4
entry=$prefix/$datadir/applications/$app_id.desktop
program=$prefix/$bindir/zettelkram

[ -x "$program" ] || { echo "FAIL: no program at $program" >&2; exit 1; }
expected="Exec=\"$program\" %f"
if ! grep -Fqx -- "$expected" "$entry"; then
    echo "FAIL: $entry should say $expected, not:" >&2
    grep '^Exec=' "$entry" >&2 || true
    exit 1
fi
echo "menu entry: $expected"
