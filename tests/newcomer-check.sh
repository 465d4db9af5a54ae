#!/bin/sh
# Follows the README's set-up word for word on a minimal Debian 12, as a
# newcomer would: a system made with debootstrap and nothing else, the line
# that installs make and git, a copy of this checkout, then `make test`,
# `make run` (its window under an Xvfb of the check's own) and `make package`,
# once as root and once as a user with sudo. Before root installs anything
# else, a user without sudo runs `make test`, which must stop and say what to
# type as root. As root the package is installed, and `apt remove` must leave
# nothing of it; as the user, `make uninstall` must leave nothing of `make
# install` into a prefix of its own.
#
# Run by hand, as root, on a Debian machine with network access to its Debian
# mirror (the one apt uses here); not in CI. It takes 20 to 40 minutes.
#
#   sh tests/newcomer-check.sh [WORKDIR]     (default /var/tmp/zettelkram-newcomer)
#
# WORKDIR keeps the debootstrapped base (reused by the next run; NEWCOMER_FRESH=1
# makes it anew), a log per step in logs/, the screenshots of make run and the
# report, report.txt. CMAKE_BUILD_PARALLEL_LEVEL (default 8) bounds the builds
# on a shared machine. The exit status is 0 when every step went as it should.
set -eu

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/var/tmp/zettelkram-newcomer}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-8}
suite=bookworm
logs=$work/logs
report=$work/report.txt

[ "$(id -u)" -eq 0 ] || { echo "$0: run as root (debootstrap and chroot need it)" >&2; exit 64; }
sh "$source_dir/tools/install-deps.sh" debootstrap git

# The Debian mirror apt uses here: the first source of the suite itself (not
# its -updates or -security), in deb822 or one-line form.
mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v suite="$suite" '
    /^[ \t]*$/ { if (uri != "" && hit) { print uri; exit } uri = ""; hit = 0; next }
    $1 == "URIs:" { uri = $2 }
    $1 == "Suites:" { for (i = 2; i <= NF; i++) if ($i == suite) hit = 1 }
    END { if (uri != "" && hit) print uri }' | head -n 1)
[ -n "$mirror" ] || mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2; exit }')
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

# The README's line for a fresh machine (the one that installs make and git),
# as it stands there; as root, the same without sudo. The clone is this
# checkout's copy.
first_line=$(grep -m 1 '^sudo apt' "$source_dir/README.md" | sed 's/ *#.*//')
[ -n "$first_line" ] || { echo "$0: README.md has no line that starts with sudo apt" >&2; exit 1; }
first_line_as_root=$(echo "$first_line" | sed 's/sudo //g')

mkdir -p "$work" "$logs"
: > "$report"
failures=0
say() { echo "$*" | tee -a "$report"; }

# step NAME EXPECT COMMAND...: runs the command with its output in
# logs/NAME.log and notes the result; EXPECT is ok (exit 0) or fail.
step() {
    step_name=$1 step_expect=$2
    shift 2
    started=$(date +%s)
    if "$@" > "$logs/$step_name.log" 2>&1; then got=ok; else got=fail; fi
    took=$(($(date +%s) - started))
    if [ "$got" = "$step_expect" ]; then
        verdict=PASS
    else
        verdict=FAIL
        failures=$((failures + 1))
    fi
    say "$(printf '%-4s %-28s %5ss  exit %s, expected %s  (logs/%s.log)' \
        "$verdict" "$step_name" "$took" "$got" "$step_expect" "$step_name")"
    [ "$verdict" = PASS ]
}

# Mounts what a running system has; never remove a tree with these mounted.
mounted=""
mount_tree() {
    mount -t proc proc "$1/proc"
    mount -t sysfs sysfs "$1/sys"
    mount --bind /dev "$1/dev"
    mount --bind /dev/pts "$1/dev/pts"
    mount -t tmpfs tmpfs "$1/dev/shm"
    mounted="$mounted $1"
}
# The processes still running in TREE, which this check started there.
stop_tree_processes() {
    for p in /proc/[0-9]*; do
        [ "$(readlink "$p/root" 2>/dev/null)" = "$1" ] && { kill "${p#/proc/}" 2>/dev/null || true; }
    done
    return 0
}
unmount_tree() {
    stop_tree_processes "$1"
    sleep 1
    for m in dev/shm dev/pts dev sys proc; do
        if mountpoint -q "$1/$m"; then umount "$1/$m" || umount -l "$1/$m"; fi
    done
}
remove_tree() {
    unmount_tree "$1"
    if findmnt -rno TARGET | grep -q "^$1/"; then
        echo "$0: $1 still has mounts; not removed" >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}
xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    for t in $mounted; do unmount_tree "$t"; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# as TREE USER COMMAND: a login shell of USER in TREE, as a console login
# would give it; the builds are bounded to $jobs.
as() {
    as_tree=$1 as_user=$2
    shift 2
    chroot "$as_tree" /bin/su - "$as_user" -c "export CMAKE_BUILD_PARALLEL_LEVEL=$jobs; $*" < /dev/null
}

# A clone of this checkout, as `git clone` gives it, with the uncommitted
# changes of the working tree on top, owned by USER.
copy_checkout() { # TREE USER HOME
    rm -rf "$1$3/zettelkram"
    git clone -q --no-hardlinks "$source_dir" "$1$3/zettelkram"
    (cd "$source_dir" && git ls-files -z -m -o --exclude-standard | tar --null -T - -cf -) |
        tar -C "$1$3/zettelkram" -xf -
    chroot "$1" chown -R "$2:" "$3/zettelkram"
}

# The base: debootstrap's minimal variant, nothing added. Kept for the next run.
base=$work/base
if [ "${NEWCOMER_FRESH:-0}" = 1 ] || [ ! -f "$base/.complete" ]; then
    [ ! -e "$base" ] || remove_tree "$base"
    step debootstrap ok debootstrap --variant=minbase "$suite" "$base" "$mirror" || exit 1
    touch "$base/.complete"
fi
say "README's first line: $first_line"
say "base: debootstrap --variant=minbase $suite from $mirror ($(cat "$base/etc/debian_version"))"

