#!/bin/sh
# Installs the Debian packages the Windows build needs on top of the Linux
# ones: the MinGW-w64 cross compiler (its posix thread model, whose C++
# library has std::thread and std::mutex), Wine to run what it builds, and
# GoogleTest's sources, which the build compiles for Windows itself.
# Idempotent and quiet when everything is there already.
set -eu
exec sh "$(dirname "$0")/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest
