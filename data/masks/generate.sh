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
convert -size 512x512 xc:black -fill white -draw "rectangle 56,56 455,455" -blur 0x28 \
  "${common[@]}" 04_soft_rectangle.png

# Torn paper: a jagged outline from a seeded random walk along the four edges, so that the
# same script always draws the same edge.
torn=$(awk 'BEGIN { srand(7); inset = 46; n = 120; s = 512 - 2 * inset; pts = ""
  for (side = 0; side < 4; side++)
    for (i = 0; i < n; i++) {
      t = i / n; d = (rand() - 0.5) * 10 + sin(i * 0.7 + side) * 4
      if (i % 9 == 0) d += (rand() - 0.5) * 22
      if (side == 0) { x = inset + t * s; y = inset + d }
      if (side == 1) { x = 512 - inset + d; y = inset + t * s }
      if (side == 2) { x = 512 - inset - t * s; y = 512 - inset + d }
      if (side == 3) { x = inset + d; y = 512 - inset - t * s }
      pts = pts sprintf("%.1f,%.1f ", x, y)
    }
  print pts }')
convert -size 512x512 xc:black -fill white -draw "polygon $torn" -blur 0x0.7 \
  "${common[@]}" 05_torn_paper.png

# Brush strokes: horizontal strokes of seeded random lengths, shorter near the top and bottom.
strokes=$(awk 'BEGIN { srand(3)
  for (y = 64; y <= 448; y += 7) {
    a = 56 + rand() * 40; b = 456 - rand() * 40
    if (y < 90 || y > 422) { a += rand() * 60; b -= rand() * 60 }
    printf "line %d,%d %d,%d ", a, y + (rand() - 0.5) * 3, b, y + (rand() - 0.5) * 3
  } }')
convert -size 512x512 xc:black -stroke white -strokewidth 9 \
  -draw "stroke-linecap round $strokes" -motion-blur 0x6+0 -level 20%,80% \
  "${common[@]}" 06_brush_border.png

holes=$(awk 'BEGIN { for (x = 25; x < 480; x += 40)
  printf "roundrectangle %d,24 %d,52 4,4 roundrectangle %d,460 %d,488 4,4 ", x, x + 22, x, x + 22 }')
convert -size 512x512 xc:black -fill white -draw "roundrectangle 24,84 487,427 6,6 $holes" \
  "${common[@]}" 07_film_strip.png

convert -size 512x512 xc:black -fill white -draw "path 'M 256,448 C 130,352 44,276 56,184 \
  C 66,100 180,62 256,150 C 332,62 446,100 456,184 C 468,276 382,352 256,448 Z'" -blur 0x4 \
  "${common[@]}" 08_heart.png

convert -size 512x512 xc:black -fill white -draw "rectangle 0,110 511,401" -blur 0x18 \
  "${common[@]}" 09_soft_band.png
