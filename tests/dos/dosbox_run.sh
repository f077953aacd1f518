#!/usr/bin/env bash
# Runs one DOS program in DOSBox on a private X server (Xvfb), presses keys and
# takes screenshots (Ctrl+F5) at given times, and reports the program's
# ERRORLEVEL. Times count from the moment the program starts. Nothing waits
# without a bound, and no standard input or display is needed, so it runs the
# same for a developer and for CI (as root too).
#
# The program runs with its own directory as the current drive C:; the .COM
# itself and the harness's files sit on drive D:. With --image, a floppy
# image is drive A:, the current drive, and the program is a file on it.
# With --boot, DOSBox boots the floppy image instead (its own boot sector
# and loader run the program): the run lasts until --timeout, and there is
# no ERRORLEVEL.
#
# DOSBox 0.74 writes a screenshot of the picture it shows. With machine=svga_s3
# (the default here) a 256-colour mode gives a 320x200 PNG with a 256-entry
# palette, each 6-bit DAC value v stored as (v << 2) | (v >> 4). With
# machine=vgaonly it renders through 16-bit colour and writes 640x400 RGB, so
# indices are lost and colours pass through RGB565.
#
# --capture records every frame DOSBox displays (Ctrl+Alt+F5, a ZMBV .avi in
# the capture folder): it is switched on at a pause before the program starts,
# so the program's first frame is in it, and DOSBox closes the file when it
# quits. DOSBox begins a new file at every change of the video mode's size or
# depth, so a run gives one file for the text mode at the pause and one for
# each mode the program sets. In a 256-colour mode each frame is 8-bit indices
# with the palette; tests/dos/capture_frames decodes them.
set -euo pipefail

usage() {
    cat >&2 <<'EOF'
usage: dosbox_run.sh [options] PROGRAM.COM
       dosbox_run.sh [options] --image FLOPPY.img PROGRAM.COM
       dosbox_run.sh [options] --boot FLOPPY.img
  --dir DIR          the program's current directory, drive C: (default: a new empty one)
  --file FILE        copy FILE into that directory first (repeatable)
  --key KEY@SECONDS  press KEY (an X key name: Escape, Return, space) at that
                     time and release it 100 ms later (repeatable)
  --shot SECONDS     take a screenshot at that time (repeatable)
  --capture          record every displayed frame from before the program starts
  --stdout           send the program's standard output to STDOUT.TXT in its directory
  --timeout SECONDS  stop DOSBox when the program has not ended by then (default 30)
  --machine TYPE     DOSBox machine type (default svga_s3)
  --cycles N         emulated instructions per millisecond, fixed (default 20000)
  --core CORE        DOSBox CPU core: normal, auto (DOSBox's default), dynamic
                     (default normal)
  --dosbox-defaults  leave memory, processor and DOS settings at DOSBox's own
                     defaults (16 MB, core and cycles auto, XMS, EMS and UMBs);
                     --core and --cycles then do not apply
  --image FLOPPY     mount the floppy image as drive A: and run PROGRAM.COM,
                     a file on it, with A: as the current drive
  --boot FLOPPY      boot the floppy image; times count from the boot
  --work DIR         keep the run's files (configuration, logs, shots) there
                     (default: a new temporary directory, left in place)
Prints "errorlevel N", "ended MS" (when DOSBox quit after the program, in
wall-clock milliseconds from its start), one "shot PATH" line per screenshot,
in time order, and
with --capture one "capture PATH" line per video file, in the order written.
Exit status: 0 the program ended (with --boot: DOSBox ran until the timeout)
and every screenshot was written; 1 it did not end in time or a screenshot
is missing; 2 bad usage or DOSBox could not run.
EOF
    exit 2
}

fail() {
    echo "dosbox_run: $*" >&2
    exit 2
}

# Seconds (decimal) to milliseconds; rejects anything that is not a number.
to_ms() {
    [[ "$1" =~ ^[0-9]+([.][0-9]+)?$ ]] || fail "'$1' is not a time in seconds"
    awk -v s="$1" 'BEGIN { printf "%d", s * 1000 + 0.5 }'
}

now_ms() {
    echo $(( $(date +%s%N) / 1000000 ))
}

program=""
dir=""
files=()
events=()      # "MS key KEY" or "MS shot SECONDS"
stdout=0
capture=0
timeout_ms=30000
machine=svga_s3
cycles=20000
core=normal
dosbox_defaults=0
image=""
boot=""
work=""
name=""
program_path=""

while [ $# -gt 0 ]; do
    case "$1" in
        --dir) [ $# -ge 2 ] || usage; dir="$2"; shift 2 ;;
        --file) [ $# -ge 2 ] || usage; files+=("$2"); shift 2 ;;
        --key)
            [ $# -ge 2 ] || usage
            [[ "$2" == *@* ]] || fail "--key wants KEY@SECONDS, not '$2'"
            events+=("$(to_ms "${2##*@}") key ${2%@*}")
            shift 2 ;;
        --shot) [ $# -ge 2 ] || usage; events+=("$(to_ms "$2") shot $2"); shift 2 ;;
        --stdout) stdout=1; shift ;;
        --capture) capture=1; shift ;;
        --timeout) [ $# -ge 2 ] || usage; timeout_ms=$(to_ms "$2"); shift 2 ;;
        --machine) [ $# -ge 2 ] || usage; machine="$2"; shift 2 ;;
        --cycles)
            [ $# -ge 2 ] || usage
            [[ "$2" =~ ^[0-9]+$ ]] || fail "--cycles wants a number, not '$2'"
            cycles="$2"; shift 2 ;;
        --core)
            [ $# -ge 2 ] || usage
            [[ "$2" =~ ^(normal|auto|dynamic)$ ]] || fail "--core wants normal, auto or dynamic, not '$2'"
            core="$2"; shift 2 ;;
        --dosbox-defaults) dosbox_defaults=1; shift ;;
        --image) [ $# -ge 2 ] || usage; image="$2"; shift 2 ;;
        --boot) [ $# -ge 2 ] || usage; boot="$2"; shift 2 ;;
        --work) [ $# -ge 2 ] || usage; work="$2"; shift 2 ;;
        -*) echo "dosbox_run: unknown option $1" >&2; usage ;;
        *) [ -z "$program" ] || usage; program="$1"; shift ;;
    esac
