#!/usr/bin/env bash
# The web export, the most common batch there is: 12-megapixel JPEGs resized to fit 2048 x 1536
# and saved at quality 80, metadata kept. Compared in one hyperfine run:
#   stampora -j 1          stampora-batch with a look holding only the Resize style (letter-box
#                          fit, 2048 x 1536), one picture at a time
#   vipsthumbnail          vipsthumbnail --size 2048x1536 (shrink-on-load, then Lanczos 3), as
#                          it runs by default (a thread per core)
#   vipsthumbnail 1 thread the same with VIPS_CONCURRENCY=1
#   imagemagick            convert -resize 2048x1536 -quality 80, file by file
# and prints the time per picture of each. The goal: stampora -j 1 no slower than vipsthumbnail.
#   bench/resize.sh         STAMPORA_BENCH_BUILD_DIR: the Release build folder (build-release);
#                           STAMPORA_BENCH_PICTURES (16) and STAMPORA_BENCH_RUNS (5);
#                           STAMPORA_BENCH_BEFORE: another stampora-batch to time beside this one
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${STAMPORA_BENCH_BUILD_DIR:-$root/build-release}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DSTAMPORA_BENCH=ON >/dev/null
cmake --build "$build" --target stampora-batch look_cli
batch="$build/src/app/stampora-batch"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
count=${STAMPORA_BENCH_PICTURES:-16}
"$root/bench/photos.sh" "$data/in" "$count"
"$build/bench/look_cli" resize 2048 1536 fit "$data/web.wmks"

prepare() { echo "rm -rf '$data/out/$1' && mkdir -p '$data/out/$1'"; }
commands=(
  --prepare "$(prepare j1)" -n "stampora -j 1"
  "$batch --quiet -j 1 -s $data/web.wmks -o $data/out/j1 $data/in"
)
if [ -n "${STAMPORA_BENCH_BEFORE:-}" ]; then
  commands+=(
    --prepare "$(prepare before)" -n "stampora -j 1 (before)"
    "$STAMPORA_BENCH_BEFORE --quiet -j 1 -s $data/web.wmks -o $data/out/before $data/in"
  )
fi
commands+=(
  --prepare "$(prepare vips)" -n "vipsthumbnail"
  "vipsthumbnail --size 2048x1536 -o '$data/out/vips/%s.jpg[Q=80]' $data/in/*.jpg"
  --prepare "$(prepare vips1)" -n "vipsthumbnail 1 thread"
  "VIPS_CONCURRENCY=1 vipsthumbnail --size 2048x1536 -o '$data/out/vips1/%s.jpg[Q=80]' $data/in/*.jpg"
  --prepare "$(prepare magick)" -n "imagemagick"
  "for f in $data/in/*.jpg; do convert \$f -resize 2048x1536 -quality 80 $data/out/magick/\${f##*/}; done"
)
hyperfine --warmup 1 --runs "${STAMPORA_BENCH_RUNS:-5}" --export-json "$data/result.json" \
  "${commands[@]}"

# Every tool wrote every picture at the size asked.
for tool in j1 vips magick; do
  n=$(find "$data/out/$tool" -name '*.jpg' | wc -l)
  size=$(identify -format '%wx%h\n' "$data/out/$tool"/*.jpg | sort -u | tr '\n' ' ')
  echo "$tool: $n pictures, $size" >&2
done

python3 "$root/bench/per_picture.py" "$data/result.json" "$count" vipsthumbnail
