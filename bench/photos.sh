#!/usr/bin/env bash
# Draws the photo-like pictures the whole-batch benchmarks work on:
#   bench/photos.sh OUT COUNT
# COUNT JPEGs of 4000 x 3000 (12 megapixels, quality 92, 4:2:0) named photo_00.jpg …, each with
# a camera's EXIF block (IFD0, the Exif IFD and a 160 x 120 JPEG thumbnail in IFD1).
set -euo pipefail
out=$1
count=$2
width=4000
height=3000
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "bench: drawing $count pictures of ${width} x ${height} into $out" >&2
# One fractal landscape of fine detail with a little grain, as a photo has; the pictures are
# shifted and tinted copies of it, so that no two compress alike.
convert -size ${width}x${height} -seed 7 plasma:'#4a6a8a'-'#c8b070' -blur 0x0.8 \
  -modulate 100,70 -attenuate 0.4 +noise Gaussian "$work/base.ppm"
cat >"$work/exif.py" <<'EOF'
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
  convert "$work/base.ppm" -roll +$((i * 233))+$((i * 171)) -modulate 100,100,$((80 + i * 3)) \
    -sampling-factor 2x2 -quality 92 "$out/$name"
  convert -define jpeg:size=320x240 "$out/$name" -thumbnail 160x120 -strip "$work/thumb.jpg"
  python3 "$work/exif.py" "$out/$name" "$work/thumb.jpg" $width $height
done
