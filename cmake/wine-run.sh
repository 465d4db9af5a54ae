#!/bin/bash
# Runs a Windows program under Wine for the cross build, which names this
# script as its emulator:
#   wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# The Wine prefix is made on first use, quietly and without a display. Lines on
# standard output lose the "\r" that a Windows program's text mode adds, so
# that the build reads the lines the program meant (the test list, above all);
# the exit status is the program's. With ZK_WINE_RAW_OUTPUT=1 standard output
# is passed on as it is, for tests that compare a program's bytes.
set -eu -o pipefail

export WINEPREFIX=$1
shift
export WINEDEBUG=-all
# No prompts to download Mono or Gecko, no menu entries on the host's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
unset DISPLAY WAYLAND_DISPLAY
# Wine names files on the host in the host's character set: file names in
# Japanese need UTF-8, whatever locale the caller runs in.
export LC_ALL=C.UTF-8

if [ ! -e "$WINEPREFIX/.ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests run side by side; the first of them makes the prefix for all.
  (
    flock 9
    if [ ! -e "$WINEPREFIX/.ready" ]; then
      wineboot --init >/dev/null 2>&1
      wineserver --wait
      touch "$WINEPREFIX/.ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

# One Wine server serves the whole test run and stays a minute after the last
# program ends: a server that shuts down after each program can be leaving just
# as the next test connects, which then fails with a reset connection.
wineserver -p 60 >/dev/null 2>&1 || true

if [ "${ZK_WINE_RAW_OUTPUT:-}" = 1 ]; then
  exec wine "$@"
fi
wine "$@" | sed 's/\r$//'
