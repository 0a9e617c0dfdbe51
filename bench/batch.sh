#!/usr/bin/env bash
# Whole-batch throughput: 16 photo-like 12-megapixel JPEGs (each with a camera's EXIF block and
# thumbnail), a text watermark naming the file and a logo, written as JPEG at quality 80.
# Compared in one hyperfine run:
#   floor            djpeg | cjpeg -quality 80 per file: decoding and encoding, nothing else
#   imagemagick      convert drawing the same text and compositing the logo
#   libvips          the vips command line doing the same
#   stampora -j 1    stampora-batch, one picture at a time
#   stampora -j 2    stampora-batch, two pictures at a time
# and prints the time per picture of each. The goal for stampora-batch: -j 1 within 1.3 times
# the floor, -j 2 close to twice as fast as -j 1 on two cores.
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

echo "batch bench: drawing $count pictures of ${width} x ${height} into $data/in" >&2
# One fractal landscape of fine detail with a little grain, as a photo has; the pictures are
# shifted and tinted copies of it, so that no two compress alike.
convert -size ${width}x${height} -seed 7 plasma:'#4a6a8a'-'#c8b070' -blur 0x0.8 \
  -modulate 100,70 -attenuate 0.4 +noise Gaussian "$data/base.ppm"
cat >"$data/exif.py" <<'EOF'
# Puts an EXIF block (IFD0, the Exif IFD, IFD1 with a JPEG thumbnail) after the SOI of a JPEG.
import struct, sys
path, thumb_path, w, h = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
jpeg, thumb = open(path, 'rb').read(), open(thumb_path, 'rb').read()

def ifd(entries, extra_at, next_ifd):
    # entries: (tag, type, count, bytes); values over 4 bytes go to the data area at extra_at.
    head, data = struct.pack('<H', len(entries)), b''
    for tag, typ, count, value in sorted(entries):
        if len(value) <= 4:
            head += struct.pack('<HHI', tag, typ, count) + value.ljust(4, b'\0')
        else:
            head += struct.pack('<HHII', tag, typ, count, extra_at + len(data))
            data += value + (b'\0' if len(value) % 2 else b'')
    return head + struct.pack('<I', next_ifd) + data

def size(entries):
    return 2 + 12 * len(entries) + 4 + sum(len(v) + len(v) % 2 for *_, v in entries if len(v) > 4)

def ascii(text):
    return (2, len(text) + 1, text.encode() + b'\0')

short = lambda v: (3, 1, struct.pack('<H', v))
long_ = lambda v: (4, 1, struct.pack('<I', v))
rational = lambda n, d: (5, 1, struct.pack('<II', n, d))
ifd0 = [(0x10F, *ascii('Bench Camera')), (0x110, *ascii('BC-12')), (0x112, *short(1)),
        (0x11A, *rational(72, 1)), (0x11B, *rational(72, 1)), (0x128, *short(2)),
        (0x131, *ascii('Firmware 1.0')), (0x132, *ascii('2024:05:01 10:00:00')),
        (0x8769, *long_(0))]
exif = [(0x9003, *ascii('2024:05:01 10:00:00')), (0xA002, *long_(w)), (0xA003, *long_(h))]
ifd1 = [(0x103, *short(6)), (0x201, *long_(0)), (0x202, *long_(len(thumb)))]
at0 = 8
at_exif = at0 + size(ifd0)
at1 = at_exif + size(exif)
at_thumb = at1 + size(ifd1)
ifd0[-1] = (0x8769, *long_(at_exif))
ifd1[1] = (0x201, *long_(at_thumb))
tiff = (b'II*\0' + struct.pack('<I', at0) + ifd(ifd0, at0 + 2 + 12 * len(ifd0) + 4, at1)
        + ifd(exif, at_exif + 2 + 12 * len(exif) + 4, 0)
        + ifd(ifd1, at1 + 2 + 12 * len(ifd1) + 4, 0) + thumb)
payload = b'Exif\0\0' + tiff
segment = b'\xFF\xE1' + struct.pack('>H', len(payload) + 2) + payload
open(path, 'wb').write(jpeg[:2] + segment + jpeg[2:])
EOF
for i in $(seq 0 $((count - 1))); do
  name=$(printf 'photo_%02d.jpg' "$i")
  convert "$data/base.ppm" -roll +$((i * 233))+$((i * 171)) -modulate 100,100,$((80 + i * 3)) \
    -sampling-factor 2x2 -quality 92 "$data/in/$name"
  convert -define jpeg:size=320x240 "$data/in/$name" -thumbnail 160x120 -strip "$data/thumb.jpg"
  python3 "$data/exif.py" "$data/in/$name" "$data/thumb.jpg" $width $height
done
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
  --prepare "$(prepare magick)" -n "imagemagick" "sh $data/magick.sh" \
  --prepare "$(prepare vips)" -n "libvips" "sh $data/vips.sh" \
  --prepare "$(prepare j1)" -n "stampora -j 1" \
  "$batch --quiet -j 1 -s $data/look.wmks -o $data/out/j1 $data/in" \
  --prepare "$(prepare j2)" -n "stampora -j 2" \
  "$batch --quiet -j 2 -s $data/look.wmks -o $data/out/j2 $data/in"

python3 - "$data/result.json" "$count" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))['results']
count = int(sys.argv[2])
per = {r['command']: r['mean'] / count * 1000 for r in results}
floor = per.get('floor (djpeg | cjpeg)')
print(f"\n{'':24}{'ms per picture':>16}{'x floor':>10}")
for name, ms in per.items():
    print(f"{name:24}{ms:16.0f}{ms / floor:10.2f}")
if 'stampora -j 1' in per and 'stampora -j 2' in per:
    print(f"\nstampora -j 2 speed-up over -j 1: {per['stampora -j 1'] / per['stampora -j 2']:.2f}x")
EOF
