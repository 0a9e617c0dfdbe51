#!/usr/bin/env bash
# Installs what Stampora needs on Debian 12. Idempotent: when every package is present it only
# asks dpkg and returns. Everything it says goes to standard error.
#   scripts/install-deps.sh             the programs, the tests and the benchmarks
#   scripts/install-deps.sh --programs  only what building and running the two programs needs
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  libexiv2-dev libgif-dev liblcms2-dev libturbojpeg0-dev libtiff-dev libheif-dev libavif-dev
  libpng-dev libwebp-dev
  # the translations: lupdate and lrelease, and Qt's own texts (standard buttons) in German
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  # the text watermark's fallback font
  fonts-dejavu-core
)
if [ "${1:-}" != "--programs" ]; then
  packages+=(
    # tests and benchmarks
    clang libgtest-dev libgmock-dev libbenchmark-dev libjpeg-turbo-progs hyperfine libvips-tools
    # GNU parallel: the README's example of shares on many machines is run as a test
    parallel
    # exiftool: the tests check that other programs read the metadata we write
    libimage-exiftool-perl
    # strace: a test kills the batch command at the one moment its temporary file has a name
    strace
    # headless window tests and screenshots
    xvfb xauth imagemagick
    # the formatter the tree is kept in (scripts/check-format.sh, run by .ci/run)
    clang-format-14
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq >&2
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
