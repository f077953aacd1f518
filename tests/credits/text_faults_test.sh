#!/usr/bin/env bash
# A credits text's faults, one table, through both ways in: credits --text
# (one line on stderr, status 2, nothing runs) and the build's CREDITS_TEXT
# option (and for the room, credits --write-com against the build's tool), in a small build that makes only the text source with the same
# tool (text_build/) and the DOS program's room for a text as the main build
# found it: the build stops with the same line. A good text runs and builds;
# a text that ends too soon runs and builds with the same warning.
# usage: text_faults_test.sh CREDITS MAKE_CREDITS_TEXT BUILD_DIR
set -uo pipefail
credits="$1" tool="$2" build=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
font="$build/crystal.fnt"
room_file="$build/generated/CREDITS_text_room.txt"
failed=0

fail() {
    echo "FAILED: $1"
    failed=1
    case_failed=1
}

# small_build NAME TEXT: configures and builds the text source of TEXT in a
# small build of its own; its output in $out, its status in $status.
small_build() {
    out=$(cmake -S "$here/text_build" -B "$work/build_$1" -DCREDITS_TEXT="$2" -DMAKE_CREDITS_TEXT="$tool" \
              -DCRYSTAL_FONT="$font" -DTEXT_ROOM="$room_file" 2>&1 &&
          cmake --build "$work/build_$1" --target credits_text_source 2>&1)
    status=$?
}

# check NAME [MESSAGE [BUILD_MESSAGE]]: the text file $work/NAME.txt is
# refused with MESSAGE (by the build with BUILD_MESSAGE when given), or
# taken without a word when there is no MESSAGE.
check() {
    run_both "$1"
    local name="$1" message="${2:-}" build_message="${3:-${2:-}}"
    if [ -z "$message" ]; then
        [ "$credits_status" = 0 ] && [ -s "$work/$name.gif" ] && [ -z "$credits_out" ] ||
            fail "$name: credits --text: status $credits_status: $credits_out"
        [ "$status" = 0 ] && grep -q '^"' "$work/build_$name/credits_text.inc" || fail "$name: the build failed: $out"
    else
        [ "$credits_status" = 2 ] || fail "$name: credits --text: status $credits_status, not 2"
        [ "$credits_out" = "credits: $message" ] || fail "$name: credits --text said: $credits_out"
        [ ! -e "$work/$name.gif" ] || fail "$name: credits --text recorded a faulty text"
        [ "$status" != 0 ] || fail "$name: the build took a faulty text"
        grep -qxF -- "$build_message" <<<"$out" || fail "$name: the build did not say: $build_message; it said: $out"
    fi
    [ "$case_failed" = 0 ] && echo "ok: $name"
}

# warned NAME WARNING: the text file $work/NAME.txt is taken, with WARNING.
warned() {
    run_both "$1"
    local name="$1" warning="$2"
    [ "$credits_status" = 0 ] && [ -s "$work/$name.gif" ] && [ "$credits_out" = "credits: $warning" ] ||
        fail "$name: credits --text: status $credits_status: $credits_out"
    [ "$status" = 0 ] && grep -q '^"' "$work/build_$name/credits_text.inc" && grep -qxF -- "$warning" <<<"$out" ||
        fail "$name: the build did not take it saying: $warning; it said: $out"
    [ "$case_failed" = 0 ] && echo "ok: $name"
}

# run_both NAME: credits --text and the small build on $work/NAME.txt.
run_both() {
    case_failed=0
    credits_out=$("$credits" --headless --seconds 30 --dir "$build" --text "$work/$1.txt" --record "$work/$1.gif" 2>&1)
    credits_status=$?
    small_build "$1" "$work/$1.txt"
}

# 45264 as 45,264.
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

rules="a line holds only the printable ASCII characters 20h to 7Eh"

# 14 empty lines after the last, the least that lets it rise through the
# picture in the font of 16 rows.
printf 'MY CREDITS\r\n\r\n- SOMEONE -\nLAST LINE\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n' >"$work/good.txt"
check good ""

