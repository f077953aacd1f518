# A PC in QEMU that boots a floppy image, for the tests' scripts (sourced):
# qemu-system-i386 with its oldest processor (-cpu 486), the TCG emulator
# and its standard VGA, no display. What the machine writes to the debug
# port E9h goes to WORK/port.txt; the monitor takes commands on standard
# input through a FIFO, and its answers go to WORK/monitor.txt. QEMU_OPTIONS
# (words) adds options to the machine's, QEMU_DRIVE_OPTIONS (",readonly=on")
# to the floppy drive's.
#
#   qemu_start WORK IMAGE       boots the image (a copy of it is used)
#   qemu_command TEXT           one monitor command (screendump FILE.ppm)
#   qemu_key KEY                presses a key (QEMU's name: esc, spc)
#   qemu_wait_lines N SECONDS   waits until the port has written N lines;
#                               false when they did not come in time
#   qemu_wait_graphics          waits up to 30 s for the credits' 640x400
#                               pictures (the text mode's dumps are
#                               720x400); false when they did not come
#   qemu_screen_text            the text mode's screen, 25 lines of 80
#   qemu_stop                   quits and waits for QEMU
#   qemu_expect WORK IMAGE TEXT boots the image and compares what the port
#                               writes with TEXT, then again after a key;
#                               prints one line, false when they differ

qemu_work="" qemu_pid=""

qemu_start() {
    qemu_work="$1"
    command -v qemu-system-i386 >/dev/null ||
        { echo "FAILED: qemu-system-i386 is not installed (scripts/setup.sh installs it)"; exit 1; }
    rm -rf "$qemu_work"
    mkdir -p "$qemu_work"
    qemu_work=$(cd "$qemu_work" && pwd)
    cp "$2" "$qemu_work/floppy.img"
    mkfifo "$qemu_work/monitor"
    qemu-system-i386 -machine pc -cpu 486 -accel tcg -vga std -display none -m 16 \
        -drive "file=$qemu_work/floppy.img,if=floppy,format=raw${QEMU_DRIVE_OPTIONS:-}" -boot a \
        -debugcon "file:$qemu_work/port.txt" -monitor stdio -no-reboot ${QEMU_OPTIONS:-} \
        <"$qemu_work/monitor" >"$qemu_work/monitor.txt" 2>"$qemu_work/qemu.log" &
    qemu_pid=$!
    exec 7>"$qemu_work/monitor"
    trap qemu_stop EXIT
}

qemu_command() {
    echo "$1" >&7
}

# Held half a second: the credits look at the last scan code once a frame,
# and QEMU may send the release of a key held its default 100 ms well before
# that time has passed in the machine.
qemu_key() {
    qemu_command "sendkey $1 500"
}

qemu_port_lines() {
    [ -f "$qemu_work/port.txt" ] || { echo 0; return; }
    wc -l <"$qemu_work/port.txt"
}

qemu_wait_lines() {
    local deadline=$((SECONDS + $2))
    while [ "$(qemu_port_lines)" -lt "$1" ]; do
        kill -0 "$qemu_pid" 2>/dev/null || return 1
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

qemu_wait_graphics() {
    local deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
        rm -f "$qemu_work/probe.ppm"
        qemu_command "screendump $qemu_work/probe.ppm"
        sleep 0.5
        [ "$(head -c 15 "$qemu_work/probe.ppm" 2>/dev/null | tr '\n' ' ')" = "P6 640 400 255 " ] && return 0
    done
    return 1
}

# The monitor's hexadecimal dump of the text screen at B8000h: its
# characters without their attributes, each line's trailing blanks dropped.
qemu_screen_text() {
    local last='^00000000000b8f98:' before
    before=$(grep -c "$last" "$qemu_work/monitor.txt")
    qemu_command "xp /4000bx 0xb8000"
    local deadline=$((SECONDS + 10))
    until [ "$(grep -c "$last" "$qemu_work/monitor.txt")" -gt "$before" ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
    local bytes
    bytes=$(grep '^00000000000b8[0-9a-f]*:' "$qemu_work/monitor.txt" | tail -n 500 | cut -d: -f2 |
        tr ' ' '\n' | grep '^0x' | awk 'NR % 2 == 1 { sub(/^0x/, "\\x"); printf "%s", $0 } NR % 160 == 159 { printf "\\n" }')
    printf '%b' "$bytes" | tr '\000' ' ' | sed 's/ *$//'
}

qemu_stop() {
    if [ -n "$qemu_pid" ]; then
        echo quit >&7 2>/dev/null
        exec 7>&-
        for _ in $(seq 50); do kill -0 "$qemu_pid" 2>/dev/null || break; sleep 0.1; done
        kill "$qemu_pid" 2>/dev/null
        wait "$qemu_pid" 2>/dev/null
        qemu_pid=""
    fi
}

# What the port writes after a boot must be TEXT (lines), and its first line
# (or, for a text longer than the screen, its last) must be on the screen; a key then tries again or runs the program again,
# which must write TEXT once more.
qemu_expect() {
    local text="$3" lines screen expected got first_line
    qemu_start "$1" "$2"
    lines=$(printf '%s\n' "$text" | wc -l)
    qemu_wait_lines "$lines" 30
    screen=$(qemu_screen_text)
    qemu_key spc
    qemu_wait_lines $((2 * lines)) 30
    qemu_stop
    expected=$(printf '%s\n%s\n.' "$text" "$text")
    got=$(cat "$qemu_work/port.txt"; echo .)
    first_line=${text%%$'\n'*}
    [ "$lines" -lt 24 ] || first_line=${text##*$'\n'}
    if [ "$got" != "$expected" ]; then
        echo "FAILED: $2: the port wrote:"
        printf '%s\n' "${got%.}" | sed 's/^/    /'
        return 1
    elif ! grep -qxF "$first_line" <<<"$screen"; then
        echo "FAILED: $2: the screen does not show '$first_line'; it shows:"
        printf '%s\n' "$screen" | sed 's/^/    /'
        return 1
    fi
    echo "ok: $2: $first_line"
}
