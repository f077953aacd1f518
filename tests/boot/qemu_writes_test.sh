#!/usr/bin/env bash
# Files written through the floppy's loader, booted in QEMU
# (qemu_machine.sh) with a program of its own as CREDITS.COM
# (file_writes.S), then read on the host: fsck.fat -n finds the disk clean
# and mtools reads back each file as the program wrote it. Then the same
# program on a disk that is nearly full (fewer bytes written, no error), and
# on a write-protected disk (DOS's "write protect", 13h).
# usage: qemu_writes_test.sh MAKE_FLOPPY BOOT_SECTOR LOADER PROGRAM WORK_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/boot/qemu_machine.sh
source "$here/qemu_machine.sh"
[ $# -eq 5 ] || { echo "usage: qemu_writes_test.sh MAKE_FLOPPY BOOT_SECTOR LOADER PROGRAM WORK_DIR" >&2; exit 2; }
make_floppy="$1" boot="$2" loader="$3" program="$4" work="$5"
for tool in fsck.fat mcopy mdir; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/files"
files="$work/files"
cp "$program" "$files/CREDITS.COM"
printf '0123456789%.0s' $(seq 100) >"$files/DATA.TXT"
echo "to be deleted" >"$files/GONE.TXT"
printf 'b%.0s' $(seq 3000) >"$files/BIG.TXT"
"$make_floppy" "$work/disk.img" "$boot" "$loader" "$files/CREDITS.COM" "$files/DATA.TXT" "$files/GONE.TXT" \
    "$files/BIG.TXT" || exit 1

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

# Boots DISK until the program's exit status; the port's text on stdout,
# and the disk as the run left it in DISK.
run_disk() {  # NAME DISK
    qemu_start "$work/$1" "$2"
    local deadline=$((SECONDS + 60))
    until grep -q '^exit status' "$qemu_work/port.txt" 2>/dev/null; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    qemu_stop
    cp "$qemu_work/floppy.img" "$2"
    cat "$qemu_work/port.txt"
}

# The files as the program writes them.
expect_file() {  # DISK NAME EXPECTED_FILE
    local got="$work/got.$2"
    rm -f "$got"
    if ! mcopy -n -i "$1" "::$2" "$got" 2>/dev/null; then
        fail "$2 is not on the disk"
    elif ! cmp -s "$got" "$3"; then
        fail "$2 differs from what the program wrote ($(stat -c %s "$got") bytes)"
    fi
}

port=$(run_disk writes "$work/disk.img")
[ "$port" = $'files: 00D9\nexit status 0' ] || fail "the program wrote: $port"
fsck.fat -n "$work/disk.img" >"$work/fsck.txt" 2>&1 || fail "fsck.fat -n: $(cat "$work/fsck.txt")"
printf '0123456789%.0s' $(seq 70) >"$work/NEW.TXT"
expect_file "$work/disk.img" NEW.TXT "$work/NEW.TXT"
mcopy -n -i "$work/disk.img" ::EMPTY.TXT "$work/EMPTY.TXT" 2>/dev/null
[ "$(stat -c %s "$work/EMPTY.TXT" 2>/dev/null)" = 2000 ] || fail "EMPTY.TXT did not grow to 2000 bytes"
{ head -c 990 "$files/DATA.TXT"; printf 'ABCDEFGHIJKLMNOPQRST'; } >"$work/DATA.TXT"
expect_file "$work/disk.img" DATA.TXT "$work/DATA.TXT"
printf 'short' >"$work/BIG.TXT"
expect_file "$work/disk.img" BIG.TXT "$work/BIG.TXT"
mcopy -n -i "$work/disk.img" ::SPARSE.TXT "$work/SPARSE.TXT" 2>/dev/null
[ "$(stat -c %s "$work/SPARSE.TXT" 2>/dev/null)" = 5001 ] && [ "$(tail -c 1 "$work/SPARSE.TXT")" = Z ] ||
    fail "SPARSE.TXT is not 5000 bytes and Z"
mdir -i "$work/disk.img" ::GONE.TXT >/dev/null 2>&1 && fail "GONE.TXT is still on the disk"
expect_file "$work/disk.img" CREDITS.COM "$files/CREDITS.COM"
entries=$(mdir -b -i "$work/disk.img" :: | wc -l)
[ "$entries" = 223 ] || fail "$entries files in the root directory, not 223 (224 entries, one the label)"

# Nearly full: what is free but 3 clusters of 512 bytes taken by a filler.
"$make_floppy" "$work/full.img" "$boot" "$loader" "$files/CREDITS.COM" || exit 1
free=$(mdir -i "$work/full.img" :: | sed -n 's/ *\([0-9 ]*\) bytes free.*/\1/p' | tr -d ' ')
head -c $((free - 3 * 512)) /dev/zero >"$files/FILLER.BIN"
mcopy -i "$work/full.img" "$files/FILLER.BIN" ::FILLER.BIN || exit 1
port=$(run_disk full "$work/full.img")
[ "$port" = $'written: 0600\nexit status 0' ] || fail "on a nearly full disk the program wrote: $port"
fsck.fat -n "$work/full.img" >"$work/fsck.txt" 2>&1 || fail "fsck.fat -n on the full disk: $(cat "$work/fsck.txt")"
head -c 1536 /dev/zero >"$work/FULL.TXT"
expect_file "$work/full.img" FULL.TXT "$work/FULL.TXT"

# Write-protected: the first create fails with DOS's error, the disk is as
# it was.
"$make_floppy" "$work/protected.img" "$boot" "$loader" "$files/CREDITS.COM" "$files/DATA.TXT" || exit 1
cp "$work/protected.img" "$work/protected.orig"
port=$(QEMU_DRIVE_OPTIONS=",readonly=on" run_disk protected "$work/protected.img")
[ "$port" = $'step 1: AX=0013\nexit status 1' ] || fail "on a write-protected disk the program wrote: $port"
cmp -s "$work/protected.img" "$work/protected.orig" || fail "the write-protected disk changed"

[ $failed -eq 0 ] && echo "ok: files written, a full disk and a write-protected one"
exit $failed
