#!/bin/sh
# Builds the game folders from scratch: the loose one (data/cfg copied into cfg/, the generated
# pictures, image font, sounds, animations and atlas pages beside it) and the packed one
# (loc.pak, data.pak).
#   StageContent.sh TOOLDIR PAKTOOL ANIMGEN DATADIR GAMEDIR PACKEDDIR STAGEDIR
# STAGEDIR receives the pictures that only the atlas packer reads. Only the content folders of
# GAMEDIR are replaced, so that a program placed there stays. CONTENTGEN_LABELS=1 in the
# environment writes each picture's and sequence's name on it, for debugging.
set -eu
tools=$1 paktool=$2 animgen=$3 data=$4 game=$5 packed=$6 stage=$7

for folder in cfg gfx fonts snd mus comix anm; do
    rm -rf "${game:?}/$folder"
done
rm -rf "$packed" "$stage"
mkdir -p "$game/cfg"
cp "$data"/cfg/*.xml "$game/cfg/"
labels=""
[ "${CONTENTGEN_LABELS:-0}" = 1 ] && labels=--labels
"$tools/imagegen" $labels "$data/gen/images.xml" "$game" "$stage"
"$tools/fontgen" "$data/gen/font.xml" "$game"
"$tools/audiogen" "$data/gen/audio.xml" "$game"
"$animgen" $labels "$data/gen/anims.xml" "$game"
"$tools/atlaspack" "$data/gen/atlas.xml" "$stage" "$game"
"$paktool" game "$game" "$packed"
