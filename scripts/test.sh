#!/usr/bin/env bash
# Sets up, builds (the web page too) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
cmake --build build -j"$(nproc)" --target web   # the web page, for its browser test
# --timeout bounds any test that sets no time limit of its own.
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