# make run, under an Xvfb the check installs in TREE after make test, with a
# window manager (without one, Qt leaves the windows after the first one
# black): the main window and the study panel must appear; a screenshot is
# kept as WORKDIR/NAME.png.
check_run() { # TREE USER HOME NAME
    run_tree=$1 run_user=$2 run_name=$4
    chroot "$run_tree" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb openbox xdotool x11-apps netpbm \
        > "$logs/$run_name-xvfb-install.log" 2>&1 || { echo "cannot install Xvfb"; return 1; }
    rm -f "$run_tree/tmp/display"
    chroot "$run_tree" sh -c 'Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>/tmp/display >/tmp/xvfb.log 2>&1 & echo $!' > "$work/xvfb.pid"
    xvfb_pid=$(cat "$work/xvfb.pid")
    i=0
    while [ ! -s "$run_tree/tmp/display" ] && [ $i -lt 30 ]; do sleep 1; i=$((i + 1)); done
    [ -s "$run_tree/tmp/display" ] || { echo "Xvfb did not start"; cat "$run_tree/tmp/xvfb.log"; return 1; }
    display=:$(cat "$run_tree/tmp/display")
    echo "Xvfb on $display"
    chroot "$run_tree" env DISPLAY="$display" sh -c 'openbox >/tmp/openbox.log 2>&1 &'
    as "$run_tree" "$run_user" "cd zettelkram && DISPLAY=$display make run" > "$logs/$run_name-make-run.log" 2>&1 &
    run_pid=$!
    window=""
    i=0
    while [ -z "$window" ] && [ $i -lt 600 ] && kill -0 "$run_pid" 2>/dev/null; do
        sleep 2
        i=$((i + 2))
        window=$(chroot "$run_tree" env DISPLAY="$display" xdotool search --onlyvisible --name 'Ver2\.0' 2>/dev/null | head -n 1) || true
    done
    status=1
    if [ -n "$window" ]; then
        sleep 8
        echo "window $window: $(chroot "$run_tree" env DISPLAY="$display" xdotool getwindowname "$window")"
        panel=$(chroot "$run_tree" env DISPLAY="$display" xdotool search --onlyvisible --name '^Zettelkram~~$' 2>/dev/null | head -n 1) || true
        [ -n "$panel" ] && echo "the study panel, window $panel"
        chroot "$run_tree" sh -c "xwd -root -silent -display $display | xwdtopnm 2>/dev/null | pnmtopng" > "$work/$run_name.png" || true
        pid=$(chroot "$run_tree" env DISPLAY="$display" xdotool getwindowpid "$window" 2>/dev/null) || pid=""
        [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
        [ -n "$panel" ] && status=0
    else
        echo "no window appeared; make run said:"
        cat "$logs/$run_name-make-run.log"
    fi
    sleep 2
    kill "$run_pid" 2>/dev/null || true
    wait "$run_pid" 2>/dev/null || true
    stop_tree_processes "$run_tree"
    xvfb_pid=""
    return $status
}

# The package installs, and apt remove leaves nothing of it.
check_package_removal() { # TREE
    chroot "$1" sh -c 'yes | apt install ./root/zettelkram/build/default/package/zettelkram_*.deb' || return 1
    chroot "$1" env QT_QPA_PLATFORM=offscreen zettelkram --version || return 1
    chroot "$1" sh -c 'yes | apt remove zettelkram' || return 1
    left=$(chroot "$1" dpkg-query -W -f='${db:Status-Abbrev}' zettelkram 2>/dev/null) || left=""
    echo "dpkg's state after apt remove: '${left}'"
    [ -z "$left" ] || [ "$left" = "un " ] || return 1
    [ ! -e "$1/usr/share/zettelkram" ] && [ ! -e "$1/usr/bin/zettelkram" ] || return 1
    echo "apt purge zettelkram after the removal says:"
    chroot "$1" apt purge -y zettelkram || true
}

# As root: the README's line for root, then a user without sudo, whose make
# test must stop with what to type as root, then root's make test, make run
# and make package.
tree=$work/root
[ ! -e "$tree" ] || remove_tree "$tree"
cp -a "$base" "$tree"
cp /etc/resolv.conf "$tree/etc/resolv.conf"
mount_tree "$tree"
say "--- as root"
step root-readme-first-line ok as "$tree" root "yes | ($first_line_as_root)" || true
chroot "$tree" useradd -m -s /bin/bash nosudo
copy_checkout "$tree" nosudo /home/nosudo
# says_as_root NAME: the log of step NAME names the command to type as root.
says_as_root() {
    if grep -q "su -c" "$logs/$1.log"; then
        say "PASS $1 says: $(grep "su -c" "$logs/$1.log" | sed 's/^ *//')"
    else
        say "FAIL $1 does not say what to type as root"
        failures=$((failures + 1))
    fi
}
step nosudo-make-test fail as "$tree" nosudo "cd zettelkram && make test" || true
says_as_root nosudo-make-test
copy_checkout "$tree" root /root
step root-make-test ok as "$tree" root "cd zettelkram && make test" || true
grep -E "tests passed|^\s+[0-9]+ - " "$logs/root-make-test.log" | sed 's/^/       /' | tee -a "$report"
step root-make-run ok check_run "$tree" root /root root-make-run || true
step root-make-package ok as "$tree" root "cd zettelkram && make package && ls -l build/default/package/*.deb" || true
step root-apt-remove ok check_package_removal "$tree" || true
unmount_tree "$tree"

# As a user with sudo: sudo installed and the user in the group sudo, as the
# Debian installer leaves a system whose root has no password (without the
# password prompt, which a script cannot answer).
tree=$work/user
[ ! -e "$tree" ] || remove_tree "$tree"
cp -a "$base" "$tree"
cp /etc/resolv.conf "$tree/etc/resolv.conf"
mount_tree "$tree"
say "--- as a user with sudo"
chroot "$tree" apt-get update -qq > "$logs/user-setup.log" 2>&1
chroot "$tree" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq sudo >> "$logs/user-setup.log" 2>&1
chroot "$tree" useradd -m -s /bin/bash -G sudo learner
echo 'learner ALL=(ALL:ALL) NOPASSWD: ALL' > "$tree/etc/sudoers.d/learner"
chmod 0440 "$tree/etc/sudoers.d/learner"
step user-readme-first-line ok as "$tree" learner "yes | ($first_line)" || true
# A user whom sudo does not let in (sudo asks for a password, which no
# terminal can give here) is told the same as one without sudo.
chroot "$tree" useradd -m -s /bin/bash other
copy_checkout "$tree" other /home/other
step other-user-make-test fail as "$tree" other "cd zettelkram && make test" || true
says_as_root other-user-make-test
copy_checkout "$tree" learner /home/learner
step user-make-test ok as "$tree" learner "cd zettelkram && make test" || true
grep -E "tests passed|^\s+[0-9]+ - " "$logs/user-make-test.log" | sed 's/^/       /' | tee -a "$report"
step user-make-run ok check_run "$tree" learner /home/learner user-make-run || true
step user-make-package ok as "$tree" learner "cd zettelkram && make package && ls -l build/default/package/*.deb" || true
step user-install-uninstall ok as "$tree" learner \
    'cd zettelkram && make install PREFIX=$HOME/zk && make uninstall PREFIX=$HOME/zk && ! ls -A $HOME/zk' || true
unmount_tree "$tree"

say "--- $failures failed; logs in $logs, screenshots $work/root-make-run.png and $work/user-make-run.png"
[ "$failures" -eq 0 ]
