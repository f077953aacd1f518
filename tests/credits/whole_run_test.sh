#!/usr/bin/env bash
# CREDITS.COM in DOSBox from its start until Esc near the end of the text,
# every displayed frame recorded, compared picture for picture with the
# emulated PC's run (whole_run_compare).
#   whole_run_test.sh COMPARE BUILD_DIR WORK_DIR CYCLES ESC_SECONDS MIN_FRAMES [--pace]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
compare="$1" build="$2" work="$3" cycles="$4" esc="$5" min_frames="$6"
shift 6

rm -rf "$work"
output=$("$here/../dos/dosbox_run.sh" --capture --cycles "$cycles" --file "$build/crystal.fnt" \
    --key "Escape@$esc" --timeout "$(( ${esc%.*} + 60 ))" --work "$work" "$build/dos/CREDITS.COM")
status=$?
echo "$output"
[ "$status" -eq 0 ] || { echo "FAILED: the DOSBox run did not complete (status $status)"; exit 1; }
level=$(sed -n 's/^errorlevel //p' <<<"$output")
[ "$level" = 0 ] || { echo "FAILED: ERRORLEVEL is '$level', expected 0"; exit 1; }
mapfile -t captures < <(sed -n 's/^capture //p' <<<"$output")
[ "${#captures[@]}" -gt 0 ] || { echo "FAILED: no video capture"; exit 1; }
"$compare" "$build" --min-frames "$min_frames" "$@" "${captures[@]}"
