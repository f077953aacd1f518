#!/usr/bin/env bash
# Boots a boot-sector program in Bochs on a private X server (Xvfb) and
# compares what it writes to the debug port E9h with the expected text.
# Bochs checks real-mode segment limits as a real processor does.
# usage: bochs_boot_test.sh BOOT.bin EXPECTED_TEXT WORK_DIR
# (EXPECTED_TEXT with printf %b escapes). Exit status 0 when the text agrees.
set -uo pipefail
boot="$1" expected="$2" work="$3"
for tool in bochs Xvfb; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
truncate -s 1474560 "$work/floppy.img"
dd if="$boot" of="$work/floppy.img" conv=notrunc status=none

cat > "$work/bochsrc" <<CONF
megs: 4
romimage: file=/usr/share/bochs/BIOS-bochs-latest
vgaromimage: file=/usr/share/vgabios/vgabios.bin
floppya: 1_44=$work/floppy.img, status=inserted
boot: floppy
display_library: x
port_e9_hack: enabled=1
log: $work/bochs.log
panic: action=fatal
info: action=ignore
clock: sync=none
CONF
# Debian's Bochs starts in its debugger: continue, then quit.
printf 'c\nquit\n' > "$work/commands"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 800x600x24 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAILED: Xvfb did not start"; exit 1; }

# Bochs ends through the shutdown port with status 1; the text is what counts.
DISPLAY=":$(head -n 1 "$work/display")" timeout 60 bochs -q -f "$work/bochsrc" -rc "$work/commands" \
    >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null
# Port E9h output sits between the debugger's lines on standard output.
grep -E '^[^(<]' "$work/stdout.txt" | grep -vE '^(=+|Bochs|Built|Timestamp|Next at|[[:space:]])' > "$work/e9.txt"
if cmp -s "$work/e9.txt" <(printf '%b' "$expected"); then
    cat "$work/e9.txt"
    echo "bochs test passed"
    exit 0
fi
echo "FAILED: the boot sector wrote:"
cat "$work/e9.txt"
echo "expected:"
printf '%b' "$expected"
exit 1
