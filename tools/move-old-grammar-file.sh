#!/bin/sh
# Earlier builds kept the grammar file, with the counts of runs from there,
# beside the program. When the learner has no copy of their own yet and that
# file is not simply the shipped one, it becomes the learner's copy.
# Usage: move-old-grammar-file.sh BUILD_DIR LEARNER_DIR
set -eu
build="$1"
learner="$2"
old="$build/bin/JLPTGrammar.dat"
own="$learner/JLPTGrammar.dat"
[ -f "$old" ] || exit 0
[ ! -e "$own" ] || exit 0
for shipped in "$build/share/zettelkram/shipped/JLPTGrammar.dat" "$build/share/zettelkram/JLPTGrammar.dat"; do
  ! cmp -s "$old" "$shipped" || exit 0
done
mkdir -p "$learner"
cp -p "$old" "$own.tmp"
mv -n "$own.tmp" "$own"
if [ ! -e "$own.tmp" ]; then
  mv "$old" "$old.moved"
  echo "Your grammar file from $old is now $own"
fi
rm -f "$own.tmp"
