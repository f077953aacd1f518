#!/usr/bin/env bash
# Reads a DOS program's code (its linked ELF) for what its heap past 64 KiB
# relies on:
# - the start-up code opens the memory (hw_dos_take_memory) before any static
#   constructor can allocate, and that asks hw_dos_raise_segment_limits;
# - hw_dos_raise_segment_limits tests the PE bit (SMSW) first, and its path
#   for virtual-8086 mode returns without touching CR0 or the GDT register;
# - no string instruction addresses through SI and DI alone, which cannot
#   reach past 64 KiB, but those of the video window that hw/dos/hw_dos.cpp
#   lists in the section window_string_ops.
# usage: heap_code_test.sh PROGRAM.elf
set -uo pipefail
elf="$1"
listing=$(objdump -d --no-show-raw-insn -mi8086 -Maddr16,data16 "$elf") || { echo "FAILED: objdump $elf"; exit 1; }
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The instructions of one function, "address: instruction" per line.
function_body() {
    awk -v name="<$1>:" '$2 == name { on = 1; next } on && /^$/ { exit } on' <<<"$listing"
}

start=$(function_body _start)
take=$(grep -n 'calll.*<hw_dos_take_memory>' <<<"$start" | cut -d: -f1)
constructors=$(grep -n 'calll  *\*' <<<"$start" | cut -d: -f1)
if [ -z "$take" ] || [ -z "$constructors" ] || [ "$take" -ge "$constructors" ]; then
    fail "_start does not call hw_dos_take_memory before the constructors"
fi
function_body hw_dos_take_memory | grep -q 'calll.*<hw_dos_raise_segment_limits>' \
    || fail "hw_dos_take_memory does not call hw_dos_raise_segment_limits"

raise=$(function_body hw_dos_raise_segment_limits)
mapfile -t first < <(head -n 3 <<<"$raise" | sed 's/^ *[0-9a-f]*:[[:space:]]*//')
if [[ "${first[0]:-}" != smsw* || "${first[1]:-}" != "test   \$0x1,%al" || "${first[2]:-}" != jne* ]]; then
    fail "hw_dos_raise_segment_limits does not begin by testing the PE bit: ${first[*]}"
else
    target=$(awk '{print $2}' <<<"${first[2]}")
    v86_path=$(awk -v at="$target:" '$1 == at { on = 1 } on { print } on && /ret/ { exit }' <<<"$raise")
    [ -n "$v86_path" ] || fail "the virtual-8086 path at $target is not in the function"
    grep -qE 'cr0|lgdt|lmsw' <<<"$v86_path" && fail "the virtual-8086 path touches CR0 or the GDT register: $v86_path"
    grep -q 'xor *%eax,%eax' <<<"$v86_path" || fail "the virtual-8086 path does not return 0"
fi

# String instructions with 16-bit addresses, but the listed ones.
# readelf's dump: "  0x00000000 e11e0000 2a1f0000 ...", little-endian words.
window_ops=$(readelf -x window_string_ops "$elf" 2>/dev/null | awk '
    $1 ~ /^0x/ { for (i = 2; i <= 5 && length($i) == 8 && $i ~ /^[0-9a-f]+$/; ++i) {
                     w = substr($i, 7, 2) substr($i, 5, 2) substr($i, 3, 2) substr($i, 1, 2)
                     sub(/^0*/, "", w); print w } }')
[ -n "$window_ops" ] || fail "no video-window string instruction is listed in window_string_ops"
short=$(awk -v listed="$window_ops" '
            BEGIN { n = split(listed, a, "\n"); for (i = 1; i <= n; ++i) allowed[a[i]] = 1 }
            /^[0-9a-f]+ <.*>:$/ { name = $2 }
            /\t(rep[a-z]* )?(movs|stos|lods|cmps|scas)[bwl]? / && !/%e(si|di)/ {
                address = $1; sub(/:$/, "", address); sub(/^0*/, "", address)
                if (!(address in allowed)) print name, $0
            }' <<<"$listing")
[ -z "$short" ] || fail "string instructions addressing through SI/DI alone: $short"

[ "$failed" -eq 0 ] && echo "the heap's code checks passed"
exit "$failed"
