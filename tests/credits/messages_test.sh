#!/usr/bin/env bash
# The Linux program shows the program's refusals, its out-of-memory end and
# a font it cannot show exactly as DOS would: one message, a blank line, the
# signature, status 1.
# usage: messages_test.sh CREDITS BUILD_DIR
set -uo pipefail
credits="$1" dir="$2"
signature='- Oskel / Vellorin -'
failed=0

check() {
    local expected_text="$1" expected_status="$2"
    shift 2
    local result output status
    result=$("$credits" --headless --seconds 60 --dir "$dir" "$@" 2>/dev/null; printf '\nstatus=%s' $?)
    status=${result##*status=}
    output=${result%$'\n'status=*}
    if [ "$output" != "$expected_text" ] || [ "$status" != "$expected_status" ]; then
        echo "FAILED: credits $*"
        echo "  expected status $expected_status and:"; printf '%s' "$expected_text" | od -c | sed 's/^/    /'
        echo "  got status $status and:"; printf '%s' "$output" | od -c | sed 's/^/    /'
        failed=1
    else
        echo "ok: credits $*"
    fi
}

nl=$'\n'
check "You need a '386 to run this program$nl$nl$signature$nl" 1 --cpu 286
check "You need a '386 to run this program$nl$nl$signature$nl" 1 --cpu 8086
check "You need a VGA card to run this program$nl$nl$signature$nl" 1 --video ega
check "You need a '386 and a VGA card to run this program$nl$nl$signature$nl" 1 --cpu 286 --video ega
check "Error allocating memory - Free up some RAM and try again$nl$nl$signature$nl" 1 --memory 4
check "" 0 --keys esc@1.5

# A font of height 0 loads (the format allows it) but has no rows to draw.
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
head -c 96 /dev/zero >"$dir/crystal.fnt"
check "Font file crystal.fnt cannot be shown: its glyphs are 0 pixels high$nl$nl$signature$nl" 1
exit $failed
