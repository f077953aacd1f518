#!/usr/bin/env bash
# The floppy's BIOS disk reads, counted: a floppy whose loader writes a line
# to the debug port for each int 13h read ("int 13h read sectors:NN"),
# booted in QEMU (qemu_machine.sh) until the credits' first picture, then
# Esc to their end. The boot sector reads the loader in one call more (it
# has no room to say so; the loader lies within the disk's first track).
# Prints the calls and what they cost on a 300 rpm drive; fails when the
# whole run takes more than MAX_CALLS.
# usage: qemu_reads_test.sh IMAGE MAX_CALLS WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
[ $# -eq 3 ] || { echo "usage: qemu_reads_test.sh IMAGE MAX_CALLS WORK_DIR" >&2; exit 2; }
image="$1" max_calls="$2" work="$3"

qemu_start "$work" "$image"
qemu_wait_graphics || { echo "FAILED: the credits' pictures did not come within 30 s"; exit 1; }
before_picture=$(grep -c '^int 13h read sectors:' "$qemu_work/port.txt")
qemu_key esc
deadline=$((SECONDS + 20))
until grep -q '^exit status 0$' "$qemu_work/port.txt"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "FAILED: no exit status within 20 s of Esc"; qemu_stop; exit 1; }
    sleep 0.2
done
qemu_stop

# On a 300 rpm drive a rotation takes 200 ms and passes 18 sectors: a call
# waits half a rotation on average for its first sector, then 11.1 ms a
# sector; the boot sector's and the loader's reads follow the motor's start
# (about 500 ms, which the BIOS waits for).
sectors=$(sed -n 's/^int 13h read sectors://p' "$qemu_work/port.txt")
calls=$(($(wc -w <<<"$sectors") + 1))
echo "BIOS read calls: $calls (the boot sector's, then the loader's: $(echo $sectors | tr ' ' ','))"
echo "calls before the first picture: $((before_picture + 1))"
awk -v calls="$calls" -v list="$sectors" 'BEGIN {
    n = split(list, s, " "); total = 0; for (i = 1; i <= n; i++) total += s[i]
    printf "on a 300 rpm drive: %d calls x 100 ms + %d sectors x 11.1 ms + 500 ms motor = %.2f s\n",
           calls, total, (calls * 100 + total * 200 / 18 + 500) / 1000 }'
if [ "$calls" -gt "$max_calls" ]; then
    echo "FAILED: $calls calls, more than $max_calls"
    exit 1
fi
echo "ok"
