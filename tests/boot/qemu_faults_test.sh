#!/usr/bin/env bash
# The floppy with a fault on it, booted in QEMU (qemu_machine.sh), case by
# case: each fault gives its line on the debug port and on the screen, or,
# where the program itself meets it, the program's own message and its exit
# status 1; then a key tries again (or runs the program again), which gives
# the same text once more. No case may hang.
# usage: qemu_faults_test.sh IMAGE WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
image="$1" work="$2"
for tool in mdel mcopy; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup.sh installs mtools)"; exit 1; }
done

# Little-endian fields of the image.
put16() {  # FILE OFFSET VALUE
    printf "\\x$(printf %02x $(($3 & 255)))\\x$(printf %02x $(($3 >> 8 & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
get16() {  # FILE OFFSET
    od -A n -t u2 -j "$2" -N 2 "$1" | tr -d ' '
}
# The byte offset of a file's entry ("NAME    EXT") in the root directory,
# which follows the reserved sectors and the two FATs of 9 sectors.
entry_of() {
    local root=$((($(get16 "$1" 14) + 2 * 9) * 512))
    echo $((root + $(tail -c +$((root + 1)) "$1" | grep -obUaF "$2" | head -n 1 | cut -d: -f1)))
}
# Frees the cluster after the file's first one in both FATs: its chain
# breaks there.
break_chain() {  # FILE NAME
    local entry cluster reserved fat at
    entry=$(entry_of "$1" "$2")
    cluster=$(get16 "$1" $((entry + 26)))
    reserved=$(get16 "$1" 14)
    for fat in 0 1; do
        at=$(((reserved + fat * 9) * 512 + cluster + cluster / 2))
        local word
        word=$(get16 "$1" "$at")
        if [ $((cluster & 1)) -eq 1 ]; then word=$((word & 0x000F)); else word=$((word & 0xF000)); fi
        put16 "$1" "$at" "$word"
    done
}
# A disk that says it holds 5760 sectors (2.88 MB) with the file at cluster
# 3000, on cylinder 84 of a drive that has 80: every read of it fails.
beyond_the_disk() {  # FILE NAME
    local entry
    entry=$(entry_of "$1" "$2")
    put16 "$1" $((0x13)) 5760
    put16 "$1" $((entry + 26)) 3000
    put16 "$1" $((entry + 28)) 100
    put16 "$1" $((entry + 30)) 0
}

signature=$'\n\n- Oskel / Vellorin -\n'
# name | how the disk is damaged | what the port shows (then again after a key)
cases=(
    "no_program|mdel -i \$disk ::CREDITS.COM|CREDITS.COM: not on this disk"
    "no_font|mdel -i \$disk ::CRYSTAL.FNT|Font file crystal.fnt cannot be opened$signature""exit status 1"
    "program_chain|break_chain \$disk 'CREDITS COM'|CREDITS.COM: the FAT is damaged: its chain of clusters is broken"
    "font_chain|break_chain \$disk 'CRYSTAL FNT'|CRYSTAL.FNT: the FAT is damaged: its chain of clusters is broken
Font file crystal.fnt cannot be opened$signature""exit status 1"
    "program_read_error|beyond_the_disk \$disk 'CREDITS COM'|CREDITS.COM: disk read error"
    "font_read_error|beyond_the_disk \$disk 'CRYSTAL FNT'|CRYSTAL.FNT: disk read error
Font file crystal.fnt cannot be read$signature""exit status 1"
    "no_loader|dd if=/dev/zero of=\$disk bs=512 seek=1 count=1 conv=notrunc status=none|This disk has no loader after its boot sector"
    "loader_too_long|put16 \$disk 14 100|This disk has no loader after its boot sector"
    "no_sectors_per_track|put16 \$disk 24 0|This disk's parameter block is damaged"
    "parameter_block|put16 \$disk 11 1024|The disk's parameter block is not that of a floppy this loader reads"
)

failed=0
for case in "${cases[@]}"; do
    IFS='|' read -r name damage text <<<"$case"
    text=${case#*|*|}
    mkdir -p "$work"
    disk="$work/$name.img"
    cp "$image" "$disk"
    eval "$damage"
    qemu_expect "$work/$name" "$disk" "$text" || failed=1
done
exit $failed
