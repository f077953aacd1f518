#!/usr/bin/env bash
# mydemo/ with WEB ON, built against the installed package without a
# warning: mydemo.html beside mydemo, which page_test.js opens in headless
# Chromium.
# usage: web_page_test.sh PREFIX FIXTURES NODE WORK_DIR
set -euo pipefail
prefix=$1 fixtures=$2 node=$3 work=$4
rm -rf "$work"
mkdir -p "$work/mydemo"
cp "$fixtures/mydemo/mydemo.cpp" "$work/mydemo/"
sed 's/add_unchained_program(mydemo SOURCES mydemo.cpp)/add_unchained_program(mydemo SOURCES mydemo.cpp WEB ON)/' \
    "$fixtures/mydemo/CMakeLists.txt" >"$work/mydemo/CMakeLists.txt"
grep -q "WEB ON" "$work/mydemo/CMakeLists.txt" || { echo "FAILED: mydemo/CMakeLists.txt has no add_unchained_program line to change"; exit 1; }
cmake -S "$work/mydemo" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j2 >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
[ -f "$work/build/mydemo.html" ] || { echo "FAILED: no mydemo.html beside mydemo"; exit 1; }
# The installed sources compile without a word, for every target.
if grep -i "warning" "$work/build.log"; then
    echo "FAILED: the build of mydemo warns (above)"
    exit 1
fi
"$node" "$fixtures/page_test.js" "$work/build/mydemo.html"
