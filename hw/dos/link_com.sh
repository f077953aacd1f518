#!/bin/sh
# Runs the link of a DOS program (the command after NAME and ROOM) and
# passes on what it says. A program too large for its segment fails there
# with the assembler's or the linker's errors about 16-bit fields and
# relocations, or with com.ld's own check: those become one line that says
# how much room a .COM has.
# usage: link_com.sh NAME.COM ROOM COMMAND...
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
else
    cat "$log" >&2
fi
rm -f "$log"
exit 1
