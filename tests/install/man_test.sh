#!/usr/bin/env bash
# Each manual page renders with man -l without a warning, and holds its
# synopsis and the part a user looks for (searched with the lines joined,
# rendered without hyphenation).
# usage: man_test.sh MAN_DIR
set -uo pipefail
dir="$1"
failed=0
check() {
    local page="$1" phrase="$2" text warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$dir/$page.1" 2>&1 >/dev/null)
    text=$(MANWIDTH=80 man --no-hyphenation -l "$dir/$page.1" 2>/dev/null | col -b)
    if [ -n "$warnings" ]; then
        echo "FAILED: $page.1 renders with warnings:"; echo "$warnings"; failed=1
    elif ! grep -q "^SYNOPSIS" <<<"$text" || ! grep -q "^NAME" <<<"$text"; then
        echo "FAILED: $page.1 has no NAME or SYNOPSIS:"; echo "$text" | head -20; failed=1
    elif ! tr -s ' \t\n' ' ' <<<"$text" | grep -qF -- "$phrase"; then
        echo "FAILED: $page.1 does not say '$phrase'"; failed=1
    else
        echo "ok: $page.1"
    fi
}
check credits "otherwise the font installed with the program"
check fonttool "The glyph sheet: 16 x 6 cells"
check makefont "--size PIXELS"
exit $failed
