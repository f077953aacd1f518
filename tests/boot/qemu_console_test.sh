#!/usr/bin/env bash
# The loader's console, with a program of its own (console_services.S) as
# CREDITS.COM, booted in QEMU (qemu_machine.sh): its text shows on the screen
# as it is written ("waiting" before any key), the keys typed reach 01h,
# 07h, 08h, 0Ah, 0Bh and 3Fh from handle 0 as DOS gives them, and the end
# screen keeps the last of a long output: it starts with a whole line of it,
# ends with "end", and "exit status 0" on a line of its own. Then a program
# that writes more than that with no line end at all (long_line.S): its last
# 2,048 bytes, and the exit status on a line of its own.
# usage: qemu_console_test.sh IMAGE LONG_LINE_IMAGE WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
[ $# -eq 3 ] || { echo "usage: qemu_console_test.sh IMAGE LONG_LINE_IMAGE WORK_DIR" >&2; exit 2; }
image="$1" long_line_image="$2" work="$3"

qemu_start "$work/console" "$image"
deadline=$((SECONDS + 30))
until qemu_screen_text | grep -qx "waiting"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "FAILED: 'waiting' did not come on the screen"; qemu_screen_text; exit 1; }
    sleep 0.5
done
for key in x y f1 a b backspace c ret h i ret; do
    qemu_command "sendkey $key"
    sleep 0.3
done
qemu_wait_lines 2 30
deadline=$((SECONDS + 30))
until grep -q '^exit status' "$qemu_work/port.txt"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "FAILED: no exit status on the port"; break; }
    sleep 0.2
done
screen=$(qemu_screen_text)
qemu_stop

failed=0
expected=$(printf '%b' 'ABCD\nwaiting\n41 24\nx\n78 79 00 3B\nab\b \bc\n02 ac\nhi\n68 01 03\nZ 00\n80D3 80D3 80D3 A8C0 \nend\nexit status 0')
port=$(cat "$qemu_work/port.txt")
lines=$(printf '%s\n' "$expected" | wc -l)
if [ "$(printf '%s\n' "$port" | tail -n "$lines")" != "$expected" ]; then
    echo "FAILED: the port's last lines are not those expected; it wrote:"
    printf '%s\n' "$port" | sed 's/^/    /' | cat -v
    failed=1
fi
first=$(printf '%s\n' "$port" | head -n 1)
if ! grep -qxE 'line [0-9]{2}: x{80}' <<<"$first" || grep -q '^line 00:' <<<"$port"; then
    echo "FAILED: the end screen does not start with a whole line of the long output's end: '$first'"
    failed=1
fi
for line in "end" "exit status 0"; do
    grep -qxF "$line" <<<"$screen" || { echo "FAILED: the screen does not show '$line'"; failed=1; }
done
[ $failed -eq 0 ] && echo "ok: $(printf '%s\n' "$port" | wc -l) lines kept, from '${first:0:8}...'"

qemu_start "$work/long_line" "$long_line_image"
qemu_wait_lines 2 30
qemu_stop
expected="$(printf 'y%.0s' $(seq 2048))"$'\nexit status 0'
if [ "$(cat "$qemu_work/port.txt")" != "$expected" ]; then
    echo "FAILED: a long output with no line end: the port wrote $(wc -c <"$qemu_work/port.txt") bytes:"
    head -c 300 "$qemu_work/port.txt" | sed 's/^/    /'
    failed=1
else
    echo "ok: the last 2048 bytes of a long output with no line end"
fi
exit $failed
