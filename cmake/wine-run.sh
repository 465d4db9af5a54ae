#!/bin/bash
# Runs a Windows program under Wine for the cross build, which names this
# script as its emulator:
#   wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
#   wine-run.sh PREFIX --start | --stop    around a whole test run
# The Wine prefix is made on first use, quietly and without a display. Lines on
# standard output lose the "\r" that a Windows program's text mode adds, so
# that the build reads the lines the program meant (the test list, above all);
# the exit status is the program's. With ZK_WINE_RAW_OUTPUT=1 standard output
# is passed on as it is, for tests that compare a program's bytes.
set -eu -o pipefail

# Wine takes only an absolute prefix.
export WINEPREFIX=$(realpath -m "$1")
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

# Around a test run: one Wine server, with Wine's own background programs,
# serves the whole run (a server that shuts down after each program can be
# leaving just as the next test connects, which then fails with a reset
# connection). They start here with no output of ours, so that none of them
# holds on to a test's output after the test has ended.
case "${1:-}" in
  --start)
    wineserver -p 120 </dev/null >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    exit 0 ;;
  --stop)
    wineserver -k >/dev/null 2>&1 || true
    exit 0 ;;
esac

if [ "${ZK_WINE_RAW_OUTPUT:-}" = 1 ]; then
  exec wine "$@"
fi
wine "$@" | sed 's/\r$//'
