#!/bin/sh
# The game as `make run` starts it, in a virtual X display with fresh user folders, ended by the
# signals that ask a process to end. At the main menu, Alt+Enter puts the game into a window and
# SIGTERM ends it with exit code 0 and its save at quit: "pref.dat" records the window mode, which
# only that save writes, and the framework's settings are kept; more signals while it ends change
# nothing. SIGTERM, SIGHUP or SIGINT while the game still loads end it as soon as its loop runs,
# with exit code 0, a whole "pref.dat" and the settings saved. Pipes at the names it reads and
# writes never hold it up.
#   XvfbEndSignal.sh BUILDDIR PREFDUMP WORKDIR   (run inside xvfb-run)
set -eu
build=$1 prefdump=$2 work=$3

rm -rf "$work"
mkdir -p "$work"
export ZEST_LOG=1 SDL_AUDIODRIVER=dummy

fail() {
    echo "XvfbEndSignal: $1"
    tail -n 20 "$dir/log.txt"
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
}

# start NAME: the program with fresh folders of its own under WORKDIR/NAME. A shell runs a
# background program with SIGINT ignored, which the program keeps so; here it is to be caught.
start() {
    dir="$work/$1"
    main_log=$dir/log.txt
    mkdir -p "$dir/data" "$dir/config"
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
        env --default-signal=INT "$build/game/pralincafe" >"$dir/log.txt" 2>&1 &
    pid=$!
}

# shellcheck source-path=SCRIPTDIR source=XvfbWait.sh
. "$(dirname "$0")/XvfbWait.sh"

# The program's "pref.dat", checked whole; its fields as prefdump lists them in pref.txt.
check_pref() {
    pref="$dir/data/Korvel Games/Pralin2/pref.dat"
    [ -f "$pref" ] || fail "no pref.dat after $1"
    "$prefdump" "$pref" >"$dir/pref.txt" || fail "pref.dat is damaged after $1"
    leftover=$(find "$dir/data" -type f ! -name pref.dat)
    [ -z "$leftover" ] || fail "after $1 the data folder holds $leftover"
}

# The framework's settings file, which its save at quit marks as left in order.
check_settings() {
    settings=$(find "$dir/config" -type f -name "*.settings")
    [ -n "$settings" ] || fail "no settings file under the config folder after $1"
    grep -q "^InProgress=dword:0" "$settings" ||
        fail "the settings were not saved at the quit after $1: $(cat "$settings")"
}

# At the main menu: into a window, then SIGTERM, a second one at once and a third a little later
# (by then the program may have ended).
start term
wait_for_main_window
read -r width height <<EOT
$(xdotool getdisplaygeometry)
EOT
xdotool key alt+Return
tries=0
until [ "$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')" != "$width" ]; do
    tries=$((tries + 1))
    [ $tries -le 100 ] || fail "after Alt+Enter the window still covers the ${width}x$height display"
    sleep 0.1
done
# The start wrote "pref.dat" with the full screen; Alt+Enter changed only the game's memory.
check_pref Alt+Enter
grep -q "windowed  *0" "$dir/pref.txt" || fail "pref.dat was written before the quit"
kill -TERM "$pid"
kill -TERM "$pid"
sleep 0.2
kill -TERM "$pid" 2>/dev/null || true
wait_for_end SIGTERM
check_pref SIGTERM
grep -q "windowed  *1" "$dir/pref.txt" ||
    fail "the quit save did not record the window mode: $(cat "$dir/pref.txt")"
check_settings SIGTERM

# Pipes at the names the program reads and writes hold nothing up: the game reaches its main menu
# and SIGTERM ends it with exit code 0. A pipe at "pref.dat" or the settings file is a file that
# cannot be read (and "pref.dat" stays); pipes at the temporaries of "pref.dat" are replaced by
# the files the copy of a mended "pref.dat" (cut short) and the saves make and rename.
settings_name=${settings#"$work/term/config/"}
for run in pref tmp; do
    folder="$work/pipes-$run/data/Korvel Games/Pralin2"
    mkdir -p "$folder" "$(dirname "$work/pipes-$run/config/$settings_name")"
    if [ $run = pref ]; then
        mkfifo "$folder/pref.dat" "$work/pipes-$run/config/$settings_name"
    else
        head -c 7000 "$work/term/data/Korvel Games/Pralin2/pref.dat" >"$folder/pref.dat"
        mkfifo "$folder/pref.dat.tmp" "$folder/pref.dat.bad.tmp"
    fi
    start "pipes-$run"
    wait_for_main_window
    kill -TERM "$pid"
    wait_for_end "SIGTERM with pipes at the names it reads and writes ($run)"
    leftover=$(find "$folder" -name "*.tmp")
    [ -z "$leftover" ] || [ $run = pref ] || fail "the temporaries are left: $leftover"
done
[ -p "$work/pipes-pref/data/Korvel Games/Pralin2/pref.dat" ] || fail "the pipe at pref.dat went"
[ -f "$work/pipes-pref/config/$settings_name" ] || fail "the settings were not saved over the pipe"
cmp -s "$work/pipes-tmp/data/Korvel Games/Pralin2/pref.dat.bad" \
    "$work/pipes-tmp/data/Korvel Games/Pralin2/pref.dat" &&
    fail "the mended pref.dat was not saved"
[ "$(wc -c <"$work/pipes-tmp/data/Korvel Games/Pralin2/pref.dat.bad")" = 7000 ] ||
    fail "the cut pref.dat was not kept as it was"

# Soon after the start: each signal once the program has its display, while the game loads (or,
# on a fast machine, shows its splash).
for signal in TERM HUP INT; do
    start "loading-$signal"
    wait_for_log "Draw buffer is"
    kill -"$signal" "$pid"
    wait_for_end "SIG$signal while loading"
    check_pref "SIG$signal while loading"
    check_settings "SIG$signal while loading"
done
echo "XvfbEndSignal: passed"
