#!/usr/bin/env bash
# The floppy booted in QEMU (qemu_machine.sh): from the credits' first
# pictures on, a screendump every second for 20 s, each of which must be the
# emulated PC's picture after the same or a later frame than the dump before
# (screendump_compare); then Esc ends them with "exit status 0" on the debug
# port and on the screen, a key runs them again, and Esc ends them again.
# usage: qemu_run_test.sh SCREENDUMP_COMPARE IMAGE FONT_DIRECTORY WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
[ $# -eq 4 ] || { echo "usage: qemu_run_test.sh SCREENDUMP_COMPARE IMAGE FONT_DIRECTORY WORK_DIR" >&2; exit 2; }
compare="$1" image="$2" fonts="$3" work="$4"
dump_seconds=20

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

qemu_start "$work" "$image"
qemu_wait_graphics || fail "the credits' pictures did not come within 30 s"
sleep 2
dumps=()
for i in $(seq 0 "$dump_seconds"); do
    dumps+=("$qemu_work/dump$i.ppm")
    qemu_command "screendump $qemu_work/dump$i.ppm"
    sleep 1
done
qemu_key esc
qemu_wait_lines 1 20 || fail "no exit status on the port within 20 s of Esc"
screen=$(qemu_screen_text)
for line in "exit status 0" "Press a key to run the credits again"; do
    grep -qxF "$line" <<<"$screen" || fail "the screen does not show '$line'"
done
qemu_key spc
qemu_wait_graphics || fail "a key did not run the credits again"
qemu_key esc
qemu_wait_lines 2 20 || fail "no exit status after the second Esc"
qemu_stop
[ "$(cat "$qemu_work/port.txt")" = $'exit status 0\nexit status 0' ] ||
    fail "the port wrote: $(cat "$qemu_work/port.txt")"
echo "the screen at the end:"
printf '%s\n' "$screen" | sed '/^$/d; s/^/    /'
"$compare" "$fonts" --diff "$qemu_work" "${dumps[@]}" || failed=1
exit $failed
