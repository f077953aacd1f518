#!/usr/bin/env bash
# credits --write-com and --write-disk: with the built-in text and font they
# write the build's CREDITS.COM and credits.img byte for byte; with a text of
# another length, the program differs only in its text at the end. Faults
# (a text too large, a missing font, an output that cannot be written) are
# one line each, status 2, and leave nothing behind, neither the other
# output nor a temporary file.
# usage: write_dos_files_test.sh CREDITS BUILD_DIR
set -uo pipefail
credits="$1" build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $1"
    failed=1
}

mkdir "$work/out"
"$credits" --write-com "$work/out/CREDITS.COM" --write-disk "$work/out/credits.img" ||
    fail "the built-in text and font: status $?"
cmp "$work/out/CREDITS.COM" "$build/dos/CREDITS.COM" && cmp "$work/out/credits.img" "$build/credits.img" &&
    echo "ok: the built-in text and font make the build's CREDITS.COM and credits.img" ||
    fail "the build's files differ"

printf 'A TEXT\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n' >"$work/text.txt"
"$credits" --text "$work/text.txt" --write-com "$work/out/TEXT.COM" || fail "--text: status $?"
program=$(($(stat -c %s "$build/dos/CREDITS_without_text.COM") - 1))
cmp -n "$program" "$work/out/TEXT.COM" "$build/dos/CREDITS.COM" &&
    [ "$(tail -c +$((program + 1)) "$work/out/TEXT.COM" | od -An -c | tr -s ' \n' ' ')" = \
        " A T E X T \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \r \n \0 " ] &&
    echo "ok: another text: the same program, the text at its end" || fail "another text: the program differs"

# fault NAME MESSAGE ARGUMENTS...: one line, MESSAGE, status 2, and
# nothing in $work/out but what was there before.
fault() {
    local name="$1" message="$2"
    shift 2
    local before output status
    before=$(ls -A "$work/out")
    output=$("$credits" "$@" 2>&1)
    status=$?
    if [ "$status" = 2 ] && [ "$output" = "credits: $message" ] && [ "$(ls -A "$work/out")" = "$before" ]; then
        echo "ok: $name"
    else
        fail "$name: status $status, files $(ls -A "$work/out" | tr '\n' ' '), said: $output"
    fi
}

rm -f "$work/out"/*
for i in $(seq 3000); do echo "ABCDEFGHIJKLMNOPQRSTUV"; done >"$work/large.txt"
room=$(cat "$build/generated/CREDITS_text_room.txt")
line=$(((room - 1) / 24 + 1))
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }
fault "a text too large" \
    "$work/large.txt:$line: the text reaches $(grouped $((line * 24 + 1))) bytes here, stored with CR LF after each line and a NUL at the end; CREDITS.COM has room for $(grouped "$room")" \
    --text "$work/large.txt" --write-com "$work/out/LARGE.COM" --write-disk "$work/out/large.img"

mkdir "$work/no_font"
fault "a missing font" "$work/no_font/crystal.fnt: cannot be opened (no such font), so it cannot go on the disk" \
    --dir "$work/no_font" --write-com "$work/out/CREDITS.COM" --write-disk "$work/out/credits.img"

# Below a plain file, where no one can write, root included; the program,
# which could be written, is not.
fault "an output that cannot be written" \
    "--write-disk $work/text.txt/credits.img: Not a directory" \
    --write-com "$work/out/CREDITS.COM" --write-disk "$work/text.txt/credits.img"
fault "an output in no directory" "--write-com $work/none/CREDITS.COM: No such file or directory (a temporary file in $work/none)" \
    --write-com "$work/none/CREDITS.COM" --write-disk "$work/out/credits.img"
exit $failed
