#!/usr/bin/env bash
# cxx/works.cpp, the C++ a program may use, built against the installed
# package: WORKS.COM in DOSBox and works on the emulated PC must both end
# with status 0 (each check that fails has a status of its own).
# usage: cxx_test.sh PREFIX FIXTURES DOSBOX_TEST WORK_DIR
set -euo pipefail
prefix=$1 fixtures=$2 dosbox_test=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
cmake -S "$fixtures/cxx" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j2 >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }
set +e
"$work/build/works" --headless --seconds 5
status=$?
set -e
[ "$status" = 0 ] || { echo "FAILED: works on the emulated PC ended with status $status"; exit 1; }
"$dosbox_test" --work "$work/dosbox" --timeout 30 --expect-status 0 "$work/build/dos/WORKS.COM"
