#!/bin/sh
# The game as `make run` starts it, twice on one game folder (the one that holds "pref.dat") by
# ways whose locks may not meet: flock failing as on an NFS client (only descriptors open for
# writing lock), failing everywhere (no lock service), or succeeding without locking anything (a
# FUSE view of the folder, with locks of its own), for both copies or for one of them, the second
# copy reaching the folder through a link to the data folder in the last case. The failures of
# flock come from a preloaded library (FLOCK_SHIM). In each case a copy runs to its main menu, a
# second start ends at once with code 0, says why and writes nothing, the first copy reports the
# ways it could not lock once and never again at its saves, and SIGTERM ends it with code 0.
# Last, a copy killed by SIGKILL leaves its entry in the folder, and the next start runs.
#   OneCopyPerFolderRun.sh BUILDDIR FLOCK_SHIM WORKDIR
set -eu
build=$1 shim=$2 work=$3

rm -rf "$work"
export ZEST_LOG=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The preloaded library comes before a sanitizer's runtime, which would refuse to start.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

fail() {
    echo "OneCopyPerFolderRun: $1"
    tail -n 20 "$main_log"
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
}

# shellcheck source-path=SCRIPTDIR source=XvfbWait.sh
. "$(dirname "$0")/XvfbWait.sh"

# game DATA_HOME FAILS [LAUNCHER...]: the program with flock failing as FAILS says ("" for the
# system's own), in place of the (sub)shell that calls it.
game() {
    data_home=$1 fails=$2
    shift 2
    exec "$@" env XDG_DATA_HOME="$data_home" XDG_CONFIG_HOME="$dir/config" LD_PRELOAD="$shim" \
        ZEST_FLOCK_FAILS="$fails" "$build/game/pralincafe"
}

# start FAILS: the first copy, in the background, up to its main menu.
start() {
    game "$dir/data" "$1" >"$main_log" 2>&1 &
    pid=$!
    wait_for_log "with ID 'main_menu'"
}

# run NAME FIRST SECOND LOCK_LINES [DATA_HOME]: the first copy with flock as FIRST, the second
# with flock as SECOND through DATA_HOME (by default the first's); the first logs LOCK_LINES
# lines of the ways it could not lock.
run() {
    name=$1 first=$2 second=$3 lines=$4
    dir=$work/$name
    main_log=$dir/first.txt
    mkdir -p "$dir/data/Korvel Games/Pralin2" "$dir/config"
    ln -s data "$dir/view"
    start "$first"
    touch "$dir/before-second"
    (game "$dir/${5:-data}" "$second" timeout 60) >"$dir/second.txt" 2>&1 ||
        fail "$name: the second start ended with code $?"
    grep -q "already running" "$dir/second.txt" || fail "$name: the second start was not refused"
    written=$(find "$dir/data" "$dir/config" -newer "$dir/before-second")
    [ -z "$written" ] || fail "$name: the second start wrote $written"
    kill -TERM "$pid"
    wait_for_end "SIGTERM ($name)"
    [ -s "$dir/data/Korvel Games/Pralin2/pref.dat" ] || fail "$name: no pref.dat"
    ! grep -q "not guarding\|saving without the lock" "$main_log" ||
        fail "$name: the first copy ran unguarded"
    [ "$(grep -c "FolderLock: cannot lock" "$main_log")" = "$lines" ] ||
        fail "$name: the ways that failed are not logged once each ($lines lines)"
}

run nfs EBADF EBADF 1
run no-lock-service ENOLCK ENOLCK 2
run nfs-beside-local "" EBADF 0
run local-beside-nfs EBADF "" 1
run no-lock-service-beside-local "" ENOLCK 0
run local-beside-no-lock-service ENOLCK "" 2
run view-with-its-own-locks "" UNSHARED 0 view

# A copy killed as it runs leaves its entry, naming a process that has ended: the next start,
# whichever way it locks, takes the folder over.
dir=$work/killed
main_log=$dir/first.txt
mkdir -p "$dir/data/Korvel Games/Pralin2" "$dir/config"
start ""
kill -KILL "$pid"
wait "$pid" || true
[ -L "$dir/data/Korvel Games/Pralin2/.holder" ] || fail "killed: the first copy left no entry"
main_log=$dir/next.txt
start UNSHARED
grep -q "held by a process that has ended" "$main_log" || fail "killed: the entry was not taken over"
kill -TERM "$pid"
wait_for_end "SIGTERM (killed)"
echo "OneCopyPerFolderRun: passed"
