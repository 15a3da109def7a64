#!/bin/sh
# seed-sweep.sh against stand-ins for level-sim: it fails and names the seeds where level-sim
# fails, crashes or prints a table short of the levels level-sim names, judges fairness by those
# seeds' whole tables only and by the share of seeds that the README promises, refuses options,
# seeds and work folders it cannot use, and passes each seed to level-sim as an argument of its
# own.
#   SeedSweepTest.sh SWEEP WORKDIR
set -u
sweep=$1 work=$2
rm -rf "$work"
mkdir -p "$work/game"
failures=0

# A stand-in for level-sim: its table holds day 1 and survival 1, and it plays it fair, except
# that FAKE_CRASH names a seed at which it dies on a signal (or "all"), FAKE_UNFAIR seeds at which
# day 1 is lost, FAKE_CUT a seed whose table stops before its end and FAKE_SHORT a seed whose
# table holds day 1 alone and ends in its own count line. With FAKE_NO_LEVELS set it names no
# levels. It records every seed it was given.
cat >"$work/fake-sim" <<'SIM'
#!/bin/sh
if [ "$*" = --table-levels ]; then
    [ -z "$FAKE_NO_LEVELS" ] || exit 2
    printf 'day 1\nsurvival 1\n'
    exit 0
fi
while [ $# -gt 0 ]; do
    [ "$1" = --seed ] && seed=$2
    shift
done
printf '%s\n' "$seed" >>"$FAKE_LOG"
case " $FAKE_CRASH " in *" $seed "* | *" all "*) kill -SEGV $$ ;; esac
echo "greedy player at pace 2.00 s"
verdict=ok
case " $FAKE_UNFAIR " in *" $seed "*) verdict="greedy loses" ;; esac
echo "day 1            100     180         7     320   +2.20                  0  $verdict"
[ "$seed" = "$FAKE_CUT" ] && exit 1
[ "$seed" = "$FAKE_SHORT" ] && { echo "1 of 1 levels fair"; exit 0; }
echo "survival 1   stage 3       -        13     420 stage 3        0 (stage 1)  ok"
[ "$verdict" = ok ] && { echo "2 of 2 levels fair"; exit 0; }
echo "1 of 2 levels fair"
exit 1
SIM
chmod +x "$work/fake-sim"
export FAKE_LOG="$work/seeds.log" FAKE_CRASH='' FAKE_UNFAIR='' FAKE_CUT='' FAKE_SHORT='' FAKE_NO_LEVELS=''

# expect STATUS LABEL PATTERN ARG...: the sweep exits with STATUS and its output (stdout and
# stderr) holds PATTERN.
expect() {
    status=$1 label=$2 pattern=$3
    shift 3
    : >"$FAKE_LOG"
    sh "$sweep" "$work/fake-sim" "$work/game" "$@" </dev/null >"$work/out.txt" 2>&1
    got=$?
    if [ "$got" -ne "$status" ] || ! grep -Eq -- "$pattern" "$work/out.txt"; then
        echo "FAILED: $label: exit status $got (expected $status), output:"
        sed 's/^/    /' "$work/out.txt"
        failures=$((failures + 1))
    fi
}
# holds LABEL PATTERN: the last sweep's output holds PATTERN as well.
holds() {
    grep -Eq -- "$2" "$work/out.txt" || {
        echo "FAILED: $1: no line matches '$2'"
        failures=$((failures + 1))
    }
}
# refused PATTERN ARG...: the sweep refuses the arguments ARG with an error that matches PATTERN
# before it runs level-sim at any seed.
refused() {
    pattern=$1
    shift
    expect 2 "refused: $* (expected: $pattern)" "$pattern" "$@"
    if [ -s "$FAKE_LOG" ]; then
        echo "FAILED: refused: $*: level-sim ran"
        failures=$((failures + 1))
    fi
}

