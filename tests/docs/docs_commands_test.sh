#!/usr/bin/env bash
# Every command that README.md and docs/*.md show is run, as a user types it
# in the source tree, and every link between the pages leads to a file.
#   docs_commands_test.sh SOURCE_DIR BUILD_DIR
#
# A fenced block is one of:
#   ```sh     commands, run line by line (a line ending in \ goes on), each
#             file's blocks in order in a directory of their own; a command
#             succeeds with status 0, or with the status its comment names
#             ("# ... exit status 3")
#   ```text   what a program prints, not run
#   any block after a line <!-- not run: WHY --> or <!-- needs: WHAT -->,
#             which says why the test does not run it
# Any other block fails the test, as does a command that fails.
#
# The directory looks like the source tree: its files and folders are links
# to the source's, and build/ holds links to the build's (the floppy image
# and the DOS program are copies, which mcopy may change). PATH leads to the
# built credits, fonttool and makefont. The inputs the pages name as the
# reader's own are put there: mycredits.txt (a short text), MyFont.ttf and
# MyFont.otf (DejaVu Sans), terminus.bdf (a small bitmap font), and the
# built font and program as myfont/crystal.fnt and CREDITS.COM.
set -uo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

outline_font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
# A text of three lines and the empty lines that let the last one rise out.
make_text() {
    printf '%s\n' "- My Credits -" "" "Written by me"
    printf '\n%.0s' {1..14}
}
# A BDF font of the printable characters, each a 4 x 6 block with a hole.
make_bdf() {
    printf 'STARTFONT 2.1\nFONT -misc-block\nSIZE 6 75 75\nFONTBOUNDINGBOX 5 6 0 0\nCHARS 95\n'
    for ((code = 32; code < 127; code++)); do
        printf 'STARTCHAR c%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 5 6 0 0\nBITMAP\n' $code $code
        printf 'F0\n90\n90\n90\n90\nF0\nENDCHAR\n'
    done
    printf 'ENDFONT\n'
}

# The directory in which FILE's commands run.
make_tree() {
    local tree="$1" entry
    mkdir -p "$tree/build"
    for entry in "$source_dir"/* "$source_dir"/.clang-format; do
        case "$(basename "$entry")" in build | build-*) continue ;; esac
        ln -s "$entry" "$tree/"
    done
    for entry in "$build_dir"/*; do
        # Testing/ too, so that a ctest the pages show keeps its log apart.
        case "$(basename "$entry")" in credits.img | dos | Testing) continue ;; esac
        ln -s "$entry" "$tree/build/"
    done
    cp "$build_dir/credits.img" "$tree/build/"
    mkdir "$tree/build/dos"
    cp "$build_dir/dos/CREDITS.COM" "$tree/build/dos/"
    cp "$build_dir/dos/CREDITS.COM" "$tree/CREDITS.COM"
    mkdir "$tree/myfont"
    cp "$build_dir/crystal.fnt" "$tree/myfont/"
    make_text > "$tree/mycredits.txt"
    cp "$outline_font" "$tree/MyFont.ttf"
    cp "$outline_font" "$tree/MyFont.otf"
    make_bdf > "$tree/terminus.bdf"
}

# Runs one command at FILE:LINE in TREE.
run_command() {
    local page="$1" line="$2" tree="$3" command="$4" expected=0 status output
    if [[ "$command" =~ \#.*status\ ([0-9]+) ]]; then expected=${BASH_REMATCH[1]}; fi
    output=$(cd "$tree" && PATH="$tree/build/host:$tree/build/tools:$PATH" timeout 120 bash -c "$command" 2>&1 < /dev/null)
    status=$?
    if [ "$status" -ne "$expected" ]; then
        fail "$page:$line: exit status $status, expected $expected: $command"
        tail -5 <<< "$output" | sed 's/^/    /'
    fi
}

check_page() {
    local page="$1" path="$source_dir/$1" tree="$work/$(basename "$1" .md)"
    local number=0 text previous="" in_block=0 kind="" command="" command_line=0 commands=0
    make_tree "$tree"
    while IFS= read -r text || [ -n "$text" ]; do
        number=$((number + 1))
        if [ $in_block -eq 0 ]; then
            if [[ "$text" =~ ^\`\`\`(.*)$ ]]; then
                in_block=1
                kind=${BASH_REMATCH[1]}
                if [[ "$previous" =~ ^\<\!--\ (not\ run|needs):\ .+--\>$ ]]; then
                    kind=skip
                elif [ "$kind" != sh ] && [ "$kind" != text ]; then
                    fail "$page:$number: a block that is neither \`\`\`sh, \`\`\`text nor marked <!-- not run: WHY -->"
                    kind=skip
                fi
            fi
            [ -n "$text" ] && previous="$text"
            continue
        fi
        if [ "$text" = '```' ]; then
            in_block=0
            previous=""
            continue
        fi
        [ "$kind" = sh ] || continue
        [ -z "$command" ] && command_line=$number
        if [[ "$text" == *\\ ]]; then
            command+="${text%\\} "
            continue
        fi
        command+="$text"
        if [[ "$command" =~ ^[[:space:]]*(#|$) ]]; then
            command=""
            continue
        fi
        run_command "$page" "$command_line" "$tree" "$command"
        commands=$((commands + 1))
        command=""
    done < "$path"
    [ $in_block -eq 0 ] || fail "$page: a block is not closed"
    echo "$page: $commands commands run"
}

# Every relative link of PAGE leads to a file or folder of the tree.
check_links() {
    local page="$1" target
    while IFS= read -r target; do
        target=${target%%#*}
        [ -z "$target" ] && continue
        [ -e "$(dirname "$source_dir/$page")/$target" ] || fail "$page: the link to $target leads nowhere"
    done < <(grep -o '](\([^)]*\))' "$source_dir/$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:')
}

cd "$source_dir"
pages=(README.md docs/*.md)
for page in "${pages[@]}"; do
    check_links "$page"
    check_page "$page"
done
# Every page of docs/ is reached from the README.
for page in docs/*.md; do
    grep -qF "]($page)" README.md || fail "README.md does not link to $page"
done
exit $failed
