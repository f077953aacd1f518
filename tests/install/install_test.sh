#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs the installed credits, by
# its name on the PATH, from a directory without a font and without --dir:
# it must find the installed font and show what the build tree's credits
# shows with --dir, and write the installed boot disk.
# usage: install_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$(cd "$1" && pwd) work="$2"
rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/credits bin/fonttool bin/makefont share/credits/crystal.fnt share/credits/credits.img \
            share/man/man1/credits.1 share/man/man1/fonttool.1 share/man/man1/makefont.1; do
    [ -f "$prefix/$file" ] || { echo "FAILED: the installation lacks $file"; exit 1; }
done

cd "$work/elsewhere"
set +e
PATH="$prefix/bin:$PATH" credits --headless --seconds 3 --shot 2:installed.png 2>stderr.txt >stdout.txt
status=$?
set -e
if [ "$status" != 3 ] || [ -s stderr.txt ] || [ -s stdout.txt ]; then
    echo "FAILED: the installed credits ended with status $status (3 expected) and said:"
    cat stdout.txt stderr.txt
    exit 1
fi
"$build/host/credits" --headless --seconds 3 --shot 2:built.png --dir "$build" || [ $? = 3 ]
if ! cmp -s installed.png built.png; then
    echo "FAILED: the installed credits show another picture at 2 s than the built ones with --dir"
    exit 1
fi
# Without the source tree, the installed credits writes the boot disk: with
# the installed font and the built text, the installed credits.img.
PATH="$prefix/bin:$PATH" credits --write-disk mine.img
if ! cmp -s mine.img "$prefix/share/credits/credits.img"; then
    echo "FAILED: the installed credits --write-disk is not the installed credits.img"
    exit 1
fi
# The current directory comes first, as for the DOS program: a damaged font
# there is the one the program reads.
echo "not a font" >crystal.fnt
set +e
output=$(PATH="$prefix/bin:$PATH" credits --headless --seconds 3 2>/dev/null)
status=$?
set -e
if [ "$status" != 1 ] || ! grep -q "Font file crystal.fnt is damaged" <<<"$output"; then
    echo "FAILED: with a damaged crystal.fnt in the current directory: status $status, said: $output"
    exit 1
fi

for program in credits fonttool makefont; do
    PATH="$prefix/bin:$PATH" "$program" --version | grep -q "^$program [0-9]" \
        || { echo "FAILED: $program --version"; exit 1; }
done
echo "ok: installed into $prefix, credits ran from $work/elsewhere"
