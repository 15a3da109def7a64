#!/bin/sh
# Manifests that a generator must refuse with an error and without writing outside its folder:
# content paths that climb out of the output folder or are absolute, malformed colours and
# sizes, unknown shapes and waves, and text that is no XML.
#   BadManifests.sh TOOLDIR WORKDIR
set -u
tools=$1 work=$2
rm -rf "$work"
mkdir -p "$work/out"
failures=0

# expect_refused TOOL MANIFEST-TEXT
expect_refused() {
    printf '%s\n' "$2" > "$work/manifest.xml"
    if "$tools/$1" "$work/manifest.xml" "$work/out" 2>/dev/null; then
        echo "FAILED: $1 accepted: $2"
        failures=$((failures + 1))
    fi
}

expect_refused imagegen '<images><image file="..\escape.png" width="4" height="4"/></images>'
expect_refused imagegen '<images><image file="gfx\..\..\escape.png" width="4" height="4"/></images>'
expect_refused imagegen "<images><image file=\"$work/absolute.png\" width=\"4\" height=\"4\"/></images>"
expect_refused imagegen '<images><image file="gfx\a.png" width="4" height="4" fill="12345"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="0" height="4"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="4" height="4" shape="hexagon"/></images>'
expect_refused imagegen '<images><series file="gfx\a.png" from="0" to="3" width="4" height="4"/></images>'
expect_refused imagegen '<images><image'
expect_refused imagegen '<images><series file="gfx\a%02d.png" from="0" to="1" width="4" height="4" vary="wobble"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="4" height="4" shape="grid" cols="2" rows="2"><cell col="2" row="0"/></image></images>'
# Drawn scenes: an unknown scene, parameters out of range, words not in the list, bad colours.
expect_refused imagegen '<images><image file="gfx\a.png" width="8" height="8" draw="teapot"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="8" height="8" draw="cafe_front" cafe="7"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="8" height="8" draw="briefing" day="x"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="8" height="8" draw="icon" icon="rocket"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="8" height="8" draw="icon" icon="coin" grey="2"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="8" height="8" draw="button" fill="red"/></images>'
expect_refused imagegen '<images><image file="gfx\a.png" width="8" height="8" shape="grid" cols="1" rows="1"><cell col="0" row="0" draw="panel" scene="kitchen"/></image></images>'
expect_refused fontgen '<fonts><font desc="..\escape.txt" image="fonts\d.png" chars="0"/></fonts>'
expect_refused fontgen '<fonts><font desc="fonts\d.txt" image="fonts\d.png" chars=""/></fonts>'
expect_refused audiogen '<audio><sound file="..\escape.wav"><note ms="10"/></sound></audio>'
expect_refused audiogen '<audio><sound file="snd\a.wav" wave="organ"><note ms="10"/></sound></audio>'
expect_refused audiogen '<audio><track file="mus\a.wav" seconds="60" root="220"/></audio>'

if [ -e "$work/escape.png" ] || [ -e "$work/absolute.png" ] || [ -e "$work/escape.txt" ] ||
   [ -e "$work/escape.wav" ] || [ -e "$(dirname "$work")/escape.png" ]; then
    echo "FAILED: a file was written outside the output folder"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every bad manifest was refused"
exit "$failures"
