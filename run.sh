#!/usr/bin/env bash
# Builds Stampora (installing what is missing) and runs it.
#   ./run.sh              the program
#   ./run.sh batch ARGS   the headless batch command
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${STAMPORA_BUILD_DIR:-$root/build}
# Only the two programs: the tests and benchmarks are ./test.sh's.
"$root/scripts/build.sh" --programs

if [ "${1:-}" = "batch" ]; then
  shift
  program="$build/src/app/stampora-batch"
else
  program="$build/src/app/stampora"
fi
if [ ! -x "$program" ]; then
  echo "run.sh: the build is ready; $(basename "$program") is not part of it yet." >&2
  exit 0
fi
exec "$program" "$@"
