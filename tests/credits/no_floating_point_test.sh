#!/usr/bin/env bash
# The DOS program computes no floating point at run time: its code, decoded
# as the 16-bit code it is, holds no x87 or SSE instruction.
#   no_floating_point_test.sh PROGRAM.elf
set -euo pipefail
elf="$1"
mnemonics=$(objdump -d -m i8086 "$elf" | awk -F'\t' 'NF >= 3 { split($3, word, " "); print word[1] }')
[ -n "$mnemonics" ] || { echo "no code decoded from $elf"; exit 1; }
found=$(printf '%s\n' "$mnemonics" \
    | grep -E '^(f[a-z0-9]+|(add|sub|mul|div|sqrt|min|max|mov|ucomi|comi)[sp][sd]|cvt[a-z0-9]+)$' \
    | sort | uniq -c || true)
if [ -n "$found" ]; then
    echo "floating-point instructions in $elf:"
    echo "$found"
    exit 1
fi
echo "$(printf '%s\n' "$mnemonics" | wc -l) instructions, none of them floating point"
