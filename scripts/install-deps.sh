#!/usr/bin/env bash
# Installs the Debian packages the kit needs to build and test.
# Fast when everything is present: apt is only touched for missing packages.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the kit links
  libopencv-dev libprotobuf-dev libpng-dev libjpeg-dev libtiff-dev libgif-dev
  zlib1g-dev libjsoncpp-dev libssl-dev libfreetype-dev libopenjp2-7-dev uuid-dev libre2-dev
  # the stand-in PDF reader (platform/solvane)
  libpoppler-cpp-dev libqpdf-dev
  # the one-dimensional and DataBar classification benchmarks' comparison scanner
  libzbar-dev
  # the barcode detector the zone locator tests and benchmark compare with
  libopencv-contrib-dev
  # tools that make test data
  zint qrencode dmtx-utils imagemagick libtiff-tools poppler-utils qpdf zbar-tools img2pdf
  libjpeg-turbo-progs
  # the peer PDF417 reader the sampler tests and benchmark compare with
  zxing-cpp-tools libzxing-dev
  # the OCR the text-zone tests take word boxes from
  tesseract-ocr tesseract-ocr-eng
  fonts-dejavu-core fonts-ocr-b
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
