#!/bin/sh
# Before a DOS program is linked: every symbol its objects ask for must be
# defined by one of them (the program, the library's modules, the DOS
# run-time). The objects are link-time optimised: nm reads their symbol
# tables as compiled, before the link could drop a call, so that the check
# does not depend on what the optimiser keeps. A symbol defined nowhere is
# C++ that no program of the library can use: one line for each source and
# feature (program_features.sh), then the note that the Linux program waits
# for this link; status 1.
# usage: check_symbols.sh NAME.COM NM LINKER_SCRIPT [--defsym=SYMBOL]... SOURCE=OBJECT...
# (--defsym: a symbol the link defines, as ld's --defsym does)
set -u
here=$(dirname "$0")
. "$here/program_features.sh"
name=$1 nm=$2 script=$3
shift 3
linked=
while [ $# -gt 0 ] && [ "${1#--defsym=}" != "$1" ]; do
    linked="$linked ${1#--defsym=}"
    shift
done
defined=$(mktemp) || exit 1
lines=$(mktemp) || exit 1
# Defined by the objects, by the linker script (section bounds) or by the
# link itself.
{
    for symbol in $linked; do
        echo "$symbol"
    done
    for pair in "$@"; do
        "$nm" --defined-only -P "${pair#*=}" | awk '{ print $1 }'
    done
    sed -n 's/^ *\([A-Za-z_][A-Za-z0-9_]*\) = .*/\1/p' "$script"
} | sort -u >"$defined"
# Weak references (w, v) may stay undefined.
for pair in "$@"; do
    source=$(basename "${pair%%=*}")
    "$nm" --undefined-only -P "${pair#*=}" | awk '$2 == "U" { print $1 }' | sort -u | comm -23 - "$defined" |
        c++filt | while IFS= read -r symbol; do
            printf '%s: %s: it asks for %s (docs/library.md, The C++ a program takes)\n' \
                "$source" "$(missing_feature "$symbol")" "$symbol"
        done
done | awk '{ key = $0; sub(/: it asks for .*/, "", key) } !seen[key]++' >"$lines"
status=0
if [ -s "$lines" ]; then
    cat "$lines" >&2
    linux_program_note "$name" >&2
    status=1
fi
rm -f "$defined" "$lines"
exit $status
