#!/usr/bin/env bash
# A credits text's faults, one table, through both ways in: credits --text
# (one line on stderr, status 2, nothing runs) and the build's CREDITS_TEXT
# option, in a small build that makes only the text source with the same
# tool (text_build/): the build stops with the same line. A good text runs
# and builds.
# usage: text_faults_test.sh CREDITS MAKE_CREDITS_TEXT BUILD_DIR
set -uo pipefail
credits="$1" tool="$2" build=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font="$build/crystal.fnt"
failed=0

fail() {
    echo "FAILED: $1"
    failed=1
    case_failed=1
}

# check NAME MESSAGE: the text file $work/NAME.txt is refused with MESSAGE,
# or taken when MESSAGE is empty.
check() {
    local name="$1" message="$2" text="$work/$1.txt"
    local out status
    case_failed=0
    out=$("$credits" --headless --seconds 30 --dir "$build" --text "$text" --record "$work/$name.gif" 2>&1)
    status=$?
    if [ -z "$message" ]; then
        [ "$status" = 0 ] && [ -s "$work/$name.gif" ] || fail "$name: credits --text: status $status: $out"
    else
        [ "$status" = 2 ] || fail "$name: credits --text: status $status, not 2"
        [ "$out" = "credits: $message" ] || fail "$name: credits --text said: $out"
        [ ! -e "$work/$name.gif" ] || fail "$name: credits --text recorded a faulty text"
    fi

    local small="$work/build_$name"
    out=$(cmake -S "$here/text_build" -B "$small" -DCREDITS_TEXT="$text" -DMAKE_CREDITS_TEXT="$tool" \
              -DCRYSTAL_FONT="$font" 2>&1 && cmake --build "$small" --target credits_text_source 2>&1)
    status=$?
    if [ -z "$message" ]; then
        [ "$status" = 0 ] && grep -q '^"' "$small/credits_text.inc" || fail "$name: the build failed: $out"
    else
        [ "$status" != 0 ] || fail "$name: the build took a faulty text"
        grep -qxF -- "$message" <<<"$out" || fail "$name: the build did not say: $message; it said: $out"
    fi
    [ "$case_failed" = 0 ] && echo "ok: $name"
}

rules="a line holds only the printable ASCII characters 20h to 7Eh"

printf 'MY CREDITS\r\n\r\n- SOMEONE -\nLAST LINE' >"$work/good.txt"
check good ""

: >"$work/empty.txt"
check empty "$work/empty.txt:1: the file is empty; the credits need at least one line"

printf 'FIRST\n\n\tTAB\n' >"$work/tab.txt"
check tab "$work/tab.txt:3: character 1 is 09h, a tab; $rules"

printf 'CAF\xc3\x89\n' >"$work/utf8.txt"
check utf8 "$work/utf8.txt:1: character 4 is C3h, not ASCII; $rules"

printf 'ONE\r\nTWO\rTHREE\r\n' >"$work/cr.txt"
check cr "$work/cr.txt:2: character 4 is 0Dh, a CR that no LF follows; $rules"

printf 'FITS\n123456789012345678901234\n1234567890123456789012345\n' >"$work/characters.txt"
check characters "$work/characters.txt:3: the line has 25 characters; at most 24 fit"

# W is the widest glyph, 18 pixels.
printf 'FITS\nWWWWWWWWWWWWWWWWWW\n' >"$work/wide.txt"
check wide "$work/wide.txt:2: the line is 324 pixels wide in $font; at most 320 fit on the screen"

# 2730 lines of 22 characters are 65,520 bytes stored; 13 more and the NUL
# make 65,536.
for i in $(seq 2730); do echo "ABCDEFGHIJKLMNOPQRSTUV"; done >"$work/long.txt"
echo "ABCDEFGHIJKLM" >>"$work/long.txt"
check long "$work/long.txt:2731: the text reaches 65,536 bytes here, stored with CR LF after each line and a NUL at the end; it must stay below 65,536"

# A long path is shortened in its middle; the reason stays, and the length
# shown is the path's.
case_failed=0
path="$work"
for i in 1 2 3 4; do path="$path/$(head -c 100 /dev/zero | tr '\0' 'e')"; done
path="$path/missing.txt"
middle="...(${#path}-byte path)..."
half=$(( (120 - ${#middle}) / 2 ))
out=$("$credits" --headless --dir "$build" --text "$path" 2>&1)
status=$?
[ "$status" = 2 ] && [ "$out" = "credits: ${path:0:half}$middle${path: -half}: cannot be opened: No such file or directory" ] ||
    fail "long path: credits --text: status $status: $out"
[ "$case_failed" = 0 ] && echo "ok: long path"

# No file at all: credits cannot open it, and the build stops at its
# configure.
out=$("$credits" --headless --dir "$build" --text "$work/missing.txt" 2>&1)
status=$?
[ "$status" = 2 ] && [ "$out" = "credits: $work/missing.txt: cannot be opened: No such file or directory" ] ||
    fail "missing: credits --text: status $status: $out"
out=$(cmake -S "$here/text_build" -B "$work/build_missing" -DCREDITS_TEXT="$work/missing.txt" \
          -DMAKE_CREDITS_TEXT="$tool" -DCRYSTAL_FONT="$font" 2>&1)
status=$?
[ "$status" != 0 ] && grep -qF "The credits' text '$work/missing.txt' is no file" <<<"$out" ||
    fail "missing: the configure said: $out"
exit $failed
