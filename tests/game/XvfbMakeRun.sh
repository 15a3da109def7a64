#!/bin/sh
# The game as `make run` starts it (the program the build put into the staged game folder), in a
# virtual X display without a window manager and with a fresh user folder: the full-screen window
# covers the display; after the splash the main menu shows its create page, a typed name and
# Enter create the player, "Career" opens the career map, day 1 and "Play" show the day's
# briefing, closing the window asks whether to quit and "yes" ends the program with exit code 0,
# and "pref.dat" holds the new player. On the way, a second start with the same folders (however
# its data folder is spelled or mounted, from another data folder whose game folder links to the
# first copy's, or from another network namespace) ends at once and writes nothing, a game folder
# made while a copy runs is locked by the first copy to write into it, so that the other does not
# write over its file, and a copy with another data folder, started as the build folder's
# program, runs beside the first.
#   XvfbMakeRun.sh BUILDDIR PREFDUMP XCLOSE WORKDIR   (run inside xvfb-run)
set -eu
build=$1 prefdump=$2 xclose=$3 work=$4

rm -rf "$work"
mkdir -p "$work/data" "$work/config"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" ZEST_LOG=1 SDL_AUDIODRIVER=dummy

"$build/game/pralincafe" >"$work/log.txt" 2>&1 &
pid=$!

fail() {
    echo "XvfbMakeRun: $1"
    tail -n 20 "$work/log.txt"
    # shellcheck disable=SC2086
    kill "$pid" ${copies:-} 2>/dev/null || true
    exit 1
}

main_log=$work/log.txt
# shellcheck source-path=SCRIPTDIR source=XvfbWait.sh
. "$(dirname "$0")/XvfbWait.sh"

wait_for_main_window

# Full screen: the 1024x768 frame is scaled to the display between black bars.
read -r WIDTH HEIGHT <<EOT
$(xdotool getdisplaygeometry)
EOT
at() {
    awk -v w="$WIDTH" -v h="$HEIGHT" -v x="$1" -v y="$2" 'BEGIN {
        s = w / 1024; if (h / 768 < s) s = h / 768
        printf "%d %d", (w - 1024 * s) / 2 + x * s, (h - 768 * s) / 2 + y * s }'
}
click() {
    # shellcheck disable=SC2046
    xdotool mousemove $(at "$1" "$2") click 1
}

# No window manager enlarges a full-screen window here: the window itself must cover the display.
read -r winw winh <<EOT
$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
EOT
[ "$winw $winh" = "$WIDTH $HEIGHT" ] ||
    fail "the window is ${winw}x$winh on a ${WIDTH}x$HEIGHT display"

# Whether a screenshot meets an ImageMagick fx condition at a point of the frame.
pixel_is() {
    # shellcheck disable=SC2046
    set -- "$1" $(at "$2" "$3") "$4"
    [ "$(convert "$1" -crop "1x1+$2+$3" -format "%[fx:$4]" info:)" = 1 ]
}
# Takes screenshots (for at most 30 s) until a button's orange shows at a point of the frame (off
# its label); the last one stays as NAME.png.
wait_for_button() {
    shot="$work/$1.png" tries=0
    until import -window root "$shot" &&
        pixel_is "$shot" "$2" "$3" 'r > 0.7 && g > 0.4 && g < 0.65 && b < 0.45'; do
        tries=$((tries + 1))
        [ $tries -le 60 ] || fail "no button at $2,$3 in $1.png"
        kill -0 "$pid" 2>/dev/null || fail "the program ended early"
        sleep 0.5
    done
}

# The create page (with its "Create" button) is drawn over the book, and the scaled frame reaches
# its bottom right corner.
wait_for_button menu 362 444
[ "$(identify -format '%[fx:standard_deviation > 0.01]' "$work/menu.png")" = 1 ] ||
    fail "the screen shows nothing"
pixel_is "$work/menu.png" 1010 754 'intensity > 0.05' ||
    fail "the frame is cut off at the bottom right"

# The name field has the focus: type a name and press Enter.
# shellcheck disable=SC2046
xdotool mousemove $(at 512 384)
xdotool type --delay 50 "Zoe"
xdotool key Return
sleep 1
import -window root "$work/created.png"

# A second start with the same folders ends at once with code 0, says why on stderr, and writes
# nothing: "pref.dat", its temporary name and the settings stay as the first copy left them. The
# same holds when it reaches the data folder through a link, with a doubled '/' or with a ".."
# after a missing folder (which it does not make), when its own data folder holds a link to the
# first copy's game folder (the one with "pref.dat"), from another network namespace (as in a
# sandbox without network) and, where this runs as root with mount namespaces, through a bind
# mount (made in a namespace of its own, so that it goes with the process).
touch "$work/before-second"
ln -s "$work/data" "$work/data-link"
mkdir -p "$work/linked/Korvel Games"
ln -s "$work/data/Korvel Games/Pralin2" "$work/linked/Korvel Games/Pralin2"
# second_start DATA [WRAPPER...]: the wrapper runs the program with XDG_DATA_HOME=DATA.
second_start() {
    data=$1
    shift
    XDG_DATA_HOME="$data" timeout 60 "$@" "$build/game/pralincafe" >"$work/second.txt" 2>&1 ||
        fail "the second start with the data folder $data ended with code $?"
    grep -q "already running" "$work/second.txt" ||
        fail "the second start with the data folder $data did not say why it ended"
}
for data in "$work/data" "$work/data-link" "$work//data" "$work/y/../data" "$work/linked"; do
    second_start "$data"
