#!/bin/sh
# The grammar file's saves on real file systems (tmpfs, ext4, btrfs) that are
# full, under a size limit, or killed at random moments, for each way a file
# is saved: replaced (a plain file), rewritten in place (a second hard link,
# or a folder the user cannot write). After every trial the file must be
# whole -- every entry there, every count the same, as each save raises them
# all -- at once or after the next load has put it back. First starts are
# killed too, where the copy goes through the fixed temporary name, and the
# next start must leave the copy whole and nothing else. Two starts of the
# program on one grammar file (one while the other plays, both at the same
# moment, one after the other was killed) must leave one writer and every
# count the list showed in the file. A run that meets a full disk must save
# all its counts at its next save once space is back, also where the failed
# save could not put the old contents back (btrfs). Size limits must end no
# write of the program or its tools: the review log's append, the first
# start's copy, the check tool's output and the program's own start fail
# their write and go on.
#
# Needs root (it mounts file systems) and skips itself where mounting is
# refused; not part of CTest.
#
#   sh tests/fault-trials.sh [BUILD_DIR] [ENTRIES] [KILLS]
#
# BUILD_DIR defaults to build/default (fault-trial is built there), ENTRIES
# to 100000 entries per file, KILLS to 50 per layout and file system. The
# file systems are made under $TMPDIR (default /tmp), whose folders the
# nobody user must be able to pass through.
set -u

build=${1:-build/default}
entries=${2:-100000}
kills=${3:-50}
trial=$build/bin/tests/fault-trial
instance=$build/bin/tests/instance-trial

skip() {
    echo "skipped: $*"
    exit 0
}

[ "$(id -u)" -eq 0 ] || skip "the trials mount file systems and need root"
[ -x "$trial" ] || { echo "no $trial: build the target fault-trial first" >&2; exit 2; }
trial=$(cd "$(dirname "$trial")" && pwd)/fault-trial
[ -x "$instance" ] && instance=$(cd "$(dirname "$instance")" && pwd)/instance-trial
check=$(cd "$build" && pwd)/bin/zettelkram-check
program=$(cd "$build" && pwd)/bin/zettelkram

work=$(mktemp -d "${TMPDIR:-/tmp}/zk-fault-trials.XXXXXX")
chmod 755 "$work"
mnt=$work/mnt
mkdir -p "$mnt"
loop=

cleanup() {
    [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
    umount "$mnt" 2>/dev/null
    [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mount -t tmpfs -o size=1m tmpfs "$mnt" 2>/dev/null || skip "mounting is refused here"
umount "$mnt"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the trial program as the user a layout needs, in place of the shell
# that calls it: in the background, $! is then the program itself.
exec_as_user() {
    if [ "$layout" = read-only-folder ]; then
        exec setpriv --reuid=65534 --regid=65534 --clear-groups "$trial" "$@"
    fi
    exec "$trial" "$@"
}

as_user() {
    (exec_as_user "$@")
}

# A fresh grammar file under $mnt/data laid out as $layout, with the state
# folder on the same file system.
prepare() {
    rm -rf "$mnt/data" "$mnt/state" "$mnt/filler" "$mnt/spare"
    mkdir -p "$mnt/data" "$mnt/state"
    chmod 777 "$mnt/state"
    cp "$work/original.dat" "$mnt/data/JLPTGrammar.dat"
    chmod 666 "$mnt/data/JLPTGrammar.dat"
    case $layout in
    hard-link) ln "$mnt/data/JLPTGrammar.dat" "$mnt/data/shared.dat" ;;
    read-only-folder) chmod 555 "$mnt/data" ;;
    esac
}

# The file is whole, or the next load puts it back; the link sees the same.
check_whole() {
    what=$1
    if ! "$trial" verify "$mnt/data/JLPTGrammar.dat" "$entries" >/dev/null; then
        outcome=$(as_user load "$mnt/data/JLPTGrammar.dat" "$mnt/state/zettelkram")
        "$trial" verify "$mnt/data/JLPTGrammar.dat" "$entries" >/dev/null \
            || fail "$fs, $layout, $what: torn, and the load said $outcome"
        restored=$((restored + 1))
    fi
    if [ "$layout" = hard-link ] && ! cmp -s "$mnt/data/JLPTGrammar.dat" "$mnt/data/shared.dat"; then
        fail "$fs, $layout, $what: the links differ"
    fi
}

# Fills the file system but for about $1 KiB, with the file $2 (default
# $mnt/filler).
fill_but() {
    filler=${2:-$mnt/filler}
    avail=$(df --output=avail -B1024 "$mnt" | tail -n 1)
    size=$((avail - $1))
    [ "$size" -gt 0 ] && fallocate -l "${size}k" "$filler" 2>/dev/null \
        || dd if=/dev/zero of="$filler" bs=1k count="$size" status=none 2>/dev/null
    sync
}

# A run that meets a full disk: its save fails, space comes back (the trial
# removes the filler itself), and its next save must hold every count of the
# run, two saves' worth.
heal_trials() {
    healed=0
    journals=0
    lost=0
    for free in 0 16 256 $((file_kib / 2)) "$file_kib" $((file_kib * 2)); do
        prepare
        mkdir -p "$mnt/spare"
        chmod 777 "$mnt/spare"
        fill_but "$free" "$mnt/spare/filler"
        chmod 666 "$mnt/spare/filler" 2>/dev/null
        out=$(as_user heal "$mnt/data/JLPTGrammar.dat" "$mnt/state/zettelkram" "$mnt/spare/filler")
        rc=$?
        # The load's outcome first, then what the saves did.
        out=$(printf '%s\n' "$out" | tail -n 1)
        rm -rf "$mnt/spare"
        [ "$rc" -eq 0 ] || { fail "$fs, $layout, $free KiB free: no save once space was back: $out"; lost=$((lost + 1)); }
        case $out in *"first: not saved"*) healed=$((healed + 1)) ;; esac
        case $out in *"journal left"*) journals=$((journals + 1)) ;; esac
        "$trial" verify "$mnt/data/JLPTGrammar.dat" "$entries" 2 >/dev/null \
            || fail "$fs, $layout, $free KiB free: the run's counts are not in the file ($out)"
        check_whole "heal with $free KiB free"
    done
    echo "$fs, $layout: $healed saves failed on a full disk ($journals left their journal);" \
        "$lost runs could not save once space was back"
}

