#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# when any of them is missing. As root it runs apt-get; otherwise it prints
# the one line to run.
#   scripts/setup.sh        everything, tests included
#   scripts/setup.sh run    only what building and running the programs needs
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    gcc-multilib g++-multilib               # the DOS program: g++ -m16, ld -m elf_i386
    libsdl2-dev libgif-dev libpng-dev       # the window, the GIF recorder, the PNG shots
    libavcodec-dev libavformat-dev libavutil-dev  # the video recorder (with libx264 and libvpx)
    libfreetype-dev fonts-dejavu-core       # the font maker
    help2man                                # the manual pages, from each program's --help
)
if [ "${1:-}" != run ]; then
    packages+=(
        libgtest-dev                        # the tests
        dosbox xvfb xauth xdotool           # the DOS agreement tests
        ffmpeg                              # decoding DOSBox video captures and recorded videos
        libunicorn-dev                      # the DOS program in a CPU emulator: its benchmark and access test
        man-db                              # the manual pages' test (man -l)
        emscripten chromium                 # the web page and its browser test
        bochs bochs-x bochsbios vgabios     # segment limits on a processor that checks them
        qemu-system-x86                     # the bootable floppy on another PC and VGA
        mtools dosfstools                   # the floppy's files and file system
        clang libclang-rt-14-dev            # the fuzz harnesses: libFuzzer, ASan, UBSan
        clang-format                        # the source layout's test
        universal-ctags                     # the names the library page must list (tests/docs)
    )
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
        || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "Missing packages. Run:"
    echo "sudo apt-get install -y ${missing[*]}"
    exit 1
fi
