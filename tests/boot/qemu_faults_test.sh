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
# Sets a cluster's entry in both FATs.
set_fat() {  # FILE CLUSTER VALUE
    local reserved fat at word
    reserved=$(get16 "$1" 14)
    for fat in 0 1; do
        at=$(((reserved + fat * 9) * 512 + $2 + $2 / 2))
        word=$(get16 "$1" "$at")
        if [ $(($2 & 1)) -eq 1 ]; then word=$(((word & 0x000F) | ($3 << 4))); else word=$(((word & 0xF000) | $3)); fi
        put16 "$1" "$at" "$word"
    done
}
# The Nth cluster of a file (make_floppy writes each file's clusters in a
# row).
cluster_of() {  # FILE NAME N
    echo $(($(get16 "$1" $(($(entry_of "$1" "$2") + 26))) + $3 - 1))
}
# Frees the cluster after the file's first one: its chain breaks there.
break_chain() {  # FILE NAME
    set_fat "$1" "$(cluster_of "$1" "$2" 2)" 0
}
# The file's Nth cluster links back to its Mth: a loop.
loop_chain() {  # FILE NAME N M
    set_fat "$1" "$(cluster_of "$1" "$2" "$3")" "$(cluster_of "$1" "$2" "$4")"
}
# A disk that says it has 82 cylinders (2952 sectors) with the file at
# cluster 2900, on cylinder 81 of a drive that has 80: every read of it
# fails.
beyond_the_disk() {  # FILE NAME
    local entry
    entry=$(entry_of "$1" "$2")
    put16 "$1" $((0x13)) 2952
    put16 "$1" $((entry + 26)) 2900
    set_fat "$1" 2900 $((0xFFF))
    put16 "$1" $((entry + 28)) 100
    put16 "$1" $((entry + 30)) 0
}

signature=$'\n\n- Oskel / Vellorin -\n'
damaged="the FAT is damaged: its chain of clusters is broken"
block="The disk's parameter block is not that of a floppy this loader reads"
font_fault="CRYSTAL.FNT: $damaged
Font file crystal.fnt cannot be opened$signature""exit status 1"
# name | how the disk is damaged | what the port shows (then again after a key)
cases=(
    "no_program|mdel -i \$disk ::CREDITS.COM|CREDITS.COM: not on this disk"
    "empty_program|: >\$work/CREDITS.COM; mcopy -o -i \$disk \$work/CREDITS.COM ::CREDITS.COM|CREDITS.COM: empty, there is no program in it"
    "no_font|mdel -i \$disk ::CRYSTAL.FNT|Font file crystal.fnt cannot be opened$signature""exit status 1"
    "program_chain|break_chain \$disk 'CREDITS COM'|CREDITS.COM: $damaged"
    "program_loop_at_first|loop_chain \$disk 'CREDITS COM' 1 1|CREDITS.COM: $damaged"
    "program_loop_at_11th|loop_chain \$disk 'CREDITS COM' 11 5|CREDITS.COM: $damaged"
    "program_bad_cluster|set_fat \$disk \$(cluster_of \$disk 'CREDITS COM' 3) \$((0xFF7))|CREDITS.COM: $damaged"
    "program_reserved_cluster|set_fat \$disk \$(cluster_of \$disk 'CREDITS COM' 3) \$((0xFF0))|CREDITS.COM: $damaged"
    "program_past_the_disk|set_fat \$disk \$(cluster_of \$disk 'CREDITS COM' 3) 3000|CREDITS.COM: $damaged"
    "program_chain_too_short|set_fat \$disk \$(cluster_of \$disk 'CREDITS COM' 3) \$((0xFFF))|CREDITS.COM: $damaged"
    "program_cross_linked|set_fat \$disk \$(cluster_of \$disk 'CREDITS COM' 4) \$(cluster_of \$disk 'CRYSTAL FNT' 2)|CREDITS.COM: $damaged"
    "font_chain|break_chain \$disk 'CRYSTAL FNT'|$font_fault"
    "font_loop|loop_chain \$disk 'CRYSTAL FNT' 3 2|$font_fault"
    "program_read_error|beyond_the_disk \$disk 'CREDITS COM'|CREDITS.COM: disk read error"
    "font_read_error|beyond_the_disk \$disk 'CRYSTAL FNT'|CRYSTAL.FNT: disk read error
Font file crystal.fnt cannot be read$signature""exit status 1"
    "no_loader|dd if=/dev/zero of=\$disk bs=512 seek=1 count=1 conv=notrunc status=none|This disk has no loader after its boot sector"
    "loader_too_long|put16 \$disk 14 100|This disk has no loader after its boot sector"
    "no_sectors_per_track|put16 \$disk 24 0|This disk's parameter block is damaged"
    "bytes_per_sector|put16 \$disk 11 1024|$block"
    "sectors_per_track|put16 \$disk 24 17|$block"
    "heads|put16 \$disk 26 3|$block"
    "fat_too_small|put16 \$disk 22 1|$block"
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
