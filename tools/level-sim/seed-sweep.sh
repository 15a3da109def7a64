#!/bin/sh
# Plays the fairness table (`level-sim --all`) at many seeds, four at a time, and prints for each
# seed its last line and the rows that are not "ok"; exits 1 when any seed finds an unfair level.
#   seed-sweep.sh LEVEL_SIM GAME_DIR [--pace SECONDS] [SEED...]
# Without seeds it plays seeds 1 to 20, 99 and 1234.
set -u
if [ $# -lt 2 ]; then
    echo "usage: seed-sweep.sh LEVEL_SIM GAME_DIR [--pace SECONDS] [SEED...]" >&2
    exit 2
fi
sim=$1
game=$2
shift 2
pace=2
if [ "${1:-}" = "--pace" ] && [ $# -ge 2 ]; then
    pace=$2
    shift 2
fi
seeds=${*:-$(seq 1 20) 99 1234}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for seed in $seeds; do
    echo "$seed"
done | xargs -P 4 -I SEED sh -c \
    '"$0" --all --seed SEED --pace "$1" --game "$2" >"$3/SEED.txt" 2>&1; echo $? >"$3/SEED.rc"' \
    "$sim" "$pace" "$game" "$out"
status=0
for seed in $seeds; do
    printf 'seed %s: %s\n' "$seed" "$(tail -n 1 "$out/$seed.txt")"
    grep -E '^(day|survival) ' "$out/$seed.txt" | grep -v ' ok$' | sed 's/^/    /'
    [ "$(cat "$out/$seed.rc")" = 0 ] || status=1
done
exit $status
