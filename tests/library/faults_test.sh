#!/usr/bin/env bash
# faults/, a program with four faults (a tab in a string, a null pointer
# written through, a write through a wild pointer, a division by zero, one
# a key), built against the installed package with debug information: each
# fault ends the Linux program with its line and status 4, and a recording
# is complete up to the fault. With NODE, the program's page too
# (faults_page_test.js).
# usage: faults_test.sh PREFIX FIXTURES CRYSTAL_FONT WORK_DIR [NODE]
set -euo pipefail
prefix=$1 fixtures=$2 font=$3 work=$4 node=${5:-}
rm -rf "$work"
mkdir -p "$work/faults"
cp "$fixtures/faults/faults.cpp" "$font" "$work/faults/"
web=
[ -n "$node" ] && web=" WEB ON"
sed "s/DATA crystal.fnt)/DATA crystal.fnt$web)/" "$fixtures/faults/CMakeLists.txt" >"$work/faults/CMakeLists.txt"
grep -q "DATA crystal.fnt$web)" "$work/faults/CMakeLists.txt" \
    || { echo "FAILED: faults/CMakeLists.txt has no add_unchained_program line to change"; exit 1; }
cmake -S "$work/faults" -B "$work/build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j2 >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }

failures=0
source=$(cd "$work/faults" && pwd)/faults.cpp
# The source line of a key's fault: the line that its comment names.
line_of() { grep -n "// key $1\$" "$source" | cut -d: -f1; }

# key, then the line the fault ends the program with (an extended regular
# expression, after "faults: the program faulted: ").
cases=(
    "1|a read through a null pointer \(address 0x0\), in draw_char_row\(.*\) \(.*draw_char_row\.cpp:[0-9]+\)"
    "2|a write through a null pointer \(address 0x3\), in main \(.*faults\.cpp:$(line_of 2)\)"
    "3|a write outside the program's memory at address 0xdeadbeef, in main \(.*faults\.cpp:$(line_of 3)\)"
    "4|a division by zero at address 0x[0-9a-f]+, in main \(.*faults\.cpp:$(line_of 4)\)"
)
for entry in "${cases[@]}"; do
    key=${entry%%|*} expected="^faults: the program faulted: ${entry#*|}\$"
    status=0
    "$work/build/faults" --headless --keys "$key@0.5" --seconds 5 --record "$work/fault$key.gif" \
        >"$work/out$key.txt" 2>"$work/err$key.txt" || status=$?
    said=$(cat "$work/err$key.txt")
    if [ "$status" != 4 ] || ! [[ "$said" =~ $expected ]]; then
        echo "FAILED: key $key: status $status (expected 4), said:"
        echo "$said"
        echo "expected: $expected"
        failures=$((failures + 1))
    else
        echo "ok: key $key: $said"
    fi
    # The recording ends as on a signal: complete (a GIF's last byte is its
    # trailer, 3Bh) with the pictures up to the fault.
    if [ "$(tail -c 1 "$work/fault$key.gif" 2>/dev/null | od -An -tx1 | tr -d ' ')" != 3b ]; then
        echo "FAILED: key $key: the recording is not complete"
        failures=$((failures + 1))
    fi
done

if [ -n "$node" ]; then
    [ -f "$work/build/faults.html" ] || { echo "FAILED: no faults.html beside faults"; exit 1; }
    "$node" "$fixtures/faults_page_test.js" "$work/build/faults.html" || failures=$((failures + 1))
fi
exit $((failures ? 1 : 0))
