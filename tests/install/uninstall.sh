#!/bin/sh
# make uninstall removes what make install put into a prefix and nothing of
# the learner's. The prefix is make install's default, ~/.local, in a home of
# the test's own (with a space in its name), so the installed data lies in the
# learner's folder (in its own folder, shipped/): an install over the learner's
# files changes none of them, and the uninstall leaves them, the settings, the
# state folder and the font copy. A file an earlier install put there goes too
# (the manifest is merged across installs), and a DESTDIR install is
# uninstalled with DESTDIR. The folders the install made go too when they are
# left empty; a folder that was there before the install (an empty
# share/applications here) stays, and so do those that hold the learner's
# files.
#
# uninstall.sh CMAKE BUILD_DIR SOURCE_DIR ROOT BINDIR DATADIR MAKE_GRAMMAR_FILE
set -eu
cmake=$1 build=$2 source=$3 root=$4 bindir=$5 datadir=$6 make_grammar_file=$7

home="$root/a learner"
prefix=$home/.local
manifest=$prefix/$(dirname "$datadir")/install-manifest.txt
folder_list=$prefix/$(dirname "$datadir")/install-folders.txt
learner=$home/.local/share/zettelkram
settings="$home/.config/Local AppWizard-Generated Applications/Zettelkram.conf"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -rf "$root"
mkdir -p "$home/.cache" "$root/elsewhere" "$prefix/share/applications"

install_into() { # PREFIX [DESTDIR]
    (export DESTDIR="${2:-}"; "$cmake" --install "$build" --prefix "$1" >/dev/null) \
        || fail "the install into $1 failed"
}
uninstall_from() { # PREFIX [DESTDIR]
    (export DESTDIR="${2:-}"; make -s -C "$source" uninstall PREFIX="$1") > "$root/uninstall.log" 2>&1 \
        || { cat "$root/uninstall.log" >&2; fail "make uninstall PREFIX=$1 failed"; }
}

folders() { find "$home" -type d | sort; }
folders > "$root/folders-before.txt"
install_into "$prefix"
[ -f "$manifest" ] || fail "no install manifest at $manifest"
folders > "$root/folders-installed.txt"

# An earlier version installed a file this one does not; a second install
# keeps it in the manifest.
echo "an old picture" > "$prefix/$datadir/GameOld.png"
sha256sum "$prefix/$datadir/GameOld.png" >> "$manifest"
install_into "$prefix"
grep -Fq "  $prefix/$datadir/GameOld.png" "$manifest" \
    || fail "the second install dropped an earlier install's file from the manifest"

# The learner starts the program (it makes the grammar file, the font copy and
# the settings), plays, adds meanings of their own, and has the files a save,
# a review and an upgrade keep, beside the grammar file and in the state folder.
(cd "$root/elsewhere" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME \
    HOME="$home" QT_QPA_PLATFORM=offscreen timeout 60 "$prefix/$bindir/zettelkram" --quit-when-shown) \
    || fail "the installed program did not start cleanly"
[ -f "$learner/JLPTGrammar.dat" ] || fail "the program made no grammar file in $learner"
[ -f "$home/.local/share/fonts/azuki.ttf" ] || fail "the program made no font copy"
printf '\343\201\260\tA sentence of my own with \343\201\260.\n' > "$root/mine.tsv"
"$make_grammar_file" "$learner/JLPTGrammar.dat" "1:$root/mine.tsv" || fail "cannot write the learner's file"
printf 'my word\tmy own meaning\n' >> "$learner/meanings.tsv"
for own in JLPTGrammar.dat.bak JLPTGrammar.reviews.tsv .JLPTGrammar.base.dat; do
    echo "the learner's $own" > "$learner/$own"
done
mkdir -p "$home/.local/state/zettelkram" "$(dirname "$settings")"
echo "a copy kept by a save" > "$home/.local/state/zettelkram/JLPTGrammar.dat.copy"
[ -f "$settings" ] || echo "[ZIVUZUVO]" > "$settings"

