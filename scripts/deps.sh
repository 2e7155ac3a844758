#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, when any is missing.
# Usage: scripts/deps.sh [--bench]   (--bench adds the comparison libraries of bench/)
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ clang-14 libclang-rt-14-dev clang-tidy-14
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libssl-dev libsqlite3-dev zlib1g-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  fonts-dejavu-core fonts-wqy-microhei
  libboost-dev libcurl4-openssl-dev libqrencode-dev
  librsvg2-dev libcairo2-dev
  xvfb xauth
)
bench_packages=(nlohmann-json3-dev rapidjson-dev)

if [[ "${1:-}" == "--bench" ]]; then packages+=("${bench_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
