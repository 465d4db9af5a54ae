#!/bin/sh
# Installs the Debian packages Zettelkram needs to build, test and run, or,
# when packages are named on the command line, those instead (make fuzz and
# CI name clang, libclang-rt-dev and lintian, which only they use).
# Idempotent and quiet when everything is there already.
set -eu

packages="$*"
[ -n "$packages" ] || packages="build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libx11-dev
libgtest-dev libgmock-dev libbenchmark-dev
fonts-motoya-l-maruberi python3 python3-fonttools
ibus fcitx5-frontend-qt6
desktop-file-utils appstream dpkg-dev"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
