#!/bin/sh
# Checks that every tracked C++ file is as clang-format writes it with the
# project's .clang-format. Exits 77 (a skip for CTest) where clang-format is
# missing; the style is clang-format 14's (Debian 12), and another version may
# write a few lines otherwise, so it says which version it ran.
# Usage: format_check.sh SOURCE_DIR
set -eu
cd "$1"
if ! command -v clang-format >/dev/null 2>&1; then
  echo "format check skipped: clang-format is not installed (apt-get install clang-format)"
  exit 77
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files '*.cpp' '*.h')
else
  files=$(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
bad=""
for f in $files; do
  [ -f "$f" ] || continue
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    bad="$bad $f"
  fi
done
if [ -n "$bad" ]; then
  echo "not formatted ($(clang-format --version)); run clang-format -i on:"
  for f in $bad; do echo "  $f"; done
  exit 1
fi
