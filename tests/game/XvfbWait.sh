# shellcheck shell=sh
# Shared by the scripts that run the real program: waits for a line of a program's log, for its
# main menu's window, and for its end. The caller defines `fail MESSAGE`, sets `main_log` and `pid` to the program it
# watches, and sources this file.
#   wait_for_log TEXT [LOG PID]   (at most 60 s; LOG and PID default to $main_log and $pid)
wait_for_log() {
    tries=0
    until grep -qs "$1" "${2:-$main_log}"; do
        tries=$((tries + 1))
        [ $tries -le 600 ] || fail "no \"$1\" in ${2:-the log}"
        kill -0 "${3:-$pid}" 2>/dev/null || fail "${3:-the program} ended early"
        sleep 0.1
    done
}

# Waits (at most 30 s) for the program $pid to end; fails unless it ends with code 0.
#   wait_for_end WHAT   (WHAT names what should have ended it, for the message)
wait_for_end() {
    tries=0
    while kill -0 "$pid" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -le 300 ] || fail "the program did not end after $1"
        sleep 0.1
    done
    code=0
    wait "$pid" || code=$?
    [ $code = 0 ] || fail "exit code $code after $1"
}

# Waits for the main menu of the program $pid and sets `window` to its window.
wait_for_main_window() {
    wait_for_log "with ID 'main_menu'"
    window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
    [ -n "$window" ] || fail "no window"
}
