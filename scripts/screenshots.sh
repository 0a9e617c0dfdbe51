#!/usr/bin/env bash
# Builds Stampora if needed, starts it on a virtual display and lets it walk through a typical
# use (three pictures from examples/, Resize to a long edge, Shadow on, a text watermark sized
# to the picture at the bottom right, the
# generation panel, the About box, the three dialogs), saving a PNG picture of the window at
# each step into docs/screenshots/, and the watermark step once more in German.
#   scripts/screenshots.sh [output folder]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${STAMPORA_BUILD_DIR:-$root/build}
out=${1:-$root/docs/screenshots}
program="$build/src/app/stampora"

if [ ! -x "$program" ]; then
  "$root/scripts/build.sh"
fi
if ! command -v xvfb-run >/dev/null; then
  "$root/scripts/install-deps.sh"
fi

mkdir -p "$out"
# A fixed screen and scale, so that the pictures look the same wherever they are made.
export QT_QPA_PLATFORM=xcb
export QT_SCALE_FACTOR=1
export QT_LOGGING_RULES="qt.qpa.*=false"
# The example pictures carry no tags; the information dialog shows a fixture's.
export STAMPORA_TOUR_INFO_PICTURE="$root/tests/data/orientation_6.jpg"
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$program" --screenshot-tour "$out" \
  "$root/examples/hills.jpg" "$root/examples/lake.jpg" "$root/examples/shapes.jpg"
# The window in German, for the manual's section on languages.
german=$(mktemp -d)
trap 'rm -rf "$german"' EXIT
LANGUAGE=de xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" \
  "$program" --screenshot-tour "$german" \
  "$root/examples/hills.jpg" "$root/examples/lake.jpg" "$root/examples/shapes.jpg"
cp "$german/03-watermark.png" "$out/de-03-watermark.png"
echo "screenshots: written into $out"
