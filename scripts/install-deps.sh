#!/usr/bin/env bash
# Installs everything Stampora needs to build, test and benchmark on Debian 12.
# Idempotent: when every package is present it only asks dpkg and returns.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev
  libexiv2-dev libgif-dev liblcms2-dev libturbojpeg0-dev libtiff-dev libheif-dev libavif-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libjpeg-turbo-progs hyperfine libvips-tools
  # GNU parallel: the README's example of shares on many machines is run as a test
  parallel
  # exiftool: the tests check that other programs read the metadata we write
  libimage-exiftool-perl
  # headless window tests, screenshots and the fonts tests rely on
  xvfb xauth imagemagick fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
