#!/bin/sh
# Installs the Debian packages the Windows build needs on top of the Linux
# ones: the MinGW-w64 cross compiler (its posix thread model, whose C++
# library has std::thread and std::mutex), Wine to run what it builds, and
# GoogleTest's sources, which the build compiles for Windows itself.
# Idempotent and quiet when everything is there already.
set -eu

packages="cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest"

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
