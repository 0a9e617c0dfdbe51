#!/usr/bin/env bash
# Builds with AddressSanitizer + UndefinedBehaviorSanitizer (or ThreadSanitizer with --tsan)
# and runs every test. Separate from ./test.sh: slower, run by hand before submitting work
# that touches memory or threads.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=asan
[ "${1:-}" = "--tsan" ] && preset=tsan
"$root/scripts/install-deps.sh"
cmake --preset "$preset" -S "$root" >/dev/null
cmake --build "$root/build-$preset" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Qt itself is not built with ThreadSanitizer: tests/tsan.supp says what of it is suppressed and
# why. The longest history keeps both stacks of a report, which the suppressions need.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:history_size=7:suppressions=$root/tests/tsan.supp}
ctest --test-dir "$root/build-$preset" --output-on-failure -j "$(nproc)"
