#!/usr/bin/env bash
# CREDITS.COM in DOSBox from its start, every displayed frame recorded, until
# Esc at ESC_SECONDS, or with "end" until the credits end by themselves;
# compared picture for picture with the emulated PC's run (dosbox_run_compare),
# each picture held exactly two retraces, and ERRORLEVEL 0.
#   dosbox_pace_test.sh COMPARE BUILD_DIR WORK_DIR MACHINE CYCLES ESC_SECONDS|end
# With ESC_SECONDS, at least 20 frames a second up to the Esc must have come
# (35 at the full pace, but on a busy host DOSBox falls behind the wall clock
# that times the key); with "end", every frame of the credits.
set -uo pipefail
[ $# -eq 6 ] || { echo "usage: dosbox_pace_test.sh COMPARE BUILD_DIR WORK_DIR MACHINE CYCLES ESC_SECONDS|end" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
compare="$1" build="$2" work="$3" machine="$4" cycles="$5" esc="$6"

run=(--capture --machine "$machine" --cycles "$cycles" --file "$build/crystal.fnt" --work "$work")
if [ "$esc" = end ]; then
    # The credits take about 115 s at their full pace.
    run+=(--timeout 240)
    frames=(--whole)
else
    run+=(--key "Escape@$esc" --timeout "$(( ${esc%.*} + 30 ))")
    frames=(--min-frames "$(( ${esc%.*} * 20 ))")
fi
rm -rf "$work"
output=$("$here/../dos/dosbox_run.sh" "${run[@]}" "$build/dos/CREDITS.COM")
status=$?
echo "$output"
failed=0
[ "$status" -eq 0 ] || { echo "FAILED: the DOSBox run did not complete (status $status)"; failed=1; }
level=$(sed -n 's/^errorlevel //p' <<<"$output")
[ "$level" = 0 ] || { echo "FAILED: ERRORLEVEL is '$level', expected 0"; failed=1; }
mapfile -t captures < <(sed -n 's/^capture //p' <<<"$output")
[ "${#captures[@]}" -gt 0 ] || { echo "FAILED: no video capture"; exit 1; }
# The pictures are compared even after a failed run: they tell how it went.
"$compare" "$build" --pace "${frames[@]}" --diff "$work" "${captures[@]}" || failed=1
exit "$failed"
