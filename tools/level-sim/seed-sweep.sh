#!/bin/sh
# Plays the fairness table (`level-sim --all`) at many seeds, four at a time. Prints for each seed
# its last line and the rows that are not "ok", then one line per level: at how many seeds the
# greedy player wins it, at how many the level is fair (won by the greedy player and lost by the
# idle one) and, for a career day, the greedy player's mean margin over the goal.
#   seed-sweep.sh LEVEL_SIM GAME_DIR [--pace SECONDS] [--seeds FIRST-LAST] [--allow N] [SEED...]
# --seeds adds the seeds FIRST to LAST to those listed; without any seed it plays seeds 1 to 20, 99
# and 1234. Exits 1 when a level is unfair at more than N seeds (0 unless --allow gives N).
set -u
usage() {
    echo "usage: seed-sweep.sh LEVEL_SIM GAME_DIR [--pace SECONDS] [--seeds FIRST-LAST]" \
         "[--allow N] [SEED...]" >&2
    exit 2
}
[ $# -ge 2 ] || usage
sim=$1
game=$2
shift 2
pace=2
allow=0
seeds=
while [ $# -gt 0 ]; do
    case $1 in
    --pace)
        [ $# -ge 2 ] || usage
        pace=$2
        shift 2
        ;;
    --allow)
        [ $# -ge 2 ] || usage
        allow=$2
        shift 2
        ;;
    --seeds)
        [ $# -ge 2 ] || usage
        first=${2%-*}
        last=${2#*-}
        seeds="$seeds $(seq "$first" "$last")" || usage
        shift 2
        ;;
    *)
        seeds="$seeds $1"
        shift
        ;;
    esac
done
[ -n "$(echo $seeds)" ] || seeds="$(seq 1 20) 99 1234"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for seed in $seeds; do
    echo "$seed"
done | xargs -P 4 -I SEED sh -c \
    '"$0" --all --seed SEED --pace "$1" --game "$2" >"$3/SEED.txt" 2>&1; echo $? >"$3/SEED.rc"' \
    "$sim" "$pace" "$game" "$out"
for seed in $seeds; do
    printf 'seed %s: %s\n' "$seed" "$(tail -n 1 "$out/$seed.txt")"
    grep -E '^(day|survival) ' "$out/$seed.txt" | grep -v ' ok$' | sed 's/^/    /'
done
# One line per level, in the table's order. A day's row holds its margin in field 7 ("+0.25");
# a level is won unless the greedy player loses it, fair when its verdict is "ok".
count=$(echo $seeds | wc -w)
echo "level        won  fair  margin   (of $count seeds, pace $pace s)"
for seed in $seeds; do
    grep -E '^(day|survival) ' "$out/$seed.txt"
done | awk -v count="$count" -v allow="$allow" '
    {
        name = $1 " " $2
        if (!(name in seen)) { seen[name] = 1; order[++levels] = name }
        if ($0 !~ /greedy loses|not loaded/) won[name]++
        if ($NF == "ok") fair[name]++
        if ($1 == "day" && $7 ~ /^[-+][0-9.]+$/) { margin[name] += $7; margins[name]++ }
    }
    END {
        status = 0
        for (i = 1; i <= levels; i++) {
            name = order[i]
            mean = margins[name] ? sprintf("%+.2f", margin[name] / margins[name]) : "-"
            printf "%-12s %3d  %4d  %6s\n", name, won[name], fair[name], mean
            if (count - fair[name] > allow) status = 1
        }
        exit status
    }'
