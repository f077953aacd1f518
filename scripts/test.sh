#!/usr/bin/env bash
# Sets up, builds (the web page too) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cmake --build build -j"$(nproc)" --target web   # the web page, for its browser test
ctest --test-dir build --output-on-failure -j"$(nproc)"
