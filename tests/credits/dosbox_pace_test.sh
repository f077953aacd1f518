#!/usr/bin/env bash
# CREDITS.COM in DOSBox from its start, every displayed frame recorded, until
# Esc at ESC_SECONDS, or with "end" until the credits end by themselves;
# compared picture for picture with the emulated PC's run (dosbox_run_compare),
# each picture held exactly two retraces, and ERRORLEVEL 0.
#   dosbox_pace_test.sh COMPARE BUILD_DIR WORK_DIR MACHINE CYCLES ESC_SECONDS|end
#                       [--image|--boot FLOPPY [TEXT FONT_DIRECTORY]]
# --image runs CREDITS.COM and its font from the floppy image mounted as a
# drive; --boot boots the image, whose loader runs them: there is no
# ERRORLEVEL then, but after Esc the loader's end screen must come, in text
# mode. A floppy written with a text and a font of its own (credits
# --write-disk) is compared with the emulated PC's run of them.
# With ESC_SECONDS, at least 20 frames a second up to the Esc must have come
# (35 at the full pace, but on a busy host DOSBox falls behind the wall clock
# that times the key); with "end", every frame of the credits.
set -uo pipefail
usage="usage: dosbox_pace_test.sh COMPARE BUILD_DIR WORK_DIR MACHINE CYCLES ESC_SECONDS|end [--image|--boot FLOPPY [TEXT FONT_DIRECTORY]]"
[ $# -eq 6 ] || [ $# -eq 8 ] || [ $# -eq 10 ] || { echo "$usage" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
compare="$1" build="$2" work="$3" machine="$4" cycles="$5" esc="$6" floppy_mode="${7:-}" floppy="${8:-}"
fonts="$build" own_text=()
[ $# -eq 10 ] && { own_text=(--text "$9"); fonts="${10}"; }

run=(--capture --machine "$machine" --cycles "$cycles" --work "$work")
case "$floppy_mode" in
    "") run+=(--file "$build/crystal.fnt" "$build/dos/CREDITS.COM") ;;
    --image) run+=(--image "$floppy" CREDITS.COM) ;;
    --boot) run+=(--boot "$floppy") ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
if [ "$esc" = end ]; then
    # The credits take about 115 s at their full pace.
    run+=(--timeout 240)
    frames=(--whole)
else
    run+=(--key "Escape@$esc")
    if [ "$floppy_mode" = --boot ]; then
        run+=(--timeout "$(( ${esc%.*} + 8 ))")   # time for the loader's end screen
    else
        run+=(--timeout "$(( ${esc%.*} + 30 ))")
    fi
    frames=(--min-frames "$(( ${esc%.*} * 20 ))")
fi
rm -rf "$work"
output=$("$here/../dos/dosbox_run.sh" "${run[@]}")
status=$?
echo "$output"
failed=0
[ "$status" -eq 0 ] || { echo "FAILED: the DOSBox run did not complete (status $status)"; failed=1; }
mapfile -t captures < <(sed -n 's/^capture //p' <<<"$output")
[ "${#captures[@]}" -gt 0 ] || { echo "FAILED: no video capture"; exit 1; }
if [ "$floppy_mode" = --boot ]; then
    # The last file: the loader's end screen, in a text mode.
    end_screen=$("$build/tests/dos/capture_frames" "${captures[-1]}")
    echo "$end_screen" | head -n 1
    if ! grep -qE '^file .* (720x400|640x400) ' <<<"$end_screen"; then
        echo "FAILED: the loader's end screen did not come after Esc"
        failed=1
    fi
    unset 'captures[-1]'
else
    level=$(sed -n 's/^errorlevel //p' <<<"$output")
    [ "$level" = 0 ] || { echo "FAILED: ERRORLEVEL is '$level', expected 0"; failed=1; }
fi
# The pictures are compared even after a failed run: they tell how it went.
"$compare" "$fonts" "${own_text[@]}" --pace "${frames[@]}" --diff "$work" "${captures[@]}" || failed=1
exit "$failed"