printf 'MY CREDITS\n\nTHE END\n\n\n' >"$work/short.txt"
warned short "$work/short.txt:3: warning: the credits end before this last line has risen through the picture; add 12 empty lines at the end"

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
# make 65,536. CREDITS.COM's room ends far earlier, which the build says.
for i in $(seq 2730); do echo "ABCDEFGHIJKLMNOPQRSTUV"; done >"$work/long.txt"
echo "ABCDEFGHIJKLM" >>"$work/long.txt"
room=$(cat "$room_file")
check long "$work/long.txt:2731: the text reaches 65,536 bytes here, stored with CR LF after each line and a NUL at the end; it must stay below 65,536" \
    "$work/long.txt:$(( (room - 1) / 24 + 1 )): the text reaches $(grouped $(( ((room - 1) / 24 + 1) * 24 + 1 ))) bytes here, stored with CR LF after each line and a NUL at the end; CREDITS.COM has room for $(grouped "$room")"

# More than CREDITS.COM has room for, as its build found the room: credits
# takes the text, the build stops at its check. Lines of 22 characters (24
# bytes stored) and one of the rest make the room and one byte more with the
# NUL; one character less fits.
lines=$(( (room - 2) / 24 ))
for i in $(seq "$lines"); do echo "ABCDEFGHIJKLMNOPQRSTUV"; done >"$work/room.txt"
head -c $(( (room - 2) % 24 )) /dev/zero | tr '\0' 'x' >>"$work/room.txt"
echo >>"$work/room.txt"
message="$work/room.txt:$((lines + 1)): the text reaches $(grouped $((room + 1))) bytes here, stored with CR LF after each line and a NUL at the end; CREDITS.COM has room for $(grouped "$room")"
case_failed=0
out=$("$credits" --headless --seconds 0.5 --dir "$build" --text "$work/room.txt" 2>&1)
status=$?
[ "$status" = 3 ] || fail "room: credits --text: status $status, not 3: $out"
small_build room "$work/room.txt"
[ "$status" != 0 ] && grep -qxF -- "$message" <<<"$out" ||
    fail "room: the build did not stop saying: $message; it said: $out"
tail -c +2 "$work/room.txt" >"$work/fits.txt"
small_build fits "$work/fits.txt"
[ "$status" = 0 ] || fail "room: the build did not take a text of $room bytes: $out"
# CREDITS.COM written by credits refuses it with the same line, writing
# nothing; one that fills the room is the bytes the build's tool writes.
out=$("$credits" --dir "$build" --text "$work/room.txt" --write-com "$work/ROOM.COM" 2>&1)
status=$?
[ "$status" = 2 ] && [ "$out" = "credits: $message" ] && [ ! -e "$work/ROOM.COM" ] ||
    fail "room: credits --write-com: status $status: $out"
"$credits" --dir "$build" --text "$work/fits.txt" --write-com "$work/FITS.COM" || fail "room: credits --write-com a full text"
"$tool" --com "$build/dos/CREDITS_without_text.COM" "$work/fits.txt" "$font" "$work/BUILD.COM" "$room_file" ||
    fail "room: make_credits_text --com a full text"
cmp "$work/FITS.COM" "$work/BUILD.COM" || fail "room: credits --write-com and the build's tool wrote different programs"
[ "$case_failed" = 0 ] && echo "ok: room"

# A path with a ';', which CMake would take for a list: credits takes it,
# the build is refused naming it whole.
case_failed=0
printf 'MY CREDITS\n' >"$work/a;b.txt"
"$credits" --headless --seconds 0.5 --dir "$build" --text "$work/a;b.txt" >/dev/null 2>&1
status=$?
[ "$status" = 3 ] || fail "semicolon: credits --text: status $status, not 3"
small_build semicolon "$work/a;b.txt"
[ "$status" != 0 ] && grep -qF "The credits' text '$work/a;b.txt' has a ';' in its path" <<<"$out" ||
    fail "semicolon: the configure said: $out"
[ "$case_failed" = 0 ] && echo "ok: semicolon"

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
small_build missing "$work/missing.txt"
[ "$status" != 0 ] && grep -qF "The credits' text '$work/missing.txt' is no file" <<<"$out" ||
    fail "missing: the configure said: $out"
exit $failed
