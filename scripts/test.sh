#!/usr/bin/env bash
# Sets up, builds and runs every test (the web page's test builds the page
# first).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
# --timeout bounds any test that sets no time limit of its own.
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
