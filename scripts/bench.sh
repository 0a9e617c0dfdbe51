#!/usr/bin/env bash
# Runs the benchmarks: the in-process codec kernels, then whole-process decode and encode of a
# 12-megapixel JPEG through Stampora's codec against the plain djpeg and cjpeg tools, then the
# stack blur and the drop shadow on 12-megapixel pictures.
# Separate from ./test.sh. Fixtures go to a temporary folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${STAMPORA_BENCH_BUILD_DIR:-$root/build-release}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target codec_cli codec_bench effects_bench render_bench

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cli="$build/bench/codec_cli"
"$cli" fixture "$root/tests/data/iptc_fujifilm_s1pro.jpg" "$data/big.ppm" "$data/srgb.icc"
cjpeg -quality 92 -icc "$data/srgb.icc" -outfile "$data/big.jpg" "$data/big.ppm"
# The same picture with a wide-gamut profile, to time a real colour transform.
djpeg -icc "$data/adobergb.icc" -outfile /dev/null "$root/tests/data/adobergb_canon_eos_7d.jpg"
cjpeg -quality 92 -icc "$data/adobergb.icc" -outfile "$data/big_adobergb.jpg" "$data/big.ppm"
echo "fixture: $(stat -c %s "$data/big.jpg") bytes, 4000 x 3000"

STAMPORA_BENCH_DATA="$data" "$build/bench/codec_bench" "$@"

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 --runs 15 \
    -n "djpeg" "djpeg -outfile /dev/null $data/big.jpg" \
    -n "stampora decode" "$cli decode $data/big.jpg"
  hyperfine -N --warmup 2 --runs 15 \
    -n "cjpeg" "cjpeg -quality 80 -outfile $data/cjpeg.jpg $data/big.ppm" \
    -n "stampora encode" "$cli encode $data/big.ppm $data/stampora.jpg 80"
fi

"$build/bench/effects_bench"
"$build/bench/render_bench"
