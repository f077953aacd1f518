#!/usr/bin/env bash
# Runs the agreement program in DOSBox, takes its picture once it waits for
# Esc, presses Esc, and compares the picture with the emulated PC's.
# usage: agreement_test.sh COMPARE AGREE.COM WORK_DIR MACHINE
# The screenshot stays at WORK_DIR/shots/shot1_2s.png for the tests that
# reuse it.
set -uo pipefail
compare="$1" program="$2" work="$3" machine="$4"
here=$(cd "$(dirname "$0")" && pwd)

output=$("$here/../dos/dosbox_run.sh" --work "$work" --machine "$machine" \
    --shot 2 --key Escape@2.5 --timeout 15 "$program")
status=$?
echo "$output"
if [ "$status" -ne 0 ] || ! grep -qx "errorlevel 0" <<<"$output"; then
    echo "FAILED: the agreement program did not run to its end in DOSBox with ERRORLEVEL 0"
    exit 1
fi
exec "$compare" "$work/shots/shot1_2s.png" --write-emulated "$work/emulated.png"
