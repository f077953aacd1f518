#!/usr/bin/env bash
# One DOSBox test: runs a program with dosbox_run.sh (every option but the
# ones below is passed on) and checks its ERRORLEVEL and the files it left.
#   --expect-status N          the ERRORLEVEL it must end with (default 0)
#   --expect-file NAME=TEXT    file NAME in its directory must hold exactly
#                              TEXT (printf %b escapes: \r, \n, \t)
# Exit status 0 when everything holds; the run's shots and logs stay in the
# --work directory.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
expect_status=0
expect_files=()
pass=()
dir=""
while [ $# -gt 0 ]; do
    case "$1" in
        --expect-status) expect_status="$2"; shift 2 ;;
        --expect-file) expect_files+=("$2"); shift 2 ;;
        --dir) dir="$2"; pass+=("$1" "$2"); shift 2 ;;
        *) pass+=("$1"); shift ;;
    esac
done
if [ -z "$dir" ]; then
    dir=$(mktemp -d "${TMPDIR:-/tmp}/dosbox_test.XXXXXX")
    pass=(--dir "$dir" "${pass[@]}")
fi

output=$("$here/dosbox_run.sh" "${pass[@]}")
run_status=$?
echo "$output"
failed=0
if [ "$run_status" -ne 0 ]; then
    echo "FAILED: the run did not complete (dosbox_run status $run_status)"
    failed=1
fi
level=$(sed -n 's/^errorlevel //p' <<<"$output")
if [ "$level" != "$expect_status" ]; then
    echo "FAILED: ERRORLEVEL is '${level}', expected $expect_status"
    failed=1
fi
for expectation in "${expect_files[@]}"; do
    file="${expectation%%=*}"
    if [ ! -f "$dir/$file" ]; then
        echo "FAILED: the program left no $file"
        failed=1
    elif ! cmp -s "$dir/$file" <(printf '%b' "${expectation#*=}"); then
        echo "FAILED: $file holds something else:"
        od -c "$dir/$file" | head -n 20
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "dosbox test passed"
exit "$failed"