done
[ ! -e "$work/y" ] || fail "a second start made $work/y"
if unshare --net true 2>/dev/null; then
    second_start "$work/data" unshare --net
else
    echo "XvfbMakeRun: skipped the second start from another network namespace (cannot unshare)"
fi
if [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; then
    mkdir "$work/data-bind"
    second_start "$work/data-bind" unshare --mount --propagation private \
        sh -c 'mount --bind "$0" "$XDG_DATA_HOME" && exec "$@"' "$work/data"
fi
written=$(find "$work/data" "$work/config" -newer "$work/before-second")
[ -z "$written" ] || fail "a second start wrote $written"

# A copy whose game folder cannot be made at its start ("Korvel Games" is a file) runs without
# the guard, cannot save and says so. Once the obstacle is gone, the next copy (without a window)
# makes the folder, locks it and writes "pref.dat"; a start after it is refused, and when the
# first copy quits, its save writes nothing over that file.
blocked=$work/blocked
# blocked_copy NAME [VARIABLE=VALUE...]: starts a copy on the blocked data folder, logging to
# NAME.txt, and waits for its main menu; its process id is then in $copy (and in $copies, which a
# failure ends).
blocked_copy() {
    log=$blocked/$1.txt
    shift
    env XDG_DATA_HOME="$blocked/data" XDG_CONFIG_HOME="$blocked/config" "$@" \
        "$build/game/pralincafe" >"$log" 2>&1 &
    copy=$!
    copies="${copies:-} $copy"
    wait_for_log "with ID 'main_menu'" "$log" "$copy"
}
mkdir -p "$blocked/data" "$blocked/config"
: >"$blocked/data/Korvel Games"
blocked_copy unguarded
unguarded=$copy
# The notice that nothing can be saved; its "OK".
wait_for_button unguarded-notice 470 483
click 470 483
rm "$blocked/data/Korvel Games"
blocked_copy locking SDL_VIDEODRIVER=dummy
cp "$blocked/data/Korvel Games/Pralin2/pref.dat" "$blocked/pref.before"
second_start "$blocked/data"
# "Quit" on the main menu, then "yes".
wait_for_button unguarded-menu 680 575
click 680 575
wait_for_button unguarded-question 364 484
click 422 484
wait "$unguarded" || fail "the unguarded copy ended with code $?"
grep -q "another copy of the game holds its folder" "$blocked/unguarded.txt" ||
    fail "the unguarded copy did not find the folder locked"
cmp -s "$blocked/data/Korvel Games/Pralin2/pref.dat" "$blocked/pref.before" ||
    fail "the unguarded copy wrote over the locking copy's pref.dat"
kill -KILL "$copy"
wait "$copy" 2>/dev/null || true
xdotool windowfocus --sync "$window"

# A copy with another data folder belongs to another player: it runs beside the first, up to
# its main menu. It is started as the build folder's program, which finds the staged data too.
mkdir -p "$work/other/data" "$work/other/config"
XDG_DATA_HOME="$work/other/data" XDG_CONFIG_HOME="$work/other/config" \
    "$build/pralincafe" >"$work/other/log.txt" 2>&1 &
other=$!
wait_for_log "with ID 'main_menu'" "$work/other/log.txt" "$other"
# It has shown what it must; it would ask before quitting, so it is ended outright.
kill -KILL "$other"
wait "$other" 2>/dev/null || true
# Without a window manager the keyboard focus does not come back by itself.
xdotool windowfocus --sync "$window"

# "Career" on the main menu's right page; the book turns (0.7 s) to the career map, the button
# of day 1 at its place at the left and "Play" at the right.
click 750 216
wait_for_button career 82 312
wait_for_button career 689 606
# Day 1, then "Play": the load screen, then the day's briefing with its "Continue".
click 109 312
sleep 0.5
click 749 606
wait_for_button briefing 874 726

# Closing the window asks whether to quit (no window manager is here to send the close request,
# so xclose sends what one would); "yes" ends the program.
"$xclose" "$window" || fail "cannot ask the window to close"
wait_for_button question 364 484
click 422 484
wait_for_end yes

pref="$work/data/Korvel Games/Pralin2/pref.dat"
[ -f "$pref" ] || fail "no pref.dat"
"$prefdump" "$pref" >"$work/pref.txt" || fail "pref.dat is damaged"
grep -q "Zoe" "$work/pref.txt" || fail "the player is not saved: $(cat "$work/pref.txt")"
echo "XvfbMakeRun: passed"
