#!/bin/sh
# Installs the Debian packages Zettelkram needs to build, test and run, or,
# when packages are named on the command line, those instead (make fuzz and
# CI name clang, libclang-rt-dev and lintian, which only they use).
# Idempotent and quiet when everything is there already. As a user other than
# root it installs through sudo; where there is no sudo, or sudo refuses, it
# says what to type as root and stops.
set -eu

packages="$*"
[ -n "$packages" ] || packages="build-essential cmake ninja-build pkg-config
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libx11-dev
libgtest-dev libgmock-dev libbenchmark-dev
fonts-motoya-l-maruberi python3 python3-fonttools
ibus fcitx5-frontend-qt6
desktop-file-utils appstream dpkg-dev tzdata file"

missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # What to type as root: this script by its full path, with the packages
  # named on the command line, from any folder.
  self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
  as_root="su -c 'sh \"$self\"${*:+ $*}'"
  cannot() {
    echo "$0: cannot install the missing Debian packages:$1" >&2
    echo "Install them as root (su asks for root's password), then run make again:" >&2
    echo "    $as_root" >&2
    exit 1
  }
  command -v sudo >/dev/null 2>&1 || cannot " this is not root, and sudo is not installed."
  sudo -p "[sudo] password for %u, to install them: " true \
    || cannot " this is not root, and sudo does not let $(id -un) run apt-get."
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing >/dev/null
