#!/usr/bin/env bash
# Boots a floppy in QEMU (qemu_machine.sh) and compares what the machine
# writes to the debug port with the expected text, then again after a key.
# usage: qemu_port_test.sh IMAGE EXPECTED_TEXT WORK_DIR (EXPECTED_TEXT with
# printf %b escapes, ending in a newline)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
[ $# -eq 3 ] || { echo "usage: qemu_port_test.sh IMAGE EXPECTED_TEXT WORK_DIR" >&2; exit 2; }
text=$(printf '%b' "$2")
qemu_expect "$3" "$1" "$text"
