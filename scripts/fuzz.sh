#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a while.
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     default: 600 s, every target
# Corpora are kept in build-fuzz/corpus/<target>, seeded from tests/data; findings are written
# to build-fuzz/findings/. Separate from ./test.sh.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_decode fuzz_metadata fuzz_heif_boxes fuzz_value_reader fuzz_path_text fuzz_look_file)

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSTAMPORA_FUZZ=ON -DBUILD_TESTING=OFF -DSTAMPORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$build/findings"
export QT_QPA_PLATFORM=offscreen
# Undefined behaviour is a finding like a crash: stopped at, and kept as an artifact, rather than
# printed and lost in the output that is cut to its last lines.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  if [ ! -d "$corpus" ]; then
    mkdir -p "$corpus"
    find "$root/tests/data" "$root/fuzz/seeds" -type f \( -name '*.jpg' -o -name '*.png' \
      -o -name '*.gif' -o -name '*.tif' -o -name '*.bmp' -o -name '*.ico' -o -name '*.webp' \
      -o -name '*.heic' -o -name '*.avif' -o -name '*.wmks' \) -size -1M -exec cp {} "$corpus/" \;
  fi
  echo "== $target for $seconds s"
  "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -max_len=1048576 \
    -rss_limit_mb=4096 -timeout=20 -artifact_prefix="$build/findings/$target-" \
    -print_final_stats=1 2>&1 | tail -n 25
done
