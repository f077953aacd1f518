#!/usr/bin/env bash
# Sets up and builds the web page, build/web/index.html: one file that opens
# in a browser, from disk or from any web server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target web
echo "The page: $(pwd)/build/web/index.html"
