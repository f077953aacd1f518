#!/usr/bin/env bash
# The floppy as DOS, Linux and mtools see it: 1.44 MB, FAT12 (fsck.fat finds
# no fault), CREDITS.COM and CRYSTAL.FNT in its root directory with the
# build's bytes. Then make_floppy's refusals, case by case: each names the
# file and the fault, ends with status 1 and leaves the earlier image as it
# was.
# usage: floppy_image_test.sh MAKE_FLOPPY IMAGE BUILD_DIR WORK_DIR
set -uo pipefail
make_floppy="$1" image="$2" build="$3" work="$4"
for tool in mdir mcopy fsck.fat; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

# A disk that fsck.fat passes, of FAT12 with exactly these files, each with
# the bytes of its source.
check_disk() {  # IMAGE NAME=SOURCE...
    local disk="$1"
    shift
    [ "$(stat -c %s "$disk")" = 1474560 ] || fail "$disk is $(stat -c %s "$disk") bytes, not 1,474,560"
    local report
    report=$(fsck.fat -n -v "$disk" 2>&1) || fail "fsck.fat finds faults on $disk: $report"
    grep -q "12 bit entries" <<<"$report" || fail "$disk is not FAT12: $report"
    local listed expected=""
    listed=$(mdir -b -i "$disk" :: | sort)
    for pair in "$@"; do
        expected+="::/${pair%%=*}"$'\n'
        mcopy -n -i "$disk" "::${pair%%=*}" "$work/copy" && cmp -s "$work/copy" "${pair#*=}" ||
            fail "${pair%%=*} on $disk is not ${pair#*=}"
    done
    [ "$listed" = "$(printf '%s' "$expected" | sort)" ] || fail "$disk lists: $listed"
}
check_disk "$image" CREDITS.COM="$build/dos/CREDITS.COM" CRYSTAL.FNT="$build/crystal.fnt"

# An empty file, which owns no cluster, and a name in lower case.
boot="$build/hw/boot/boot_sector.bin" loader="$build/hw/boot/loader.bin"
: >"$work/empty.txt"
"$make_floppy" "$work/three.img" "$boot" "$loader" "$build/dos/CREDITS.COM" "$build/crystal.fnt" "$work/empty.txt" ||
    fail "make_floppy refused an empty file"
check_disk "$work/three.img" CREDITS.COM="$build/dos/CREDITS.COM" CRYSTAL.FNT="$build/crystal.fnt" \
    EMPTY.TXT="$work/empty.txt"

# The refusals: name | the files after OUTPUT | what the message says.
mkdir -p "$work/a" "$work/b"
: >"$work/a/crystal.fnt"
: >"$work/b/CRYSTAL.FNT"
head -c 1500000 /dev/zero >"$work/huge.bin"
head -c 800000 /dev/zero >"$work/half1.bin"
head -c 800000 /dev/zero >"$work/half2.bin"
: >"$work/toolongname.txt"
cases=(
    "no such file|$boot $loader $work/missing.com|$work/missing.com: cannot be opened: No such file or directory"
    "not a boot sector|$loader $loader $work/empty.txt|$loader: not a boot sector (512 bytes ending in 55h AAh)"
    "not an 8.3 name|$boot $loader $work/toolongname.txt|$work/toolongname.txt: not a name a FAT12 root directory holds (8.3 characters)"
    "one name twice|$boot $loader $work/a/crystal.fnt $work/b/CRYSTAL.FNT|$work/b/CRYSTAL.FNT: a second file of that name"
    "larger than the disk|$boot $loader $work/huge.bin|$work/huge.bin: larger than a 1.44 MB disk"
    "no room left|$boot $loader $work/half1.bin $work/half2.bin|$work/half2.bin: 800000 bytes; the files do not fit on a 1.44 MB disk"
)
cp "$work/three.img" "$work/kept.img"
for case in "${cases[@]}"; do
    IFS='|' read -r name files message <<<"$case"
    # shellcheck disable=SC2086 # the files are words
    output=$("$make_floppy" "$work/kept.img" $files 2>&1)
    status=$?
    if [ "$status" != 1 ] || [ "$output" != "make_floppy: $message" ]; then
        fail "$name: status $status, said: $output"
    elif ! cmp -s "$work/kept.img" "$work/three.img"; then
        fail "$name: the earlier image was changed"
    else
        echo "ok: $name: $output"
    fi
done
[ "$failed" = 0 ] && echo "ok: the floppy is FAT12 with CREDITS.COM and CRYSTAL.FNT"
exit $failed