# Writes past a size limit outside the grammar file's save fail and end
# nothing (a process ended by SIGXFSZ exits with 153).
size_limit_trials() {
    dir=$mnt/limits
    rm -rf "$dir"
    mkdir -p "$dir/home"
    log=$dir/JLPTGrammar.reviews.tsv
    { printf 'time\tword\tgrade\tms\n'; head -c 200000 /dev/zero | tr '\0' '#'; echo; } >"$log"
    size=$(stat -c %s "$log")
    # 64 blocks of 512 bytes: below the log, the grammar file and the font.
    sh -c 'ulimit -f 64; exec "$0" append "$1"' "$trial" "$log" >/dev/null
    rc=$?
    [ "$rc" -eq 1 ] || fail "$fs: the review log's append under a size limit ended with $rc"
    [ "$(stat -c %s "$log")" -eq "$size" ] || fail "$fs: the append under a size limit changed the log"
    results="append $rc"
    sh -c 'ulimit -f 64; exec "$0" first-start "$1" "$2"' "$trial" "$work/original.dat" "$dir/Copy.dat"
    rc=$?
    [ "$rc" -eq 1 ] || fail "$fs: the first start's copy under a size limit ended with $rc"
    [ ! -e "$dir/Copy.dat" ] || fail "$fs: the first start's copy under a size limit left a file"
    [ "$(ls -A "$dir" | grep -c saving)" -eq 0 ] || fail "$fs: the first start's copy left a temporary file"
    results="$results, first start $rc"
    if [ -x "$check" ]; then
        sh -c 'ulimit -f 64; exec "$0" --dump "$1" >"$2" 2>/dev/null' "$check" "$work/original.dat" "$dir/dump.tsv"
        rc=$?
        [ "$rc" -eq 74 ] || fail "$fs: the check tool's output under a size limit ended with $rc"
        results="$results, check tool $rc"
    fi
    # The program itself, from a portable folder with the log above and a
    # new font folder: its start copies the font (larger than the limit) and
    # then waits at the box saying the font could not be installed; the
    # timeout ends it there (124).
    if [ -x "$program" ]; then
        cp "$work/original.dat" "$dir/JLPTGrammar.dat"
        HOME=$dir/home XDG_DATA_HOME=$dir/home/data XDG_CONFIG_HOME=$dir/home/config QT_QPA_PLATFORM=offscreen \
            sh -c 'ulimit -f 64; exec timeout 20 "$0" --portable "$1" --quit-when-shown' "$program" "$dir" \
            >/dev/null 2>&1
        rc=$?
        [ "$rc" -ne 153 ] || fail "$fs: a size limit ended the program"
        [ ! -e "$dir/home/data/fonts/azuki.ttf" ] || fail "$fs: a part of the font was left as the font"
        results="$results, program $rc"
    fi
    rm -rf "$dir"
    echo "$fs: size limits: every write past them failed and ended nothing (exit codes: $results)"
}

