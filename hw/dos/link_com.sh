#!/bin/sh
# Runs the link of a DOS program (the command after NAME and ROOM) and
# passes on what it says. A program too large for its segment fails there
# with the assembler's or the linker's errors about 16-bit fields and
# relocations, or with com.ld's own check: those become one line that says
# how much room a .COM has. A routine the code generator calls on its own
# that nothing defines (check_symbols.sh has seen every other) becomes a
# line that names the source and the feature (program_features.sh). Each
# failure ends with the note that the Linux program waits for this link.
# usage: link_com.sh NAME.COM ROOM COMMAND...
. "$(dirname "$0")/program_features.sh"
name=$1 room=$2
shift 2
log=$(mktemp) || exit 1
if "$@" >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 0
fi
if grep -q -e "too large for field of 2 bytes" -e "relocation truncated to fit" \
           -e "do not fit in the first 64 KiB" "$log"; then
    echo "$name: the program does not fit: a .COM has $room bytes for its code, data and BSS (64 KiB less the 256-byte PSP and its stack)" >&2
elif grep -q "undefined reference to" "$log"; then
    sed -n "s/^.*[/ ]\([^/ :]*:[0-9]*\): undefined reference to \(.\)\(.*\)\(.\)$/\1 \3/p" "$log" | sort -u |
        while read -r place symbol; do
            echo "$place: $(missing_feature "$symbol"): it asks for $symbol (docs/library.md, The C++ a program takes)"
        done >&2
else
    cat "$log" >&2
fi
linux_program_note "$name" >&2
rm -f "$log"
exit 1
