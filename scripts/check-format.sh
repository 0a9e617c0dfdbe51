#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says, by Debian 12's
# clang-format 14: other versions lay out a few constructs differently, so the check asks for
# this one by name and a file formatted by it passes everywhere.
#   scripts/check-format.sh        name the files that differ; exit 1 if there are any
#   scripts/check-format.sh --fix  format them in place
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

format=clang-format-14
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format is missing; scripts/install-deps.sh installs it" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- 'src/*.h' 'src/*.cpp' 'tests/*.h' 'tests/*.cpp' \
                                     'bench/*.h' 'bench/*.cpp' 'fuzz/*.h' 'fuzz/*.cpp')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi

mapfile -t drifted < <(for f in "${files[@]}"; do
  "$format" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ ${#drifted[@]} -gt 0 ]; then
  echo "check-format: ${#drifted[@]} file(s) differ from .clang-format:" >&2
  printf '  %s\n' "${drifted[@]}" >&2
  echo "check-format: run scripts/check-format.sh --fix (or git clang-format-14 on a change)" >&2
  exit 1
fi
