#!/bin/sh
# The game as `make run` starts it, where its game folder (the one that holds "pref.dat") cannot
# be locked as itself: flock failing as on an NFS client (only on descriptors open for writing
# does it work), and failing everywhere (no lock service). The failures of flock come from a
# preloaded library (FLOCK_SHIM). In each case a copy runs to its main menu, a second start with
# the same folders ends at once with code 0, says why and writes nothing, the first copy reports
# the ways it could not lock once and never again at its saves, and SIGTERM ends it with code 0.
#   UnlockableFolderRun.sh BUILDDIR FLOCK_SHIM WORKDIR
set -eu
build=$1 shim=$2 work=$3

rm -rf "$work"
export ZEST_LOG=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The preloaded library comes before a sanitizer's runtime, which would refuse to start.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

fail() {
    echo "UnlockableFolderRun: $1"
    tail -n 20 "$main_log"
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
}

# shellcheck source-path=SCRIPTDIR source=XvfbWait.sh
. "$(dirname "$0")/XvfbWait.sh"

# run NAME FAILS LOCK_LINES: both copies with flock failing as FAILS says; the first logs
# LOCK_LINES lines of the ways it could not lock.
run() {
    name=$1 fails=$2 lines=$3
    dir=$work/$name
    game=$dir/data/Korvel\ Games/Pralin2
    main_log=$dir/first.txt
    mkdir -p "$game" "$dir/config"
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" LD_PRELOAD="$shim" \
        ZEST_FLOCK_FAILS="$fails" "$build/game/pralincafe" >"$main_log" 2>&1 &
    pid=$!
    wait_for_log "with ID 'main_menu'"
    touch "$dir/before-second"
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" LD_PRELOAD="$shim" \
        ZEST_FLOCK_FAILS="$fails" timeout 60 "$build/game/pralincafe" >"$dir/second.txt" 2>&1 ||
        fail "$name: the second start ended with code $?"
    grep -q "already running" "$dir/second.txt" || fail "$name: the second start was not refused"
    written=$(find "$dir/data" "$dir/config" -newer "$dir/before-second")
    [ -z "$written" ] || fail "$name: the second start wrote $written"
    kill -TERM "$pid"
    wait_for_end "SIGTERM ($name)"
    [ -s "$game/pref.dat" ] || fail "$name: no pref.dat"
    ! grep -q "not guarding\|saving without the lock" "$main_log" ||
        fail "$name: the first copy ran unguarded"
    [ "$(grep -c "FolderLock: cannot lock" "$main_log")" = "$lines" ] ||
        fail "$name: the ways that failed are not logged once each ($lines lines)"
}

run nfs EBADF 1
run no-lock-service ENOLCK 2
echo "UnlockableFolderRun: passed"
