#!/usr/bin/env bash
# Draws the ready-made mask pictures of the Mask style (greyscale PNG, 512 × 512): white lets
# the picture show, black covers it with the mask colour. Run from anywhere; needs ImageMagick
# (installed by scripts/install-deps.sh). The output is committed beside this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
common=(-colorspace Gray -depth 8 -define png:color-type=0 -strip)

convert -size 512x512 xc:black -fill white -draw "ellipse 256,256 190,190 0,360" \
  -blur 0x40 "${common[@]}" 01_soft_oval.png
convert -size 512x512 xc:black -fill white -draw "roundrectangle 40,40 471,471 48,48" \
  -blur 0x6 "${common[@]}" 02_rounded_frame.png
convert -size 512x512 xc:black -fill white -draw "circle 256,256 256,40" \
  "${common[@]}" 03_circle.png
