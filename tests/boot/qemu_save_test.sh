#!/usr/bin/env bash
# FONTVIEW.COM saves RECOLOR.FNT on the boot floppy, booted in QEMU
# (qemu_machine.sh) as CREDITS.COM with the build's font: the file must be
# byte for byte the one the Linux program saves, and fsck.fat -n must find
# the disk clean. While it saves, QEMU is stopped each time the disk has
# changed and the disk copied as a machine switched off then would leave
# it: on each copy the other files must read back as they were, and
# fsck.fat -n must find nothing wrong with them (at worst the file being
# written is lost, its clusters held by no file). The loader is one that
# waits for a key after each BIOS write (the disk is copied then); it is
# otherwise the floppy's.
# usage: qemu_save_test.sh MAKE_FLOPPY BOOT_SECTOR PAUSING_LOADER FONTVIEW_COM FONTVIEW FONT WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
[ $# -eq 7 ] || {
    echo "usage: qemu_save_test.sh MAKE_FLOPPY BOOT_SECTOR PAUSING_LOADER FONTVIEW_COM FONTVIEW FONT WORK_DIR" >&2
    exit 2
}
make_floppy="$1" boot="$2" loader="$3" program="$4" linux_program="$5" font="$6" work="$7"
rm -rf "$work"
mkdir -p "$work/files" "$work/linux" "$work/stops"
cp "$program" "$work/files/CREDITS.COM"
cp "$font" "$work/files/CRYSTAL.FNT"
"$make_floppy" "$work/pause.img" "$boot" "$loader" "$work/files/CREDITS.COM" "$work/files/CRYSTAL.FNT" || exit 1

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

cp "$font" "$work/linux/crystal.fnt"
"$linux_program" --headless --dir "$work/linux" --seconds 10 --keys esc@1 >"$work/linux.log" 2>&1 ||
    fail "the Linux program: $(cat "$work/linux.log")"

# The disk as it is after each BIOS write, with a loader that waits for a
# key after each (loader_pause.bin): a machine switched off then.
qemu_start "$work/qemu" "$work/pause.img"
stops=0
deadline=$((SECONDS + 120))
until grep -q '^exit status' "$qemu_work/port.txt" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || { fail "no exit status within 120 s"; break; }
    if [ "$(grep -c '^int 13h write$' "$qemu_work/port.txt" 2>/dev/null)" -gt "$stops" ]; then
        stops=$((stops + 1))
        cp "$qemu_work/floppy.img" "$work/stops/$stops.img"
        qemu_command "sendkey shift"
    fi
    sleep 0.05
done
sleep 0.5
qemu_stop
port=$(grep -v '^int 13h write$' "$qemu_work/port.txt")
[ "$port" = "exit status 0" ] || fail "FONTVIEW.COM wrote: $port"
final="$qemu_work/floppy.img"
fsck.fat -n "$final" >"$work/fsck.txt" 2>&1 || fail "fsck.fat -n after the save: $(cat "$work/fsck.txt")"
mcopy -n -i "$final" ::RECOLOR.FNT "$work/RECOLOR.FNT" 2>/dev/null || fail "RECOLOR.FNT is not on the disk"
cmp "$work/RECOLOR.FNT" "$work/linux/RECOLOR.FNT" || fail "RECOLOR.FNT differs from the Linux program's"

# Each stop: the other files as they were, and nothing wrong with them.
for image in "$work"/stops/*.img; do
    [ -e "$image" ] || continue
    for name in CREDITS.COM CRYSTAL.FNT; do
        rm -f "$work/got"
        mcopy -n -i "$image" "::$name" "$work/got" 2>/dev/null && cmp -s "$work/got" "$work/files/$name" ||
            fail "$(basename "$image"): $name does not read back as it was"
    done
    fsck.fat -n "$image" >"$work/fsck.txt" 2>&1
    if grep -v -e '^fsck.fat' -e 'files, .* clusters$' -e 'Leaving filesystem unchanged' \
        -e '^Orphaned long file name' -e 'clusters in .* chains' -e 'lost clusters' -e 'Reclaimed' \
        -e 'FATs differ' -e 'Using first FAT' -e '^\s*$' -e 'RECOLOR' "$work/fsck.txt" |
        grep -q .; then
        fail "$(basename "$image"): fsck.fat -n finds more than the file being written: $(cat "$work/fsck.txt")"
    fi
    echo "stop $(basename "$image" .img): $(grep -c . "$work/fsck.txt") lines from fsck.fat -n: $(tail -n 1 "$work/fsck.txt")"
done
[ "$stops" -ge 3 ] || fail "the disk changed only $stops times: the save was not stopped at several points"
[ $failed -eq 0 ] && echo "ok: RECOLOR.FNT saved as the Linux program saves it; $stops stops during the save"
exit $failed
