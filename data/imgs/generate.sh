#!/usr/bin/env bash
# Draws the ready-made watermark pictures of the picture editor (PNG with transparency). Run from
# anywhere; needs ImageMagick and the DejaVu fonts (installed by scripts/install-deps.sh). The
# output is committed beside this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
fonts=/usr/share/fonts/truetype/dejavu
bold=$fonts/DejaVuSans-Bold.ttf
serif=$fonts/DejaVuSerif-BoldItalic.ttf
common=(-depth 8 -define png:color-type=6 -strip)

# A white mark with a soft dark halo reads on light and dark photos alike.
halo() { # in out
  convert "$1" \( +clone -background black -shadow 60x6+0+0 \) +swap -background none \
    -layers merge +repage "${common[@]}" "$2"
}

symbol() { # glyph out
  convert -size 400x400 xc:none -font "$bold" -pointsize 360 -fill 'rgba(255,255,255,0.85)' \
    -gravity center -annotate +0+10 "$1" /tmp/stampora_imgs_$$.png
  halo /tmp/stampora_imgs_$$.png "$2"
}

# A rubber stamp: the word in a double frame, in ink with a little transparency.
stamp() { # word colour out
  convert -size 760x240 xc:none -fill none -stroke "$2" -strokewidth 14 \
    -draw "roundrectangle 12,12 747,227 26,26" -strokewidth 5 \
    -draw "roundrectangle 34,34 725,205 14,14" -stroke none -fill "$2" -font "$bold" \
    -pointsize 130 -gravity center -annotate +0+4 "$1" "${common[@]}" "$3"
}

symbol "©" 01_copyright.png
symbol "®" 02_registered.png
stamp SAMPLE 'rgba(200,30,30,0.8)' 03_sample.png
stamp DRAFT 'rgba(200,30,30,0.8)' 04_draft.png
stamp PROOF 'rgba(30,70,190,0.8)' 05_proof.png

# A simple camera: body, viewfinder hump, lens rings and a flash.
convert -size 480x360 xc:none -fill 'rgba(255,255,255,0.9)' \
  -draw "roundrectangle 150,40 330,110 18,18" \
  -draw "roundrectangle 30,80 450,320 36,36" \
  -fill none -stroke 'rgba(40,40,40,0.9)' -strokewidth 16 -draw "circle 240,200 240,110" \
  -strokewidth 8 -draw "circle 240,200 240,145" \
  -stroke none -fill 'rgba(40,40,40,0.9)' -draw "roundrectangle 360,110 420,140 8,8" \
  /tmp/stampora_imgs_$$.png
halo /tmp/stampora_imgs_$$.png 06_camera.png

# A handwritten-looking signature: a flowing stroke and an underline flourish.
convert -size 640x260 xc:none -fill none -stroke 'rgba(20,30,90,0.9)' -strokewidth 7 \
  -draw "stroke-linecap round stroke-linejoin round path 'M 40,170 C 70,40 120,40 110,120 \
    C 100,200 60,210 90,150 C 120,90 170,80 180,150 C 185,200 200,120 230,110 \
    C 260,100 250,170 280,160 C 310,150 310,90 340,100 C 370,110 350,170 380,160 \
    C 410,150 420,100 450,110 C 480,120 460,170 500,150 C 540,130 560,100 600,90'" \
  -strokewidth 5 -draw "stroke-linecap round path 'M 60,215 C 200,190 420,200 590,180'" \
  "${common[@]}" 07_signature.png

# A diagonal band with a word, for covering a whole picture.
convert -size 900x260 xc:none -fill 'rgba(255,255,255,0.45)' -draw "rectangle 0,40 899,219" \
  -font "$bold" -pointsize 110 -gravity center \
  -fill 'rgba(30,30,30,0.6)' -annotate +0+0 "PREVIEW" -background none -rotate -30 +repage \
  "${common[@]}" 08_diagonal_band.png

rm -f /tmp/stampora_imgs_$$.png