run_trials() {
    fs=$1
    file_kib=$(( $(stat -c %s "$work/original.dat") / 1024 ))
    for layout in plain hard-link read-only-folder; do
        restored=0
        saved=0
        refused=0
        # A full disk: no room at all, some, half the file, the file, twice.
        for free in 0 16 256 $((file_kib / 2)) "$file_kib" $((file_kib * 2)) $((file_kib * 3)); do
            prepare
            fill_but "$free"
            if as_user save "$mnt/data/JLPTGrammar.dat" "$mnt/state/zettelkram" 1 >/dev/null; then
                saved=$((saved + 1))
            else
                refused=$((refused + 1))
            fi
            rm -f "$mnt/filler"
            check_whole "full disk with $free KiB free"
        done
        heal_trials
        # A size limit below the file, and between the file and its next size.
        for limit in $((file_kib / 2)) $((file_kib + 1)); do
            prepare
            if setpriv --reuid="$([ "$layout" = read-only-folder ] && echo 65534 || echo 0)" \
                --regid="$([ "$layout" = read-only-folder ] && echo 65534 || echo 0)" --clear-groups \
                sh -c "ulimit -f $((limit * 2)); exec \"\$0\" save \"\$1\" \"\$2\" 1" \
                "$trial" "$mnt/data/JLPTGrammar.dat" "$mnt/state/zettelkram" >/dev/null; then
                saved=$((saved + 1))
            else
                refused=$((refused + 1))
            fi
            check_whole "size limit of $limit KiB"
        done
        # Kills at random moments of a run of saves.
        prepare
        i=0
        while [ "$i" -lt "$kills" ]; do
            (exec_as_user save "$mnt/data/JLPTGrammar.dat" "$mnt/state/zettelkram" 1000000 >/dev/null) &
            pid=$!
            sleep "0.$(shuf -i 0-999 -n 1 | awk '{printf "%03d", $1}')"
            kill -9 "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            check_whole "kill $i"
            i=$((i + 1))
        done
        echo "$fs, $layout: full disks and size limits saved $saved, refused $refused;" \
            "$kills kills; $restored torn files put back at the next load"
    done

    # First starts killed where the copy goes through the fixed temporary name.
    rm -rf "$mnt/data" "$mnt/state"
    mkdir -p "$mnt/first"
    left=0
    i=0
    while [ "$i" -lt "$kills" ]; do
        (exec "$trial" first-start "$work/original.dat" "$mnt/first/JLPTGrammar.dat" --no-unnamed) &
        pid=$!
        sleep "0.$(shuf -i 0-50 -n 1 | awk '{printf "%03d", $1}')"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        [ "$(ls -A "$mnt/first" | grep -cv '^JLPTGrammar.dat$')" -gt 0 ] && left=$((left + 1))
        "$trial" first-start "$work/original.dat" "$mnt/first/JLPTGrammar.dat" --no-unnamed \
            || fail "$fs: a first start after a kill failed"
        cmp -s "$work/original.dat" "$mnt/first/JLPTGrammar.dat" || fail "$fs: first start $i left a partial copy"
        [ "$(ls -A "$mnt/first")" = JLPTGrammar.dat ] || fail "$fs: first start $i left $(ls -A "$mnt/first")"
        rm -f "$mnt/first/JLPTGrammar.dat"
        i=$((i + 1))
    done
    echo "$fs: $kills first starts killed, $left left a temporary file, which the next start removed"
    size_limit_trials
}

# The program itself on a portable folder on $mnt, its lock and socket there
# too: prints "played N" (the misses its list showed), "handed-over" or
# "refused".
# (play_exec ...) & makes $! the program itself.
play_exec() {
    exec env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_RUNTIME_DIR HOME="$work/home" \
        XDG_STATE_HOME="$mnt/inst-state" TMPDIR="$mnt/inst-tmp" "$instance" "$mnt/inst" "$@" 2>/dev/null
}

play() {
    (play_exec "$@")
}

total() {
    "$trial" total "$mnt/inst/JLPTGrammar.dat"
}

played() {
    sed -n 's/^played //p' "$1"
}

