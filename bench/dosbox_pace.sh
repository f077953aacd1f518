#!/usr/bin/env bash
# The slowest DOSBox processor speed (cycles=fixed N) at which the credits
# keep their full pace: every picture held exactly two retraces, read from
# DOSBox's video capture of a run with Esc at ESC seconds. Bisects between
# LOW (too slow, or assumed so) and HIGH (fast enough, checked first) to a
# step of STEP cycles.
#   dosbox_pace.sh BUILD_DIR [LOW HIGH STEP ESC]     (defaults 1000 16000 250 8)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
low=${2:-1000} high=${3:-16000} step=${4:-250} esc=${5:-8}
work=$(mktemp -d "${TMPDIR:-/tmp}/dosbox_pace.XXXXXX")
probe() {
    "$here/../tests/dos/pacing_test.sh" "$build/tests/dos/capture_frames" "$build/dos/CREDITS.COM" \
        "$build/crystal.fnt" "$work/$1" "$1" "$esc" --exact-pace > "$work/$1.log" 2>&1
    local status=$?
    echo "cycles $1: $(grep '^pace' "$work/$1.log" | sed 's/^pace [0-9]*: //')$([ $status -eq 0 ] && echo ' (full pace)')"
    rm -rf "${work:?}/$1"
    return $status
}
probe "$high" || { echo "even $high cycles do not keep the full pace"; exit 1; }
while [ $(( high - low )) -gt "$step" ]; do
    middle=$(( (low + high) / 2 / step * step ))
    [ "$middle" -gt "$low" ] || middle=$(( low + step ))
    if probe "$middle"; then high=$middle; else low=$middle; fi
done
echo "slowest DOSBox cycles with every picture held two retraces: $high"
