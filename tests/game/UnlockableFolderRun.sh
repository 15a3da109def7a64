#!/bin/sh
# The game as `make run` starts it, where its game folder (the one that holds "pref.dat") cannot
# be locked as itself: flock failing as on an NFS client (only on descriptors open for writing
# does it work), failing everywhere (no lock service), and a game folder of mode 0300 that cannot
# be opened for reading. The failures of flock come from a preloaded library (FLOCK_SHIM). In each
# case a copy runs to its main menu, a second start with the same folders ends at once with code 0,
# says why and writes nothing, the first copy's lock is reported once and never again by its
# saves, and SIGTERM ends it with code 0.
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

# run NAME FAILS LOCK_LINES [WRAPPER...]: both copies with flock failing as FAILS says (or not at
# all for "none") under the wrapper; the first logs LOCK_LINES lines of the ways it could not lock.
run() {
    name=$1 fails=$2 lines=$3
    shift 3
    dir=$work/$name
    game=$dir/data/Korvel\ Games/Pralin2
    main_log=$dir/first.txt
    mkdir -p "$game" "$dir/config"
    [ "$name" != unreadable ] || chmod 0300 "$game"
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" LD_PRELOAD="$shim" \
        ZEST_FLOCK_FAILS="$fails" "$@" "$build/game/pralincafe" >"$main_log" 2>&1 &
    pid=$!
    wait_for_log "with ID 'main_menu'"
    touch "$dir/before-second"
    XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" LD_PRELOAD="$shim" \
        ZEST_FLOCK_FAILS="$fails" timeout 60 "$@" "$build/game/pralincafe" >"$dir/second.txt" 2>&1 ||
        fail "$name: the second start ended with code $?"
    grep -q "already running" "$dir/second.txt" || fail "$name: the second start was not refused"
    written=$(find "$dir/data" "$dir/config" -newer "$dir/before-second")
    [ -z "$written" ] || fail "$name: the second start wrote $written"
    kill -TERM "$pid"
    wait_for_end "SIGTERM ($name)"
    chmod 0700 "$game"
    [ -s "$game/pref.dat" ] || fail "$name: no pref.dat"
    ! grep -q "not guarding\|saving without the lock" "$main_log" ||
        fail "$name: the first copy ran unguarded"
    [ "$(grep -c "FolderLock: cannot lock" "$main_log")" = "$lines" ] ||
        fail "$name: the ways that failed are not logged once each ($lines lines)"
}

run nfs EBADF 1
run no-lock-service ENOLCK 2
# Root passes over a folder's mode: without that power it meets the folder as any user does.
if [ "$(id -u)" = 0 ]; then
    run unreadable none 1 setpriv --bounding-set=-dac_override,-dac_read_search
else
    run unreadable none 1
fi
echo "UnlockableFolderRun: passed"