# Every file of the learner's, with its checksum: what is in the learner's
# folders and is not an installed file as it was installed. The cache folder
# holds what the libraries keep there, such as fontconfig's cache of the font
# copy when the program runs as a user other than root.
learners_files() {
    find "$learner" "$home/.local/state" "$home/.config" "$home/.local/share/fonts" "$home/.cache" -type f \
        ! -path "$manifest" ! -path "$folder_list" -print0 | xargs -0 sha256sum | grep -Fvx -f "$root/manifest.txt" | sort
}
cp "$manifest" "$root/manifest.txt"
learners_files > "$root/learners-before.txt"
sed 's/^[0-9a-f]*  //' "$root/learners-before.txt" | sort > "$root/learners.txt"
sed 's/^[0-9a-f]*  //' "$root/manifest.txt" > "$root/installed.txt"

# An install over the played files (a rebuild, a new version) changes none.
install_into "$prefix"
learners_files > "$root/learners-reinstalled.txt"
diff "$root/learners-before.txt" "$root/learners-reinstalled.txt" >&2 \
    || fail "an install changed the learner's files"

folders > "$root/folders-played.txt"
uninstall_from "$prefix"
learners_files > "$root/learners-after.txt"
diff "$root/learners-before.txt" "$root/learners-after.txt" >&2 || fail "the uninstall changed the learner's files"
[ ! -e "$manifest" ] || fail "the manifest is left"
[ ! -e "$folder_list" ] || fail "the list of folders is left"
while IFS= read -r path; do
    ! grep -Fqx "$path" "$root/learners.txt" || fail "the installed $path has the name of a learner's file"
    [ ! -e "$path" ] || fail "$path is left after the uninstall"
done < "$root/installed.txt"
# Nothing but the learner's files is left anywhere in the home.
find "$home" -type f | sort > "$root/left.txt"
diff "$root/learners.txt" "$root/left.txt" >&2 || fail "files other than the learner's are left in $home"
# The folders left: those there before the install, those made since it (by
# the program, by the learner), and every folder above a learner's file.
above() { # the folders from each path's own folder up to the home
    while IFS= read -r path; do
        dir=$(dirname "$path")
        while [ "${#dir}" -ge "${#home}" ]; do
            echo "$dir"
            dir=$(dirname "$dir")
        done
    done
}
comm -13 "$root/folders-installed.txt" "$root/folders-played.txt" > "$root/folders-made-since.txt"
{ cat "$root/folders-before.txt" "$root/folders-made-since.txt"
  above < "$root/learners.txt"; sed 's|$|/.|' "$root/folders-made-since.txt" | above; } \
    | sort -u > "$root/folders-kept.txt"
folders > "$root/folders-left.txt"
diff "$root/folders-kept.txt" "$root/folders-left.txt" >&2 \
    || fail "the uninstall left folders it made, or removed one it did not make (< kept, > left)"

# A staged install: the files go under DESTDIR, the manifest and the menu
# entry name the final paths, and the uninstall with the same DESTDIR takes
# everything away.
stage=$root/stage
install_into /opt/zettelkram "$stage"
[ -x "$stage/opt/zettelkram/$bindir/zettelkram" ] || fail "nothing installed under DESTDIR"
grep -Fqx "Exec=\"/opt/zettelkram/$bindir/zettelkram\" %f" \
    "$stage/opt/zettelkram/share/applications/io.github.zettelkram.Zettelkram.desktop" \
    || fail "the staged menu entry does not name the final path"
grep -q "  /opt/zettelkram/$bindir/zettelkram\$" "$stage/opt/zettelkram/$(dirname "$datadir")/install-manifest.txt" \
    || fail "the staged manifest does not list the final paths"
uninstall_from /opt/zettelkram "$stage"
[ -z "$(find "$stage" -mindepth 1)" ] || fail "left under DESTDIR: $(find "$stage" -mindepth 1)"
echo "uninstalled from $prefix and $stage, the learner's files kept"
