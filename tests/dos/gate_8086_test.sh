#!/usr/bin/env bash
# CREDITS.COM up to its machine check's verdict is 8086 code: DOS enters the
# program at its first byte (offset 100h), which must be the 8086 gate; every
# instruction from there to the gate's end must exist on an 8086; every jump
# and call must stay inside the gate or leave it for _start, the 386 start-up
# that only a passing machine reaches.
#   gate_8086_test.sh PROGRAM.elf OBJDUMP NM
set -uo pipefail
elf="$1" objdump="$2" nm="$3"
address() { "$nm" "$elf" | awk -v name="$1" '$3 == name { print $1 }'; }
gate=$(address hw_dos_machine_gate)
gate_end=$(address hw_dos_machine_gate_end)
start=$(address _start)
[ -n "$gate" ] && [ -n "$gate_end" ] && [ -n "$start" ] || { echo "FAILED: $elf lacks the gate's or _start's symbols"; exit 1; }
[ $((16#$gate)) -eq $((16#100)) ] || { echo "FAILED: the gate is at $gate, not at the entry 0100"; exit 1; }

"$objdump" -d -M i8086 -j .text --start-address=0x$gate --stop-address=0x$gate_end "$elf" |
awk -v gate=$((16#$gate)) -v gate_end=$((16#$gate_end)) -v start=$((16#$start)) '
    function hex(s,   i, v) {
        v = 0
        for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
        return v
    }
    # An instruction line: "     100:\t9c    \tpushf"
    /^ *[0-9a-f]+:\t/ {
        split($0, field, "\t")
        sub(/:$/, "", field[1]); at = hex(field[1])
        n = split(field[2], bytes, " ")
        text = field[3]
        count++
        # Skip the prefixes an 8086 has (segment overrides, rep, lock).
        i = 1
        while (i <= n && bytes[i] ~ /^(26|2e|36|3e|f0|f2|f3)$/) i++
        op = bytes[i]
        # 386 and 186/286 opcodes: operand/address size and FS/GS prefixes,
        # two-byte opcodes, pusha/popa/bound/push imm/imul imm/ins/outs,
        # shifts by an immediate, enter/leave.
        if (op ~ /^(0f|6[0-9a-f]|c0|c1|c8|c9)$/ || text ~ /\(bad\)/) {
            print "FAILED: not 8086 code at " field[1] ": " field[2] " " text; bad = 1
        }
        if (text ~ /^(j|call|loop)/) {
            if (text ~ /\*/) { print "FAILED: an indirect branch at " field[1] ": " text; bad = 1 }
            else {
                target = -1
                if (match(text, /[0-9a-f]+ </)) target = hex(substr(text, RSTART, RLENGTH - 2))
                if (!(target >= gate && target < gate_end) && target != start) {
                    print "FAILED: a branch out of the gate at " field[1] ": " text; bad = 1
                }
                if (target == start) exits++
            }
        }
    }
    END {
        if (count < 10) { print "FAILED: only " count " instructions disassembled"; exit 1 }
        if (exits != 1) { print "FAILED: " exits " jumps to _start, expected the verdict'"'"'s one"; exit 1 }
        if (bad) exit 1
        print "the gate: " count " instructions, all 8086"
    }'
