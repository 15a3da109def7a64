#!/bin/sh
# Plays the fairness table (`level-sim --all`) at many seeds, JOBS at a time. Prints for each seed
# its last line and the rows that are not "ok", then one line per level: at how many seeds the
# greedy player wins it, at how many the level is fair (won by the greedy player and lost by the
# idle one) and, for a career day, the greedy player's mean margin over the goal.
#   seed-sweep.sh LEVEL_SIM GAME_DIR [--pace SECONDS] [--seeds FIRST-LAST] [--allow N]
#                 [--jobs JOBS] [SEED...]
# --seeds adds the seeds FIRST to LAST to those listed; without any seed it plays seeds 1 to 200.
# A seed is a number below 2^64, played once however it is written ("7" and "007" are one seed).
# A level passes when it is unfair at no more than 3 of every 200 seeds, rounded down (3 of 200,
# 1 of 100, none under 67 seeds): over 200 seeds it is fair at 197 or more. --allow N allows each
# level N unfair seeds instead.
# A seed whose run fails counts as unfair for every level, and the sweep fails and names it: a run
# fails when level-sim exits with a status other than 0 or 1, or when its table is not whole (one
# row for each level that `level-sim --table-levels` names and for no other, then its count line
# "K of N levels fair" with K its "ok" rows).
# Exit status: 0 when every level passes, 1 when one does not or a run fails, 2 when the arguments
# are refused or the sweep cannot run, before any seed is played.
set -u
usage() {
    echo "usage: seed-sweep.sh LEVEL_SIM GAME_DIR [--pace SECONDS] [--seeds FIRST-LAST]" \
        "[--allow N] [--jobs JOBS] [SEED...]" >&2
    echo "A level passes when it is unfair at no more than 3 of every 200 seeds, rounded down" \
        "(3 of 200, 1 of 100, none under 67 seeds): over 200 seeds it is fair at 197 or more." \
        "--allow N allows each level N unfair seeds instead." >&2
    exit 2
}
fail() {
    echo "seed-sweep.sh: $*" >&2
    exit 2
}
is_count() {
    case $1 in
    '' | *[!0-9]*) return 1 ;;
    esac
    return 0
}
# not_after A B: the number A (without leading zeros) is not after the number B, compared as
# texts, so that numbers of any size compare.
not_after() {
    awk -v a="$1" -v b="$2" 'BEGIN { exit !(length(a) < length(b) ||
                                           (length(a) == length(b) && a "" <= b "")) }'
}
# seed_value TEXT: prints the seed that TEXT names, without leading zeros ("007" is seed 7), or
# fails when TEXT is no number below 2^64.
seed_value() {
    is_count "$1" || return 1
    value=$(printf '%s' "$1" | sed 's/^0*//')
    value=${value:-0}
    not_after "$value" 18446744073709551615 || return 1
    echo "$value"
}
is_seconds() {
    case $1 in
    '' | . | *[!0-9.]* | *.*.*) return 1 ;;
    esac
    return 0
}
[ $# -ge 2 ] || usage
sim=$1
game=$2
shift 2
pace=2
allow=
jobs=4
seeds=
while [ $# -gt 0 ]; do
    case $1 in
    --pace | --allow | --jobs | --seeds)
        [ $# -ge 2 ] || usage
        ;;
    esac
    case $1 in
    --pace)
        is_seconds "$2" || fail "--pace takes seconds, not '$2'"
        pace=$2
        ;;
    --allow)
        is_count "$2" || fail "--allow takes a count of seeds, not '$2'"
        allow=$2
        ;;
    --jobs)
        { is_count "$2" && [ "$2" -gt 0 ]; } || fail "--jobs takes a count of runs, not '$2'"
        jobs=$2
        ;;
    --seeds)
        first=${2%%-*}
        last=${2#*-}
        { is_count "$first" && is_count "$last" && [ "$2" = "$first-$last" ]; } ||
            fail "--seeds takes FIRST-LAST, not '$2'"
        first=$(seed_value "$first") || fail "a seed is a number below 2^64, not '${2%%-*}'"
        last=$(seed_value "$last") || fail "a seed is a number below 2^64, not '${2#*-}'"
        not_after "$first" "$last" || fail "the seed range $2 is empty"
        seeds="$seeds $(seq "$first" "$last")"
        ;;
    -*)
        fail "unknown option '$1'"
        ;;
    *)
        seed=$(seed_value "$1") || fail "a seed is a number below 2^64, not '$1'"
        seeds="$seeds $seed"
        shift
        continue
        ;;
    esac
    shift 2
