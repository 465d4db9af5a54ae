#!/bin/sh
# Two starts of the built program on one grammar file, with a home of their
# own: the second (by the file's own name, then through a link to its folder)
# ends at once with status 0 and the first is asked to show its panel; after
# the first is killed, its lock and socket stay behind and the next start
# runs all the same.
#
# second-start.sh PROGRAM WORK_DIR
set -eu
program=$1 root=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$root"
mkdir -p "$root/home" "$root/tmp" "$root/elsewhere"
export HOME="$root/home" TMPDIR="$root/tmp" QT_QPA_PLATFORM=offscreen
# What each start found is written to its standard error.
export QT_LOGGING_RULES="zettelkram.instance.info=true"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
own=$HOME/.local/share/zettelkram/JLPTGrammar.dat
state=$HOME/.local/state/zettelkram

first=
trap '[ -n "$first" ] && kill -9 "$first" 2>/dev/null; true' EXIT

# Waits up to 30 s until file $1 holds $2 times the text $3.
wait_for() {
    i=0
    while [ "$(grep -c "$3" "$1" 2>/dev/null || true)" -lt "$2" ]; do
        i=$((i + 1))
        [ "$i" -lt 300 ] || fail "$4: $(cat "$1")"
        sleep 0.1
    done
}

# A start that ends by itself; its status is $status.
start() {
    log=$1
    shift
    status=0
    (cd "$root/elsewhere" && timeout 30 "$program" "$@") >"$log" 2>&1 || status=$?
}

(cd "$root/elsewhere" && exec "$program") >"$root/first.log" 2>&1 &
first=$!
wait_for "$root/first.log" 1 "listening as" "the first start did not come up"
[ -f "$own" ] || fail "the first start made no learner's copy"
cp "$own" "$root/own-before"

ln -s "$(dirname "$own")" "$root/linked"
n=0
for how in own-name through-a-link; do
    if [ "$how" = own-name ]; then
        start "$root/second.log"
    else
        start "$root/second.log" --portable "$root/linked"
    fi
    [ "$status" -eq 0 ] || fail "a second start ($how) ended with status $status: $(cat "$root/second.log")"
    grep -q "handed over" "$root/second.log" || fail "the second start ($how) was not handed over"
    ! grep -q "listening as" "$root/second.log" || fail "the second start ($how) ran beside the first"
    n=$((n + 1))
    wait_for "$root/first.log" "$n" "asks for the study panel" "the first program was not told ($how)"
done
kill -0 "$first" 2>/dev/null || fail "the first program ended"
cmp -s "$root/own-before" "$own" || fail "a second start wrote the grammar file"

# A crash: the lock (its process id ended) and the socket stay.
kill -9 "$first"
wait "$first" 2>/dev/null || true
first=
ls "$state"/running-*.lock >/dev/null 2>&1 || fail "the killed program left no lock to take over"
start "$root/third.log" --quit-when-shown
[ "$status" -eq 0 ] || fail "a start after a crash ended with status $status: $(cat "$root/third.log")"
grep -q "listening as" "$root/third.log" || fail "the start after a crash did not run: $(cat "$root/third.log")"
! ls "$state"/running-*.lock >/dev/null 2>&1 || fail "a program that ended left its lock"
echo "a second start was handed over twice; a crashed program's lock was taken over"
