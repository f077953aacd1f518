#!/usr/bin/env bash
# Every name of the display library that an example program uses is listed
# in the library's page: it appears there in backticks.
#   library_names_test.sh LIBRARY_PAGE SRC_DIR EXAMPLE.cpp...
#
# The library's names are those its module headers declare (src/MODULE/*.h:
# classes, members, functions, variables, types, constants; not the
# headers' guards). An example's names are the words of its code, less
# comments, strings and what it declares itself (its own functions,
# constants, variables and parameters).
set -euo pipefail
page=$1 src=$2
shift 2

headers=()
for module in std vga palette font bitmap sinbobs; do
    headers+=("$src/$module"/*.h)
done
declared() { ctags -x --language-force=c++ --extras=-q --c++-kinds="$1" "${@:2}" | awk '{ print $1 }'; }
public=$(declared +px "${headers[@]}" | grep -v '_H$' | sort -u)
[ -n "$public" ] || { echo "FAILED: no names declared in ${headers[*]}"; exit 1; }
listed=$(grep -o '`[^`]*`' "$page" | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | sort -u)

failed=0
for example in "$@"; do
    own=$(declared +lpxz "$example" | sort -u)
    used=$(g++ -fpreprocessed -dD -E -P -x c++ "$example" |
        sed -E 's/"([^"\\]|\\.)*"/""/g; s/'"'"'([^'"'"'\\]|\\.)*'"'"'/0/g' |
        grep -oE '\b[A-Za-z_][A-Za-z0-9_]*\b' | sort -u)
    for name in $(comm -23 <(comm -23 <(echo "$used") <(echo "$own")) <(echo "$listed") |
        comm -12 - <(echo "$public")); do
        echo "FAILED: $(basename "$example") uses $name, which $(basename "$page") does not list"
        failed=1
    done
done
exit $failed
