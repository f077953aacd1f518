#!/usr/bin/env bash
# Boots a floppy in Bochs on a private X server (Xvfb) and compares what the
# machine writes to the debug port E9h with the expected text. Bochs checks
# real-mode segment limits as a real processor does; its processor model is
# the oldest Debian's build offers (a Pentium: the build fixes the level, and
# there is no 386 model), at a fixed speed, its clock following the
# instructions rather than the host.
# usage: bochs_test.sh [options] FLOPPY EXPECTED_TEXT WORK_DIR
#   --boot-sector   FLOPPY is a boot sector alone: it goes on an empty disk
#   --seconds N     the longest run in host time (default 60)
#   --memory-kb N   the BIOS says there are N KB of conventional memory
#                   (its word at 0040:0013h is set before the boot sector runs)
#   --file FILE     copies FILE onto the floppy first (mcopy), under its name
#                   in capitals, replacing the file of that name
# EXPECTED_TEXT with printf %b escapes. The run ends when Bochs does, when the
# port has written as many lines as expected, or at the time limit. Exit
# status 0 when the text agrees.
set -uo pipefail
boot_sector=0 seconds=60 memory_kb="" files=()
while [ $# -gt 3 ]; do
    case "$1" in
        --boot-sector) boot_sector=1; shift ;;
        --seconds) seconds="$2"; shift 2 ;;
        --memory-kb) memory_kb="$2"; shift 2 ;;
        --file) files+=("$2"); shift 2 ;;
        *) echo "bochs_test: unknown option $1" >&2; exit 2 ;;
    esac
done
[ $# -eq 3 ] || { echo "usage: bochs_test.sh [--boot-sector] [--seconds N] [--memory-kb N] [--file FILE]... FLOPPY EXPECTED_TEXT WORK_DIR" >&2; exit 2; }
floppy="$1" expected="$2" work="$3"
for tool in bochs Xvfb; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
if [ "$boot_sector" -eq 1 ]; then
    truncate -s 1474560 "$work/floppy.img"
    dd if="$floppy" of="$work/floppy.img" conv=notrunc status=none
else
    cp "$floppy" "$work/floppy.img"
fi
for file in "${files[@]}"; do
    name=$(basename "$file")
    mcopy -o -i "$work/floppy.img" "$file" "::${name^^}" || { echo "FAILED: mcopy $file"; exit 1; }
done

cat > "$work/bochsrc" <<CONF
megs: 16
cpu: model=pentium, ips=10000000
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
# Debian's Bochs starts in its debugger: continue (after the BIOS, with
# --memory-kb, to change its memory size), then quit.
if [ -n "$memory_kb" ]; then
    printf 'lb 0x7c00\nc\nsetpmem 0x413 2 %d\nc\nquit\n' "$memory_kb" > "$work/commands"
else
    printf 'c\nquit\n' > "$work/commands"
fi

xvfb_pid="" bochs_pid=""
cleanup() {
    [ -n "$bochs_pid" ] && kill "$bochs_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 800x600x24 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAILED: Xvfb did not start"; exit 1; }

DISPLAY=":$(head -n 1 "$work/display")" bochs -q -f "$work/bochsrc" -rc "$work/commands" \
    >"$work/stdout.txt" 2>"$work/stderr.txt" </dev/null &
bochs_pid=$!
# Port E9h output sits between the debugger's lines on standard output: after
# its banner, every line but those the debugger writes.
port_text() {
    sed '1,/^Next at t=/d' "$work/stdout.txt" | grep -vE '^(\(0\)|<bochs:|Next at t=)' > "$work/e9.txt"
}
expected_lines=$(printf '%b' "$expected" | wc -l)
start=$SECONDS
while kill -0 "$bochs_pid" 2>/dev/null && [ $((SECONDS - start)) -lt "$seconds" ]; do
    port_text
    [ "$(wc -l < "$work/e9.txt")" -ge "$expected_lines" ] && break
    sleep 0.5
done
echo "bochs ran $((SECONDS - start)) s"
cleanup
bochs_pid="" xvfb_pid=""
port_text
if cmp -s "$work/e9.txt" <(printf '%b' "$expected"); then
    cat "$work/e9.txt"
    echo "bochs test passed"
    exit 0
fi
echo "FAILED: the machine wrote:"
cat "$work/e9.txt"
echo "expected:"
printf '%b' "$expected"
exit 1
