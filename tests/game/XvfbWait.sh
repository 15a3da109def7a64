# Shared by the scripts that run the real program: waits for a line of a program's log.
# The caller defines `fail MESSAGE`, sets `main_log` and `pid` to the program it watches, and
# sources this file.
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
