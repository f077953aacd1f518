#!/usr/bin/env bash
# A disk written by credits --write-disk with a text and a font of the
# test's own, booted in QEMU (qemu_machine.sh): a screendump every second for
# 10 s, each the emulated PC's picture of that text and font after the same or a
# later frame than the dump before (screendump_compare), and each the picture that
# credits --text --shot saves at that frame's time; then Esc ends them with
# "exit status 0". The disk's boot sector and loader are the build's
# credits.img's.
# usage: own_disk_qemu_test.sh CREDITS SCREENDUMP_COMPARE BUILD_IMAGE TEXT FONT_DIRECTORY WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
[ $# -eq 6 ] || {
    echo "usage: own_disk_qemu_test.sh CREDITS SCREENDUMP_COMPARE BUILD_IMAGE TEXT FONT_DIRECTORY WORK_DIR" >&2
    exit 2
}
credits="$1" compare="$2" build_image="$3" text="$4" fonts="$5" work="$6"
dump_seconds=10

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

rm -rf "$work"
mkdir -p "$work/out"
disk="$work/out/own.img"
"$credits" --text "$text" --dir "$fonts" --write-disk "$disk" || { echo "FAILED: credits --write-disk"; exit 1; }
# The boot sector (but for nothing) and the loader, in the reserved sectors
# the parameter block counts, are the build's.
reserved=$(od -An -tu2 -j14 -N2 "$disk" | tr -d ' ')
cmp -n $((reserved * 512)) "$disk" "$build_image" || fail "the boot sector and loader differ from the build's"

qemu_start "$work/qemu" "$disk"
qemu_wait_graphics || fail "the credits' pictures did not come within 30 s"
sleep 1
dumps=()
for i in $(seq 0 "$dump_seconds"); do
    dumps+=("$work/out/dump$i.ppm")
    qemu_command "screendump $work/out/dump$i.ppm"
    sleep 1
done
qemu_key esc
qemu_wait_lines 1 20 || fail "no exit status on the port within 20 s of Esc"
qemu_stop
[ "$(cat "$qemu_work/port.txt")" = "exit status 0" ] || fail "the port wrote: $(cat "$qemu_work/port.txt")"

"$compare" "$fonts" --text "$text" --times "$work/out/times.txt" --diff "$work/out" "${dumps[@]}" || exit 1
mapfile -t times <"$work/out/times.txt"
shots=()
for i in "${!times[@]}"; do shots+=(--shot "${times[$i]}:$work/out/shot$i.png"); done
"$credits" --headless --text "$text" --dir "$fonts" "${shots[@]}" || fail "credits --shot failed"
for i in "${!times[@]}"; do
    "$compare" --shot "$work/out/shot$i.png" "${dumps[$i]}" || failed=1
done
exit $failed
