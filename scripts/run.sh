#!/usr/bin/env bash
# Sets up, builds and runs the credits: in a window, or, where there is no
# display, headless into credits.gif in the current directory. It builds
# only what credits needs (the program, its font, and the DOS program and
# boot loader it carries); a build tree it makes leaves the tests out
# (scripts/test.sh adds them).
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
scripts/setup.sh run
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build build -j"$(nproc)" --target credits
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/host/credits "$@"
else
    echo "No display: recording the credits into $here/credits.gif"
    exec build/host/credits --headless --record "$here/credits.gif" "$@"
fi
