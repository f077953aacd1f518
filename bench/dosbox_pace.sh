#!/usr/bin/env bash
# The slowest DOSBox processor speed (cycles=fixed N) at which the credits
# keep their full pace: every picture the emulated PC's and held exactly two
# retraces (tests/credits/dosbox_pace_test.sh), over the whole credits or up
# to Esc at ESC seconds. Bisects between LOW (too slow, or assumed so) and
# HIGH (fast enough, checked first) to a step of STEP cycles; each probe is
# one run, about two minutes for the whole credits.
#   dosbox_pace.sh BUILD_DIR [LOW HIGH STEP [ESC|end [MACHINE]]]
#   (defaults 1000 16000 250 end svga_s3)
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: dosbox_pace.sh BUILD_DIR [LOW HIGH STEP [ESC|end [MACHINE]]]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
low=${2:-1000} high=${3:-16000} step=${4:-250} esc=${5:-end} machine=${6:-svga_s3}
work=$(mktemp -d "${TMPDIR:-/tmp}/dosbox_pace.XXXXXX")
probe() {
    "$here/../tests/credits/dosbox_pace_test.sh" "$build/tests/credits/dosbox_run_compare" "$build" "$work/$1" \
        "$machine" "$1" "$esc" > "$work/$1.log" 2>&1
    local status=$?
    echo "cycles $1: $(grep -E '^(held|wrong)' "$work/$1.log" | paste -sd ',' | sed 's/,/, /g')$([ $status -eq 0 ] && echo ' (full pace)')"
    rm -rf "${work:?}/$1"
    return $status
}
probe "$high" || { echo "even $high cycles do not keep the full pace (see $work/$high.log)"; exit 1; }
while [ $(( high - low )) -gt "$step" ]; do
    middle=$(( (low + high) / 2 / step * step ))
    [ "$middle" -gt "$low" ] || middle=$(( low + step ))
    if probe "$middle"; then high=$middle; else low=$middle; fi
done
echo "slowest DOSBox cycles with every picture right and held two retraces ($machine): $high"