expect 0 "a fair table at every default seed" "^day 1 +200 +200 " --jobs 8
[ "$(sort -n "$FAKE_LOG" | uniq | wc -l)" -eq 200 ] || {
    echo "FAILED: the default seeds are not 1 to 200"
    failures=$((failures + 1))
}
FAKE_CRASH=all expect 1 "level-sim crashing at every seed" "failed at seed\(s\) 1 2 3$" 1 2 3
FAKE_CRASH=2 expect 1 "level-sim crashing at one seed" "failed at seed\(s\) 2$" --seeds 1-3
FAKE_CUT=3 expect 1 "a table cut short" "failed at seed\(s\) 3$" 1 2 3
holds "a table cut short" "^day 1 +2 +2 "
# A table that ends in its own count line but lacks a level is no whole table: its rows count
# for no level.
FAKE_SHORT=1 expect 1 "a short table alone" "failed at seed\(s\) 1$" 1
holds "a short table alone" "seed 1: .*rows for 1 of its 2 levels"
FAKE_SHORT=2 expect 1 "a short table among whole ones" "failed at seed\(s\) 2$" 1 2 3
holds "a short table among whole ones" "^day 1 +2 +2 "
# The README's promise: fair at 197 of 200 seeds or more.
FAKE_UNFAIR="5 6 7" expect 0 "unfair at 3 of 200 seeds" "^day 1 +197 +197 " --seeds 1-200 --jobs 8
FAKE_UNFAIR="5 6 7 8" expect 1 "unfair at 4 of 200 seeds" "^day 1 +196 +196 " --seeds 1-200 --jobs 8
# Over another count of seeds, 3 unfair seeds of every 200, rounded down.
FAKE_UNFAIR="5 6" expect 1 "unfair at 2 of 100 seeds" "^day 1 +98 +98 " --seeds 1-100 --jobs 8
FAKE_UNFAIR=2 expect 1 "unfair at 1 of 3 seeds" "seed 2: 1 of 2 levels fair" 1 2 3
FAKE_UNFAIR=2 expect 0 "unfair at 1 of 3 seeds allowed" "^day 1 +2 +2 " --allow 1 1 2 3
expect 0 "a seed given twice is played once" "^day 1 +2 +2 " 4 4 5
# Seeds are numbers: "7", "007" and 7 in a range are one seed, given to level-sim as 7; the
# largest seed is 2^64 - 1.
expect 0 "one seed written three ways" "^day 1 +3 +3 " 7 007 --seeds 006-0008
[ "$(sort -n "$FAKE_LOG" | tr '\n' ' ')" = "6 7 8 " ] || {
    echo "FAILED: the seeds given to level-sim are $(tr '\n' ' ' <"$FAKE_LOG"), not 6 7 8"
    failures=$((failures + 1))
}
expect 0 "the largest seed" "^day 1 +2 +2 " 18446744073709551615 \
    --seeds 18446744073709551614-18446744073709551615
refused "seed range 0010-9 is empty" --seeds 0010-9
refused "unknown option '--pase'" --pase 0
refused "seed range 10-1 is empty" --seeds 10-1
refused "--seeds takes FIRST-LAST, not '1-'" --seeds 1-
refused "--seeds takes FIRST-LAST, not '-3'" --seeds -3
refused "--pace takes seconds, not 'fast'" --pace fast
refused "--allow takes a count of seeds, not '-1'" --allow -1
refused "--jobs takes a count of runs, not '0'" --jobs 0
refused "^usage" --seeds
refused "a seed is a number below 2\\^64, not '1;touch " "1;touch $work/escaped"
# shellcheck disable=SC2016 # the seed is this text, never expanded
refused "a seed is a number below 2\\^64, not '\\$\\(touch\\)'" '$(touch)'
refused "a seed is a number below 2\\^64, not '1 2'" "1 2"
# 2^64 and above are no seeds, alone or at either end of a range (never an empty range).
refused "a seed is a number below 2\\^64, not '18446744073709551616'" 18446744073709551616
refused "a seed is a number below 2\\^64, not '018446744073709551616'" 018446744073709551616
refused "a seed is a number below 2\\^64, not '99999999999999999999'" --seeds 1-99999999999999999999
refused "a seed is a number below 2\\^64, not '18446744073709551616'" \
    --seeds 18446744073709551616-18446744073709551617
# Neither runs nor their files go anywhere without a work folder, nor without the levels a whole
# table holds.
TMPDIR=$work/no-such-folder refused "cannot make a work folder in $work/no-such-folder" 1
FAKE_NO_LEVELS=1 refused "does not name the levels of its table" 1
[ ! -e "$work/escaped" ] || {
    echo "FAILED: a seed's text was run as a command"
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ] || exit 1
echo "seed-sweep.sh reports failed runs and short tables and refuses what it cannot use"
