#!/usr/bin/env bash
# The Linux program with fonts of growing size against the memory DOS gives
# the program: each run either shows the credits (the machine is powered off
# at 3 s, status 3, nothing printed) or ends with the out-of-memory message
# exactly as DOS would, status 1. --v86 is the memory-manager case: the heap
# stays in the program's 64 KiB segment whatever the memory.
# usage: memory_table_test.sh CREDITS FONT_ROOT DEFAULT_FONT_DIR
# (FONT_ROOT/fontN/crystal.fnt: makefont --size N)
set -uo pipefail
credits="$1" root="$2" default_dir="$3"
nl=$'\n'
oom_text="Error allocating memory - Free up some RAM and try again$nl$nl- Oskel / Vellorin -$nl"
failed=0

# The columns: what each run adds to the command line.
columns=("--memory 64" "--v86" "--memory 128" "--memory 400" "" "--memory 640")

# One font against every column: "run" or "oom" for each.
row() {
    local size="$1" dir="$2"
    shift 2
    local i=0 expected result output status
    for expected in "$@"; do
        # shellcheck disable=SC2086 # a column is zero, one or two words
        result=$("$credits" --headless --seconds 3 --dir "$dir" ${columns[$i]} 2>/dev/null; printf '\nstatus=%s' $?)
        status=${result##*status=}
        output=${result%$'\n'status=*}
        local got=other
        if [ "$status" = 3 ] && [ -z "$output" ]; then got=run; fi
        if [ "$status" = 1 ] && [ "$output" = "$oom_text" ]; then got=oom; fi
        local label="font size $size, ${columns[$i]:-default memory}"
        if [ "$got" = "$expected" ]; then
            echo "ok: $label: $got"
        else
            echo "FAILED: $label: expected $expected, got status $status and:"
            printf '%s' "$output" | od -c | sed 's/^/    /'
            failed=1
        fi
        i=$((i + 1))
    done
}

#   size dir                 64KB  --v86  128KB  400KB  default  640KB
row 15  "$default_dir"       run   run    run    run    run      run
row 24  "$root/font24"       oom   oom    run    run    run      run
row 32  "$root/font32"       oom   oom    run    run    run      run
row 64  "$root/font64"       oom   oom    oom    run    run      run
row 100 "$root/font100"      oom   oom    oom    oom    oom      oom
exit $failed
