#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# --timeout bounds any test that sets no time limit of its own.
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 600
