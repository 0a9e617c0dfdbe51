#!/usr/bin/env bash
# Whole-batch throughput: 16 photo-like 12-megapixel JPEGs (each with a camera's EXIF block and
# thumbnail), a text watermark naming the file and a logo, written as JPEG at quality 80.
# Compared in one hyperfine run:
#   floor            djpeg | cjpeg -quality 80 per file: decoding and encoding, nothing else
#   floor, 2 at once the same as two pipelines side by side, each on half of the files
#   imagemagick      convert drawing the same text and compositing the logo
#   libvips          the vips command line doing the same
#   stampora -j 1    stampora-batch, one picture at a time
#   stampora -j 2    stampora-batch, two pictures at a time
# and prints the time per picture of each. The goal for stampora-batch: -j 1 within 1.3 times
# the floor, and -j 2 scaling over -j 1 at least as well as two pipelines scale over one.
#   bench/batch.sh          STAMPORA_BENCH_BUILD_DIR: the Release build folder (build-release);
#                           STAMPORA_BENCH_PICTURES (16) and STAMPORA_BENCH_RUNS (5) for a quick look
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${STAMPORA_BENCH_BUILD_DIR:-$root/build-release}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DSTAMPORA_BENCH=OFF >/dev/null
cmake --build "$build" --target stampora-batch
batch="$build/src/app/stampora-batch"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/in" "$data/out"
count=${STAMPORA_BENCH_PICTURES:-16}
width=4000
height=3000
font=DejaVu-Sans
fontfile=$(fc-match -f '%{file}' 'DejaVu Sans')
text_size=96

"$root/bench/photos.sh" "$data/in" "$count"
# The logo: white lettering on a translucent rounded plate.
convert -size 600x200 xc:none -fill '#00000090' -draw 'roundrectangle 0,0 599,199 40,40' \
  -fill white -font "$font" -pointsize 90 -gravity center -annotate +0+0 'Stampora' \
  "$data/logo.png"
logo_x=$((width - 600 - 10))
logo_y=$((height - 200 - 10))

# The same look for stampora-batch: the file's name at the bottom left, the logo at the bottom
# right (--anchor applies to the watermarks added by the same command).
"$batch" --text '© %filename%' --text-size $text_size --anchor bottom-left \
  --save-settings "$data/text.wmks"
"$batch" -s "$data/text.wmks" --logo "$data/logo.png" --anchor bottom-right \
  --save-settings "$data/look.wmks"
"$batch" -s "$data/look.wmks" --describe | sed -n '/Watermarks/,$p' >&2

# Two pipelines side by side, each on half of the files: what the plain tools gain from a second
# core.
cat >"$data/floor2.sh" <<EOF
set -- "$data"/in/*.jpg
half=\$(( (\$# + 1) / 2 ))
i=0
for f in "\$@"; do
  i=\$((i + 1))
  if [ \$i -le \$half ]; then first="\$first \$f"; else second="\$second \$f"; fi
done
(for f in \$first; do djpeg "\$f" | cjpeg -quality 80 >"$data/out/floor2/\${f##*/}"; done) &
for f in \$second; do djpeg "\$f" | cjpeg -quality 80 >"$data/out/floor2/\${f##*/}"; done
wait
EOF
cat >"$data/floor.sh" <<EOF
for f in "$data"/in/*.jpg; do
  djpeg "\$f" | cjpeg -quality 80 >"$data/out/floor/\${f##*/}"
done
EOF
cat >"$data/magick.sh" <<EOF
for f in "$data"/in/*.jpg; do
  n=\${f##*/}
  convert "\$f" -font $font -pointsize $text_size -fill white -undercolor '#00000080' \\
    -gravity southwest -annotate +10+10 "© \$n" \\
    "$data/logo.png" -gravity southeast -geometry +10+10 -composite \\
    -quality 80 "$data/out/magick/\$n"
done
EOF
# libvips: the text rendered as a small white RGBA overlay, then one composite lays the logo and
# the overlay on the photo, straight into the JPEG (the alpha of the opaque result is dropped on
# saving). White text without the plate: the plate would take more steps than the rest together.
cat >"$data/vips.sh" <<EOF
t="$data/out/vips-tmp"
mkdir -p "\$t"
for f in "$data"/in/*.jpg; do
  n=\${f##*/}
  vips text "\$t/overlay.v" "<span foreground=\"white\">© \$n</span>" --rgba --dpi 72 \\
    --fontfile "$fontfile" --font "DejaVu Sans $text_size"
  h=\$(vipsheader -f height "\$t/overlay.v")
  vips composite "\$f $data/logo.png \$t/overlay.v" "$data/out/vips/\$n[Q=80]" "2 2" \\
    --x "$logo_x 10" --y "$logo_y \$(( $height - 10 - h ))"
done
rm -rf "\$t"
EOF

prepare() { echo "rm -rf '$data/out/$1' && mkdir -p '$data/out/$1'"; }
hyperfine --warmup 1 --runs "${STAMPORA_BENCH_RUNS:-5}" --export-json "$data/result.json" \
  --prepare "$(prepare floor)" -n "floor (djpeg | cjpeg)" "sh $data/floor.sh" \
  --prepare "$(prepare floor2)" -n "floor, 2 at once" "sh $data/floor2.sh" \
  --prepare "$(prepare magick)" -n "imagemagick" "sh $data/magick.sh" \
  --prepare "$(prepare vips)" -n "libvips" "sh $data/vips.sh" \
  --prepare "$(prepare j1)" -n "stampora -j 1" \
  "$batch --quiet -j 1 -s $data/look.wmks -o $data/out/j1 $data/in" \
  --prepare "$(prepare j2)" -n "stampora -j 2" \
  "$batch --quiet -j 2 -s $data/look.wmks -o $data/out/j2 $data/in"

python3 "$root/bench/per_picture.py" "$data/result.json" "$count" "floor (djpeg | cjpeg)" floor
