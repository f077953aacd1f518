#!/usr/bin/env bash
# Reads a DOS program's code (its linked ELF) for what its heap past 64 KiB
# relies on:
# - the start-up code opens the memory (hw_dos_take_memory) before any static
#   constructor can allocate, and that asks hw_dos_raise_segment_limits;
# - hw_dos_raise_segment_limits tests the PE bit (SMSW) first, and its path
#   for virtual-8086 mode returns without touching CR0 or the GDT register;
# - no string instruction outside the video-window routines and the BSS
#   clearing addresses through SI and DI alone, which cannot reach past 64 KiB.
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

# String instructions with 16-bit addresses, by function.
short=$(awk '/^[0-9a-f]+ <.*>:$/ { name = $2 }
             /\t(rep[a-z]* )?(movs|stos|lods|cmps|scas)[bwl]? / && !/%e(si|di)/ { print name, $0 }' <<<"$listing" \
        | grep -vE '^<(_start|_ZN2hw16video_[a-z_]+E[a-z]*)>:')
[ -z "$short" ] || fail "string instructions addressing through SI/DI alone: $short"

[ "$failed" -eq 0 ] && echo "the heap's code checks passed"
exit "$failed"
