#!/bin/sh
# Pictures carry no generator text: two entries that differ only in their file names give the same
# bytes, unless --labels asks for each picture's name to be written on it (then they differ). The
# shipped manifest writes text only where the picture is text: a counter's single digit.
#   NoLabels.sh TOOLDIR WORKDIR MANIFEST
set -u
tools=$1 work=$2 manifest=$3
rm -rf "$work"
mkdir -p "$work"
failures=0

cat > "$work/twins.xml" <<'XML'
<images>
  <image file="gfx\first.png" width="96" height="48" draw="button" fill="FFC98B4E"/>
  <image file="gfx\second.png" width="96" height="48" draw="button" fill="FFC98B4E"/>
  <image file="gfx\third.png" width="96" height="48" shape="round" fill="FF5AA050"/>
  <image file="gfx\fourth.png" width="96" height="48" shape="round" fill="FF5AA050"/>
</images>
XML
"$tools/imagegen" "$work/twins.xml" "$work/plain" || failures=$((failures + 1))
"$tools/imagegen" --labels "$work/twins.xml" "$work/labelled" || failures=$((failures + 1))
for pair in "first second" "third fourth"; do
    set -- $pair
    if ! cmp -s "$work/plain/gfx/$1.png" "$work/plain/gfx/$2.png"; then
        echo "FAILED: $1.png and $2.png differ without --labels: a name is written on them"
        failures=$((failures + 1))
    fi
    if cmp -s "$work/labelled/gfx/$1.png" "$work/labelled/gfx/$2.png"; then
        echo "FAILED: --labels did not write the names on $1.png and $2.png"
        failures=$((failures + 1))
    fi
done

texts=$(grep -o 'label="[^"]*"' "$manifest" | grep -v '^label="[0-9]"$')
if [ -n "$texts" ]; then
    echo "FAILED: the shipped manifest writes text on pictures: $texts"
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "no picture carries a name unless asked"
exit "$failures"
