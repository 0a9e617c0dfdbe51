#!/usr/bin/env bash
# Installs what is missing, then configures and builds Stampora into build/ (or $STAMPORA_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${STAMPORA_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"

if [ ! -f "$build/build.ninja" ] || [ -n "${STAMPORA_WERROR:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE="${STAMPORA_BUILD_TYPE:-RelWithDebInfo}" \
    -DSTAMPORA_WERROR="${STAMPORA_WERROR:-OFF}" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