# Two starts on one grammar file: one writer, and no count the list showed lost.
instance_trials() {
    fs=$1
    if [ ! -x "$instance" ]; then
        echo "$fs: skipped the two-instance trials (no $instance)"
        return
    fi
    rm -rf "$mnt/data" "$mnt/state" "$mnt/first" "$mnt/inst" "$mnt/inst-state" "$mnt/inst-tmp"
    mkdir -p "$mnt/inst" "$mnt/inst-tmp" "$work/home"
    cp "$work/original.dat" "$mnt/inst/JLPTGrammar.dat"
    handed=0
    refused=0
    alone=0

    # Later starts while a program plays 20 games: each is handed over.
    (play_exec 20 20 >"$work/a.out") &
    pid=$!
    sleep 0.3
    for i in 1 2 3 4 5; do
        case $(play 3 5) in
        handed-over) handed=$((handed + 1)) ;;
        refused) refused=$((refused + 1)) ;;
        *) fail "$fs: a start while another played ran beside it" ;;
        esac
        sleep "0.$(shuf -i 0-300 -n 1 | awk '{printf "%03d", $1}')"
    done
    wait "$pid"
    n=$(played "$work/a.out")
    [ -n "$n" ] || fail "$fs: the playing program did not end cleanly"
    [ "$(total)" = "${n:-x}" ] || fail "$fs: the file holds $(total) misses, the list showed $n"
    misses=${n:-0}

    # Two starts at the same moment, $kills times: one plays, one is handed over.
    i=0
    while [ "$i" -lt "$kills" ]; do
        before=$(total)
        (play_exec 3 5 >"$work/x.out") &
        pid=$!
        play 3 5 >"$work/y.out"
        wait "$pid"
        nx=$(played "$work/x.out")
        ny=$(played "$work/y.out")
        if [ -n "$nx" ] && [ -n "$ny" ]; then
            fail "$fs: two starts at once both played"
        elif [ -z "$nx$ny" ]; then
            fail "$fs: of two starts at once neither played"
        fi
        for out in "$work/x.out" "$work/y.out"; do
            case $(cat "$out") in
            handed-over) handed=$((handed + 1)) ;;
            refused) refused=$((refused + 1)) ;;
            esac
        done
        [ "$(total)" -eq $((before + ${nx:-0} + ${ny:-0})) ] \
            || fail "$fs: two starts at once: $((before + ${nx:-0} + ${ny:-0})) misses shown, $(total) in the file"
        misses=$((misses + ${nx:-0} + ${ny:-0}))
        i=$((i + 1))
    done

    # A program killed while it plays: the next start runs (its lock is taken
    # over) and loses none of its own counts.
    i=0
    while [ "$i" -lt 10 ]; do
        (play_exec 50 10 >/dev/null) &
        pid=$!
        sleep "0.$(shuf -i 200-999 -n 1)"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        before=$(total) || fail "$fs: a kill while playing left a file that does not load"
        play 3 5 >"$work/a.out"
        n=$(played "$work/a.out")
        if [ -z "$n" ]; then
            fail "$fs: a start after a kill did not run: $(cat "$work/a.out")"
        else
            alone=$((alone + 1))
            [ "$(total)" -eq $((before + n)) ] || fail "$fs: after a kill: $((before + n)) shown, $(total) in the file"
            misses=$((misses + n))
        fi
        i=$((i + 1))
    done
    echo "$fs, two instances: $handed starts handed over, $refused told it runs, $alone starts after a kill ran;" \
        "$misses misses shown, all in the file"
}

"$trial" make "$work/original.dat" "$entries" || { echo "cannot make the grammar file" >&2; exit 2; }
file_mib=$(( $(stat -c %s "$work/original.dat") / 1048576 + 1 ))
size_mib=$((file_mib * 8 + 16))

if mount -t tmpfs -o size=${size_mib}m tmpfs "$mnt"; then
    run_trials tmpfs
    instance_trials tmpfs
    umount "$mnt"
fi

for fs in ext4 btrfs; do
    if ! command -v "mkfs.$fs" >/dev/null; then
        echo "skipped: $fs (no mkfs.$fs)"
        continue
    fi
    image=$work/$fs.img
    # btrfs needs more room for its own trees.
    truncate -s "$([ "$fs" = btrfs ] && echo $((size_mib + 128)) || echo "$size_mib")M" "$image"
    # No blocks reserved for root: full is full for every user.
    "mkfs.$fs" -q $([ "$fs" = ext4 ] && echo -m 0) "$image" >/dev/null 2>&1 \
        || { echo "skipped: $fs (mkfs failed)"; continue; }
    loop=$(losetup -f --show "$image") || { echo "skipped: $fs (no loop device)"; continue; }
    if mount "$loop" "$mnt"; then
        run_trials "$fs"
        instance_trials "$fs"
        umount "$mnt"
    else
        echo "skipped: $fs (mount refused)"
    fi
    losetup -d "$loop"
    loop=
    rm -f "$image"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "every file whole"