done
for floppy in "$image" "$boot"; do
    [ -z "$floppy" ] || [ -f "$floppy" ] || fail "$floppy: no such file"
done
if [ -n "$boot" ]; then
    [ -z "$program$image" ] || usage
else
    [ -n "$program" ] || usage
    [ -n "$image" ] || [ -f "$program" ] || fail "$program: no such file"
    name=$(basename "$program")
    [[ "${name^^}" =~ ^[A-Z0-9_]{1,8}\.COM$ ]] || fail "$program: not a DOS program name (NAME.COM, 8 characters at most)"
fi
for tool in dosbox Xvfb xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
for file in "${files[@]}"; do
    [ -f "$file" ] || fail "$file: no such file"
done

if [ -z "$work" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/dosbox_run.XXXXXX")
fi
mkdir -p "$work"
work=$(cd "$work" && pwd)
rm -rf "$work/d" "$work/capture" "$work/home" "$work/shots"
mkdir -p "$work/d" "$work/capture" "$work/home" "$work/shots"
if [ -z "$dir" ]; then
    dir="$work/c"
    rm -rf "$dir"
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
for file in "${files[@]}"; do
    cp "$file" "$dir/"
done
if [ -n "$image$boot" ]; then
    cp "$image$boot" "$work/d/FLOPPY.IMG"
else
    cp "$program" "$work/d/${name^^}"
fi
# Where the batch file starts the program.
if [ -n "$image" ]; then
    program_path="A:\\${name^^}"
elif [ -z "$boot" ]; then
    program_path="D:\\${name^^}"
fi

# The batch file: mark the start, run, then record ERRORLEVEL exactly.
# "if errorlevel n" holds for every level >= n, so the levels are tried from
# the top; the redirection sits on a line of its own because DOSBox's shell
# opens the file of a redirected "if" even when the condition fails.
{
    echo "@echo off"
    if [ "$capture" -eq 1 ]; then
        echo "echo paused > D:\\PAUSED.TXT"
        echo "pause"
    fi
    echo "echo started > D:\\STARTED.TXT"
    if [ -n "$boot" ]; then
        echo "boot D:\\FLOPPY.IMG"
    elif [ "$stdout" -eq 1 ]; then
        echo "$program_path > C:\\STDOUT.TXT"
    else
        echo "$program_path"
    fi
    for level in $(seq 255 -1 0); do
        echo "if errorlevel $level goto level$level"
    done
    for level in $(seq 255 -1 0); do
        echo ":level$level"
        echo "echo $level > D:\\LEVEL.TXT"
        echo "goto end"
    done
    echo ":end"
} | sed 's/$/\r/' > "$work/d/RUN.BAT"

cat > "$work/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
autolock=false
[dosbox]
machine=$machine
captures=$work/capture
memsize=4
[render]
frameskip=0
aspect=false
scaler=none
[cpu]
core=$core
cputype=386
cycles=fixed $cycles
[mixer]
nosound=true
[speaker]
pcspeaker=false
tandy=off
disney=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[joystick]
joysticktype=none
[dos]
xms=true
ems=false
umb=false
[autoexec]
mount c "$dir"
mount d "$work/d"
c:
EOF
if [ -n "$image" ]; then
    printf 'imgmount a D:\\FLOPPY.IMG -t floppy\na:\n' >> "$work/dosbox.conf"
fi
printf 'call D:\\RUN.BAT\nexit\n' >> "$work/dosbox.conf"
if [ "$dosbox_defaults" -eq 1 ]; then
    sed -i -e '/^memsize=/d' -e '/^\[cpu\]$/,/^cycles=/d' -e '/^\[dos\]$/,/^umb=/d' "$work/dosbox.conf"
fi

xvfb_pid=""
dosbox_pid=""
cleanup() {
    [ -n "$dosbox_pid" ] && kill "$dosbox_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

# A private X server on the first free display number (-displayfd picks it
# without races, so tests may run side by side). -noreset: by default the
# server resets when its last client leaves, and refuses connections for a
# moment while it does.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1024x768x24 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 </dev/null &
xvfb_pid=$!
deadline=$(( $(now_ms) + 10000 ))
until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start (see $work/xvfb.log)"
    [ "$(now_ms)" -lt "$deadline" ] || fail "Xvfb did not start within 10 s"
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
until xdotool getdisplaygeometry >/dev/null 2>&1; do
    [ "$(now_ms)" -lt "$deadline" ] || fail "Xvfb on $DISPLAY accepts no connection"
    sleep 0.1
done

HOME="$work/home" SDL_AUDIODRIVER=dummy dosbox -conf "$work/dosbox.conf" -noconsole \
    >"$work/dosbox.log" 2>&1 </dev/null &
dosbox_pid=$!

running() { kill -0 "$dosbox_pid" 2>/dev/null; }

# Keys go to the window under the pointer: there is no window manager.
window=""
find_window() {
    local deadline=$(( $(now_ms) + 20000 ))
    while running && [ -z "$window" ]; do
        window=$(xdotool search --class dosbox 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        [ "$(now_ms)" -lt "$deadline" ] || fail "no DOSBox window appeared"
        sleep 0.1
    done
    [ -z "$window" ] || xdotool mousemove --window "$window" 20 20
}

# A key or combination (xdotool's ctrl+alt+F5 form) held for 100 ms: DOSBox
# reads its keyboard once per emulated millisecond at best, and a program that
# polls the last scan code once a frame would see only the release of a
# shorter press.
press() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
}

# Oldest first: DOSBox finishes a file when the next one begins.
videos() { ls -1tr "$work/capture" | grep '[.]avi$' | sed "s|^|$work/capture/|" || true; }
screenshots() { find "$work/capture" -maxdepth 1 -name '*.png' | wc -l; }

# Waits up to 20 s for the batch file to leave its marker FILE on drive D:;
# WHAT names the point it marks, for the messages.
wait_for_marker() {
    local deadline=$(( $(now_ms) + 20000 ))
    until [ -f "$work/d/$1" ]; do
        running || fail "DOSBox ended before $2 (see $work/dosbox.log)"
        [ "$(now_ms)" -lt "$deadline" ] || fail "$2 did not come within 20 s (see $work/dosbox.log)"
        sleep 0.05
    done
}

if [ "$capture" -eq 1 ]; then
    wait_for_marker PAUSED.TXT "the batch file's pause"
    find_window
    # DOSBox's Ctrl+Alt+F5. Sent as ctrl+alt+F5, xdotool's combination never
    # reaches DOSBox under Xvfb's keymap; Meta_L lies on the same key as Alt_L
    # and does.
    press ctrl+Meta_L+F5
    deadline=$(( $(now_ms) + 5000 ))
    until [ -n "$(videos)" ]; do
        [ "$(now_ms)" -lt "$deadline" ] || fail "Ctrl+Alt+F5 started no video capture"
        sleep 0.05
    done
    press space
fi

wait_for_marker STARTED.TXT "the program's start"
start=$(now_ms)

# A program that has already ended, or a run without keys or shots, needs no
# window.
[ ${#events[@]} -eq 0 ] || find_window

status=0
shots=()
shot_number=0
if [ ${#events[@]} -gt 0 ]; then
    mapfile -t events < <(printf '%s\n' "${events[@]}" | sort -n -s -k1,1)
fi
for event in "${events[@]}"; do
    read -r at kind argument <<<"$event"
    while running && [ "$(now_ms)" -lt $(( start + at )) ]; do
        sleep 0.02
    done
    if ! running; then
        echo "dosbox_run: the program ended before the $kind at $(( at ))ms" >&2
        status=1
        continue
    fi
    case "$kind" in
        key) press "$argument" ;;
        shot)
            before=$(screenshots)
            xdotool key --clearmodifiers ctrl+F5
            deadline=$(( $(now_ms) + 5000 ))
            while [ "$(screenshots)" -eq "$before" ] && [ "$(now_ms)" -lt "$deadline" ]; do
                sleep 0.05
            done
            newest=$(ls -t "$work/capture" | grep '[.]png$' | head -n 1)
            if [ "$(screenshots)" -eq "$before" ] || [ -z "$newest" ]; then
                echo "dosbox_run: no screenshot was written for ${argument} s" >&2
                status=1
                continue
            fi
            sleep 0.2   # let DOSBox finish writing the file
            shot_number=$(( shot_number + 1 ))
            target="$work/shots/shot${shot_number}_${argument}s.png"
            mv "$work/capture/$newest" "$target"
            shots+=("$target") ;;
    esac
done

while running && [ "$(now_ms)" -lt $(( start + timeout_ms )) ]; do
    sleep 0.05
done
ended=$(now_ms)
if running; then
    if [ -z "$boot" ]; then
        echo "dosbox_run: the program did not end within $(( timeout_ms / 1000 )) s; DOSBox stopped" >&2
        status=1
    fi
    if [ "$capture" -eq 1 ]; then
        press ctrl+Meta_L+F5   # close the video file properly before DOSBox is stopped
        sleep 0.5
    fi
fi

if [ -n "$boot" ]; then
    :   # the booted machine never comes back to DOS
elif [ -f "$work/d/LEVEL.TXT" ]; then
    echo "errorlevel $(tr -dc '0-9' < "$work/d/LEVEL.TXT")"
    echo "ended $(( ended - start )) ms"
else
    echo "dosbox_run: no ERRORLEVEL was recorded" >&2
    status=1
fi
for shot in "${shots[@]}"; do
    echo "shot $shot"
done
if [ "$capture" -eq 1 ]; then
    cleanup   # DOSBox writes the end of a video file as it quits
    trap - EXIT
    while read -r video; do
        echo "capture $video"
    done < <(videos)
fi
exit "$status"
