#!/bin/sh
# The installed program, started from a folder that holds none of its files and
# with a home of its own, finds its data folder and makes the learner's copy of
# the grammar file; a second install into the same ~/.local and a new shipped
# grammar file leave the learner's copy as the learner left it.
#
# learners-copy.sh CMAKE BUILD_DIR ROOT BINDIR DATADIR MAKE_GRAMMAR_FILE
set -eu
cmake=$1 build=$2 root=$3 bindir=$4 datadir=$5 make_grammar_file=$6

# make install's default prefix, ~/.local, in a home of the test's own: the
# installed data then lies in the learner's folder, in its own folder.
home=$root/home
prefix=$home/.local
program=$prefix/$bindir/zettelkram
shipped=$prefix/$datadir/JLPTGrammar.dat
elsewhere=$root/elsewhere
own=$home/.local/share/zettelkram/JLPTGrammar.dat
settings="$home/.config/Local AppWizard-Generated Applications/Zettelkram.conf"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$home" "$elsewhere"
mkdir -p "$home" "$elsewhere"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "the install into $prefix failed"

# The program ends by itself once its windows are up. A message at start-up
# (a file it could not find or copy) would wait for a click that never comes,
# and the timeout turns that into a failure.
start() {
    status=0
    (cd "$elsewhere" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
        HOME="$home" QT_QPA_PLATFORM=offscreen \
        timeout 60 "$program" --quit-when-shown) || status=$?
    [ "$status" -eq 0 ] || fail "the installed program did not start cleanly (status $status)"
}

[ -x "$program" ] || fail "no program at $program"
[ -f "$shipped" ] || fail "no shipped grammar file at $shipped"

start
[ -f "$own" ] || fail "the learner's copy $own was not made"
cmp "$shipped" "$own" || fail "the learner's copy differs from the shipped file"
[ -f "$home/.local/share/fonts/azuki.ttf" ] || fail "the font was not found in the data folder"
[ -z "$(ls -A "$elsewhere")" ] || fail "the program wrote into its working folder"
# Beside the copy: the hidden base (the shipped file it was made from), and
# what the install put there (its manifest, the list of the folders it made,
# the shipped data).
[ "$(ls -A "$(dirname "$own")" | tr '\n' ' ')" = ".JLPTGrammar.base.dat JLPTGrammar.dat install-folders.txt install-manifest.txt shipped " ] \
    || fail "files left beside the learner's copy: $(ls -A "$(dirname "$own")")"
cmp "$shipped" "$(dirname "$own")/.JLPTGrammar.base.dat" || fail "the base is not the shipped file"

# The learner plays: counts and entries of their own.
printf '\343\201\260\tA sentence of my own with \343\201\260.\n' > "$root/mine.tsv"
"$make_grammar_file" "$own" "1:$root/mine.tsv" || fail "cannot write the learner's file"
cp "$own" "$root/played.dat"

# A second install over the first.
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "the second install failed"
cmp "$root/played.dat" "$own" || fail "the second install changed the learner's copy"

# A new shipped grammar file (a rebuild or an upgrade), whose merge the
# learner declined before, then a start: no question, and the copy stays.
printf '\343\201\246\tA newer shipped sentence with \343\201\246.\n' > "$root/newer.tsv"
"$make_grammar_file" "$shipped" "2:$root/newer.tsv" || fail "cannot write a new shipped file"
mkdir -p "$(dirname "$settings")"
printf '[Upgrade]\nDeclinedGrammar=%s\n' "$(sha256sum < "$shipped" | cut -d' ' -f1)" >> "$settings"
start
cmp "$root/played.dat" "$own" || fail "a start after an upgrade changed the learner's copy"
echo "learner's copy made at $own and kept"
