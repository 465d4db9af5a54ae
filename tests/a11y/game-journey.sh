#!/bin/bash
# A journey through Zettelkram by keys alone, with the accessibility bus read
# by script: starts Xvfb on a display of its own, a D-Bus session with the
# accessibility bus, openbox, the listener and the program on a small
# grammar file in a portable folder, then plays (drive.py). Run by hand,
# never by CTest (Debian: xvfb xdotool openbox imagemagick python3-pyatspi
# at-spi2-core).
#
#   tests/a11y/game-journey.sh BUILD_DIR OUT_DIR [DISPLAY_NUMBER]
#
# OUT_DIR receives heard.txt (what the listener heard), drive.txt (the keys
# pressed and what the driver read) and the screenshots.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
display=${3:-}
if [ -z "$display" ]; then
  for n in $(seq 150 199); do [ -e /tmp/.X$n-lock ] || { display=$n; break; }; done
fi
[ ! -e /tmp/.X$display-lock ] || { echo "display :$display is taken" >&2; exit 1; }

work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
sleep 1

mkdir -p "$work/portable" "$work/home/run"
chmod 700 "$work/home/run"
cp "$build"/share/zettelkram/shipped/Game*.png "$work/portable/"
"$build"/bin/tools/make-grammar-file "$work/portable/JLPTGrammar.dat" 2:"$here/entries.tsv"

cat >"$work/session.sh" <<INNER
set -u
export DISPLAY=:$display QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_XCB_NO_MITSHM=1
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
export XDG_STATE_HOME=$work/home/state XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home/run
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=\$!
sleep 1
openbox >/dev/null 2>&1 &
wm=\$!
sleep 1
/usr/bin/python3 "$here/listen.py" --seconds 75 --dump-every 20 >"$out/heard.txt" 2>&1 &
listener=\$!
sleep 1
"$build/bin/zettelkram" --portable "$work/portable" >"$out/program.txt" 2>&1 &
program=\$!
sleep 3
/usr/bin/python3 "$here/drive.py" "$here/entries.tsv" "$out" >"$out/drive.txt" 2>&1 || true
sleep 2
kill \$listener 2>/dev/null; wait \$listener 2>/dev/null
kill \$program \$wm \$bus 2>/dev/null
wait 2>/dev/null
INNER
dbus-run-session -- bash "$work/session.sh"
echo "heard: $out/heard.txt, keys: $out/drive.txt, screenshots in $out"
