#!/usr/bin/env bash
# Sets up, builds and runs the credits: in a window, or, where there is no
# display, headless into credits.gif in the current directory.
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/host/credits --dir build "$@"
else
    echo "No display: recording the credits into $here/credits.gif"
    exec build/host/credits --dir build --headless --record "$here/credits.gif" "$@"
fi
