#!/usr/bin/env bash
# Installs what is missing, then configures and builds Stampora into build/ (or $STAMPORA_BUILD_DIR).
# The build's progress goes to standard error, so that standard output stays the programs' own.
#   scripts/build.sh             everything: the programs, the tests and the benchmarks
#   scripts/build.sh --programs  only stampora and stampora-batch, and only what they need
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${STAMPORA_BUILD_DIR:-$root/build}
programs=
[ "${1:-}" = "--programs" ] && programs=1

if [ -n "$programs" ]; then
  "$root/scripts/install-deps.sh" --programs
else
  "$root/scripts/install-deps.sh"
fi

configure=()
if [ ! -f "$build/build.ninja" ] || [ -n "${STAMPORA_WERROR:-}" ]; then
  configure=(-DCMAKE_BUILD_TYPE="${STAMPORA_BUILD_TYPE:-RelWithDebInfo}"
             -DSTAMPORA_WERROR="${STAMPORA_WERROR:-OFF}")
  # A first build for the programs alone leaves out the tests, whose libraries are not there.
  if [ -n "$programs" ]; then
    configure+=(-DBUILD_TESTING=OFF -DSTAMPORA_BENCH=OFF)
  fi
fi
# A build made for the programs alone gets its tests and benchmarks when they are asked for.
if [ -z "$programs" ] && [ -f "$build/CMakeCache.txt" ] &&
  grep -q '^BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt"; then
  configure+=(-DBUILD_TESTING=ON -DSTAMPORA_BENCH=ON)
fi
if [ ${#configure[@]} -gt 0 ]; then
  cmake -S "$root" -B "$build" -G Ninja "${configure[@]}" >&2
fi
if [ -n "$programs" ]; then
  cmake --build "$build" -j "$(nproc)" --target stampora stampora-batch >&2
else
  cmake --build "$build" -j "$(nproc)" >&2
fi
