#!/usr/bin/env bash
# Runs one libFuzzer harness on its seed corpus. The inputs it finds go to
# FUZZ_WORK (default: a temporary directory, removed afterwards), never into
# the source tree; what it finds wrong is saved in the current directory
# (crash-*, leak-*, timeout-*, oom-*).
#   run_fuzzer.sh HARNESS SEED_DIR [libFuzzer options...]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: run_fuzzer.sh HARNESS SEED_DIR [libFuzzer options...]" >&2; exit 2; }
harness="$1" seeds="$2"
shift 2
work="${FUZZ_WORK:-}"
if [ -z "$work" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
# libFuzzer adds what it finds to its first corpus directory only.
"$harness" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$@" "$work" "$seeds"
