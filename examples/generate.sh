#!/usr/bin/env bash
# Makes the example pictures and looks of examples/. Everything here is drawn by this script
# (ImageMagick: gradients, plasma fractals, shapes), so it is ours to ship; its output is
# committed, and running it again is only needed to change them.
#   examples/generate.sh [path/to/stampora-batch]     (default: build/src/app/stampora-batch)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
batch=$(realpath -m "${1:-$here/../build/src/app/stampora-batch}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$here"

# Evening hills: a sky gradient, a sun, two ridges of blurred plasma cut by curved outlines.
convert -size 2400x1600 gradient:'#1f3b6e'-'#f3a65a' "$tmp/sky.png"
convert -size 2400x1600 xc:none -fill '#fff3c4' -draw 'circle 1650,900 1650,1010' \
  -blur 0x12 "$tmp/sun.png"
# Plasma scatters every hue; as grey levels (kept in RGB: a grey colorspace would make the
# JPEG grey) mapped onto two greens it reads as grass.
convert -size 2400x1600 -seed 11 plasma: -modulate 100,0 -blur 0x2 \
  +level-colors '#2e4a22','#8a9c4a' "$tmp/far.png"
convert -size 2400x1600 xc:black -fill white \
  -draw "path 'M 0,980 C 500,820 900,1060 1400,930 S 2100,860 2400,1010 L 2400,1600 L 0,1600 Z'" \
  "$tmp/far_mask.png"
convert -size 2400x1600 -seed 23 plasma: -modulate 100,0 -blur 0x1 \
  +level-colors '#142410','#56692a' "$tmp/near.png"
convert -size 2400x1600 xc:black -fill white \
  -draw "path 'M 0,1250 C 700,1080 1100,1330 1700,1180 S 2200,1150 2400,1230 L 2400,1600 L 0,1600 Z'" \
  "$tmp/near_mask.png"
convert "$tmp/sky.png" "$tmp/sun.png" -composite \
  "$tmp/far.png" "$tmp/far_mask.png" -composite \
  "$tmp/near.png" "$tmp/near_mask.png" -composite \
  -sampling-factor 2x2 -quality 88 -strip hills.jpg

# Glass shapes: translucent discs and bars over a soft plasma, portrait.
convert -size 1600x2400 -seed 5 plasma: -modulate 100,0 -blur 0x8 \
  +level-colors '#1a2740','#6a8fb8' \
  -fill '#ff8c4280' -draw 'circle 500,700 500,1050' \
  -fill '#49d6c280' -draw 'circle 1050,1150 1050,1520' \
  -fill '#f5e66f70' -draw 'roundrectangle 250,1500 1350,1800 60,60' \
  -fill '#ffffff40' -draw 'roundrectangle 150,300 700,2150 40,40' \
  -sampling-factor 2x2 -quality 88 -strip shapes.jpg

# Lake at noon: a sky with plasma clouds over water that mirrors it, and a dark shore.
convert -size 2400x900 gradient:'#3f7fc2'-'#b9dcf5' "$tmp/noon.png"
convert -size 2400x900 -seed 3 plasma:grey60-white -blur 0x20 -level 55%,100% "$tmp/clouds.png"
convert "$tmp/noon.png" \( "$tmp/clouds.png" -alpha copy -fill white -colorize 100 \) \
  -composite "$tmp/upper.png"
convert "$tmp/upper.png" -flip -modulate 80,90 -blur 0x3 "$tmp/lower.png"
convert "$tmp/upper.png" "$tmp/lower.png" -append \
  -fill '#2a2a22' -draw "path 'M 0,880 L 600,860 L 1300,905 L 2400,870 L 2400,930 L 0,930 Z'" \
  -sampling-factor 2x2 -quality 88 -strip lake.jpg

# A logo with transparency, for picture watermarks (beside the looks, so that a run on the
# examples/ folder does not take it for a photo).
convert -size 480x160 xc:none -fill '#00000090' -draw 'roundrectangle 0,0 479,159 36,36' \
  -fill white -font DejaVu-Sans-Bold -pointsize 72 -gravity center -annotate +0+0 'Stampora' \
  looks/logo.png

# The looks, made and saved by the command itself.
if [ -x "$batch" ]; then
  # Every size in percent of the picture's short edge: a phone snapshot and a 24-megapixel
  # photo come out alike.
  "$batch" --style shadow --style-percent --text '%filename%' --text-size 4% \
    --anchor bottom-right --save-settings looks/filename-shadow.wmks
  "$batch" --style bevel --style-percent --logo looks/logo.png --logo-size 25% \
    --anchor bottom-right --save-settings looks/logo-bevel.wmks
else
  echo "generate.sh: $batch is not built; the looks were left as they are" >&2
fi
