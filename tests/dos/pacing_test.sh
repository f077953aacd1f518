#!/usr/bin/env bash
# The credits' pace in DOSBox at one processor speed: CREDITS.COM runs from its
# start with its video captured, Esc is pressed at a given time, and the
# capture is read back picture by picture.
#
#   pacing_test.sh CAPTURE_FRAMES CREDITS.COM FONT WORK CYCLES ESC_SECONDS
#
# For machines too slow for the full pace (tests/credits/dosbox_pace_test.sh
# checks that one, picture for picture). Checks: ERRORLEVEL 0; the credits'
# pictures (those after the black set-up picture and before the cleared page
# at the end) keep changing until the Esc: none is held longer than MAX_HOLD
# retraces; the program ends soon after Esc. Prints "pace CYCLES: N
# pictures, held H: C ..." either way. Exit status 0 when everything holds.
set -uo pipefail

[ $# -eq 6 ] || { echo "usage: pacing_test.sh CAPTURE_FRAMES CREDITS.COM FONT WORK CYCLES ESC_SECONDS" >&2; exit 2; }
capture_frames="$1" program="$2" font="$3" work="$4" cycles="$5" esc="$6"
here=$(cd "$(dirname "$0")" && pwd)
# A picture every 2 retraces at full pace; a machine too slow for that holds
# them 3, 4 ... retraces. 35 retraces is half a second.
MAX_HOLD=35

output=$("$here/dosbox_run.sh" --capture --cycles "$cycles" --file "$font" --key "Escape@$esc" \
         --timeout $(( ${esc%.*} + 30 )) --work "$work" "$program")
run_status=$?
echo "$output"
failed=0
[ "$run_status" -eq 0 ] || { echo "FAILED: the run did not complete (dosbox_run status $run_status)"; failed=1; }
level=$(sed -n 's/^errorlevel //p' <<<"$output")
[ "$level" = 0 ] || { echo "FAILED: ERRORLEVEL is '$level', expected 0"; failed=1; }

# The file of the credits' 320x200 mode (DOSBox names it after the program).
video=$(sed -n 's/^capture //p' <<<"$output" | grep -i '/credits_[0-9]*\.avi$' | head -n 1)
if [ -z "$video" ]; then
    echo "FAILED: no capture of the credits' mode"
    exit 1
fi
listing=$("$capture_frames" "$video") || { echo "FAILED: the capture cannot be read"; exit 1; }
header=$(head -n 1 <<<"$listing")
[[ "$header" == *" 320x200 indexed "* ]] || { echo "FAILED: the capture is not 320x200 indexed: $header"; failed=1; }

# Picture 1 is the set-up's black screen and the last one the cleared page
# the program leaves; the credits' pictures are those in between, and the
# last of them may be cut short by the Esc. The first of them comes after the
# set-up's own work and waits, so its hold says nothing about the pace.
awk -v max_hold="$MAX_HOLD" -v cycles="$cycles" '
    /^picture / { n++; held[n] = $6 }
    END {
        last = n - 2
        if (last < 4) { print "FAILED: only " n " pictures"; exit 1 }
        bad = 0
        for (i = 3; i <= last; i++) {
            count[held[i]]++
            if (held[i] > max_hold) { print "FAILED: picture " i " held " held[i] " retraces"; bad = 1 }
        }
        line = "pace " cycles ": " (last - 2) " pictures,"
        for (h in count) line = line " held " h ": " count[h]
        print line
        exit bad
    }' <<<"$listing" || failed=1

# Esc ends the program within a second; DOSBox quits right after it. Wall
# clock against emulated time: a busy host lets DOSBox fall behind, so the
# bound is loose.
ended=$(sed -n 's/^ended \([0-9]*\) ms$/\1/p' <<<"$output")
esc_ms=$(awk -v s="$esc" 'BEGIN { printf "%d", s * 1000 }')
if [ -n "$ended" ]; then
    echo "ended $(( ended - esc_ms )) ms after the Esc"
    [ $(( ended - esc_ms )) -le 5000 ] || { echo "FAILED: the program ended more than 5 s after the Esc"; failed=1; }
fi
[ "$failed" -eq 0 ] && echo "pacing test passed"
exit "$failed"
