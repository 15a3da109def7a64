#!/bin/sh
# seed-sweep.sh against stand-ins for level-sim: it fails and names the seeds where level-sim
# fails or crashes, refuses options and seeds it does not know, passes each seed to level-sim as
# an argument of its own, and judges fairness by the share of seeds that the README promises.
#   SeedSweepTest.sh SWEEP WORKDIR
set -u
sweep=$1 work=$2
rm -rf "$work"
mkdir -p "$work/game"
failures=0

# A stand-in for level-sim: plays a fair table, except that FAKE_CRASH names a seed at which it
# dies on a signal (or "all"), FAKE_UNFAIR seeds at which day 1 is lost, and FAKE_CUT a seed whose
# table stops before its end. It records every seed it was given.
cat >"$work/fake-sim" <<'SIM'
#!/bin/sh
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
echo "survival 1   stage 3       -        13     420 stage 3        0 (stage 1)  ok"
[ "$verdict" = ok ] && { echo "2 of 2 levels fair"; exit 0; }
echo "1 of 2 levels fair"
exit 1
SIM
chmod +x "$work/fake-sim"
export FAKE_LOG="$work/seeds.log" FAKE_CRASH= FAKE_UNFAIR= FAKE_CUT=

# expect STATUS LABEL PATTERN ARG...: the sweep exits with STATUS and its output (stdout and
# stderr) holds PATTERN.
expect() {
    status=$1 label=$2 pattern=$3
    shift 3
    : >"$FAKE_LOG"
    sh "$sweep" "$work/fake-sim" "$work/game" "$@" >"$work/out.txt" 2>&1
    got=$?
    if [ "$got" -ne "$status" ] || ! grep -Eq -- "$pattern" "$work/out.txt"; then
        echo "FAILED: $label: exit status $got (expected $status), output:"
        sed 's/^/    /' "$work/out.txt"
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
# The README's promise: fair at 197 of 200 seeds or more.
FAKE_UNFAIR="5 6 7" expect 0 "unfair at 3 of 200 seeds" "^day 1 +197 +197 " --seeds 1-200 --jobs 8
FAKE_UNFAIR="5 6 7 8" expect 1 "unfair at 4 of 200 seeds" "^day 1 +196 +196 " --seeds 1-200 --jobs 8
FAKE_UNFAIR=2 expect 1 "unfair at 1 of 3 seeds" "seed 2: 1 of 2 levels fair" 1 2 3
FAKE_UNFAIR=2 expect 0 "unfair at 1 of 3 seeds allowed" "^day 1 +2 +2 " --allow 1 1 2 3
expect 0 "a seed given twice is played once" "^day 1 +2 +2 " 4 4 5
for bad in "--pase 0" "--seeds 10-1" "--seeds 1-" "--seeds -3" "--pace fast" "--allow -1" \
    "--jobs 0" "1;touch${IFS}$work/escaped" '$(touch)' "--seeds"; do
    # shellcheck disable=SC2086
    expect 2 "refused: $bad" "seed-sweep|usage" $bad
    if [ -s "$FAKE_LOG" ]; then
        echo "FAILED: refused: $bad: level-sim ran"
        failures=$((failures + 1))
    fi
done
[ ! -e "$work/escaped" ] || {
    echo "FAILED: a seed's text was run as a command"
    failures=$((failures + 1))
}
[ "$failures" -eq 0 ] || exit 1
echo "seed-sweep.sh reports failures and refuses bad options"
