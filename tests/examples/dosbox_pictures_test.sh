#!/usr/bin/env bash
# An example program in DOSBox from its start to its own end, every displayed
# frame recorded, compared picture for picture with the emulated PC's run of
# the same program (COMPARE, example_pictures_compare built for it); the
# ERRORLEVEL must be 0. Each FILE named after the seconds is one the program
# writes: DOSBox's must equal the emulated PC's byte for byte.
#   dosbox_pictures_test.sh COMPARE PROGRAM.COM FONT WORK_DIR SECONDS [FILE...]
set -uo pipefail
[ $# -ge 5 ] || { echo "usage: dosbox_pictures_test.sh COMPARE PROGRAM.COM FONT WORK_DIR SECONDS [FILE...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
compare="$1" program="$2" font="$3" work="$4" seconds="$5"
shift 5

rm -rf "$work"
mkdir -p "$work/c" "$work/emulated"
cp "$font" "$work/emulated/"
output=$("$here/../dos/dosbox_run.sh" --capture --work "$work/dosbox" --dir "$work/c" --file "$font" \
         --timeout "$seconds" "$program")
status=$?
echo "$output"
failed=0
[ "$status" -eq 0 ] || { echo "FAILED: the DOSBox run did not complete (status $status)"; failed=1; }
level=$(sed -n 's/^errorlevel //p' <<<"$output")
[ "$level" = 0 ] || { echo "FAILED: ERRORLEVEL is '$level', expected 0"; failed=1; }
mapfile -t captures < <(sed -n 's/^capture //p' <<<"$output")
[ "${#captures[@]}" -gt 0 ] || { echo "FAILED: no video capture"; exit 1; }
"$compare" "$work/emulated" --diff "$work" "${captures[@]}" || failed=1
for file in "$@"; do
    if ! cmp "$work/c/$file" "$work/emulated/$file"; then
        echo "FAILED: $file as DOSBox's program wrote it is not the emulated PC's"
        failed=1
    fi
done
exit "$failed"