done
[ -n "$seeds" ] || seeds=$(seq 1 200)
# A seed given twice is played once, however it is written: its runs would write the same files.
seeds=$(for seed in $seeds; do echo "$seed"; done | awk '!seen[$0]++')
count=$(echo "$seeds" | wc -w)
[ -n "$allow" ] || allow=$((count * 3 / 200))
[ -x "$sim" ] || fail "no level-sim at $sim"
[ -d "$game" ] || fail "no game folder at $game"
# Without a work folder every run would write beside the root (or nowhere) and be blamed on
# level-sim.
{ out=$(mktemp -d) && [ -d "$out" ]; } ||
    fail "cannot make a work folder in ${TMPDIR:-/tmp} (set TMPDIR to a writable folder)"
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The levels a whole table holds, named by level-sim itself rather than by any one run.
{ "$sim" --table-levels >"$out/levels" && [ -s "$out/levels" ] &&
    ! grep -Evq '^(day|survival) [0-9]+$' "$out/levels"; } ||
    fail "level-sim at $sim does not name the levels of its table (--table-levels)"
# Each seed reaches the command as an argument of its own ($4), never as part of its text.
# shellcheck disable=SC2016 # the command's arguments expand in the shell that xargs starts
for seed in $seeds; do
    echo "$seed"
done | xargs -P "$jobs" -n 1 sh -c \
    '"$0" --all --seed "$4" --pace "$1" --game "$2" >"$3/$4.txt" 2>&1; echo $? >"$3/$4.rc"' \
    "$sim" "$pace" "$game" "$out"

# whole_table STATUS TABLE: prints why the table that a run ending with STATUS wrote is not whole
# and fails, or prints nothing.
whole_table() {
    awk -v status="$1" '
        FNR == NR { expected[$0] = 1; levels++; next }
        /^(day|survival) / {
            name = $1 " " $2
            if (!(name in expected)) { why = "a row for " name ", which is no level of the table" }
            else if (name in row) { why = "two rows for " name }
            row[name] = 1
            rows++
            if ($NF == "ok") fair++
        }
        { last = $0 }
        END {
            count = (fair + 0) " of " levels " levels fair"
            if (why == "" && rows != levels) why = "rows for " rows + 0 " of its " levels " levels"
            if (why == "" && last != count) why = "a last line \"" last "\", not \"" count "\""
            if (why == "" && (status == 0) != (fair == levels)) {
                why = "exit status " status " with " count
            }
            if (why == "") exit 0
            print why
            exit 1
        }' "$out/levels" "$2"
}

# Only the rows of whole tables are judged; the others' seeds are named.
failed=
: >"$out/rows"
for seed in $seeds; do
    status=$(cat "$out/$seed.rc" 2>/dev/null)
    last=$(tail -n 1 "$out/$seed.txt" 2>/dev/null)
    case $status in
    0 | 1)
        if why=$(whole_table "$status" "$out/$seed.txt"); then
            printf 'seed %s: %s\n' "$seed" "$last"
            grep -E '^(day|survival) ' "$out/$seed.txt" | tee -a "$out/rows" | grep -v ' ok$' |
                sed 's/^/    /'
            continue
        fi
        printf 'seed %s: level-sim printed no whole table (exit status %s): %s\n' "$seed" \
            "$status" "$why"
        ;;
    *)
        printf 'seed %s: level-sim failed (exit status %s): %s\n' "$seed" "${status:-none}" \
            "$last"
        ;;
    esac
    failed="$failed $seed"
done
# One line per level, in the table's order. A day's row holds its margin in field 7 ("+0.25");
# a level is won unless the greedy player loses it, fair when its verdict is "ok".
echo "level        won  fair  margin   (of $count seeds, pace $pace s, unfair at $allow allowed)"
awk -v count="$count" -v allow="$allow" '
    FNR == NR { order[++levels] = $0; next }
    {
        name = $1 " " $2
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
    }' "$out/levels" "$out/rows"
verdict=$?
if [ -n "$failed" ]; then
    echo "seed-sweep.sh: level-sim failed at seed(s)$failed" >&2
    exit 1
fi
exit $verdict
