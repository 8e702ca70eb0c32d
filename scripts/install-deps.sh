#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# Idempotent: it only calls apt when something on the list is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config
  # 3D models (glTF)
  libtinygltf-dev nlohmann-json3-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # engine: window, GL, text, images
  libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl1 libfreetype-dev libstb-dev fonts-dejavu-core
  # generated artwork: the logo's SVG to PNG; DejaVu Sans Condensed Bold for the sponsor boards
  librsvg2-bin fonts-dejavu-extra
  # online duel: transport, DTLS, result files; openssl makes the test certificates
  libenet-dev libmbedtls-dev nlohmann-json3-dev openssl
  # footballer models: headless Blender (about 400 MB) and the numpy its glTF exporter needs
  blender python3-numpy
  # sound: OpenAL Soft, OGG Vorbis and MP3 decoding; the voice and clip tools of the build
  libopenal-dev libvorbis-dev libmpg123-dev espeak-ng lame vorbis-tools sox
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
