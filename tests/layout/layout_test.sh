#!/usr/bin/env bash
# Every C++ source and header of the tree laid out as .clang-format says;
# the ones that are not are named, with what would change.
#   layout_test.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
cd "$2"
mapfile -t sources < <(find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o \
                            \( -name '*.cpp' -o -name '*.h' \) -type f -print | sort)
[ ${#sources[@]} -gt 0 ] || { echo "no sources found in $2"; exit 1; }
# One clang-format for the whole tree; only when it finds a fault is each
# source diffed, to show what would change.
if "$clang_format" --style=file --dry-run -Werror "${sources[@]}" 2>/dev/null; then
    echo "${#sources[@]} sources follow .clang-format"
    exit 0
fi
status=0
for source in "${sources[@]}"; do
    if ! change=$("$clang_format" --style=file "$source" | diff -u "$source" -); then
        echo "$source does not follow .clang-format:"
        head -40 <<< "$change"
        status=1
    fi
done
[ $status -eq 0 ] && echo "clang-format found a fault that no diff shows"
exit 1
