#!/usr/bin/env bash
# Installs the Debian packages Brackwen needs that are missing. `deps.sh build` takes what the
# editor needs to build and run; `deps.sh test` adds what the tests use.
set -euo pipefail

build=(g++ cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
       libpng-dev zlib1g-dev libjpeg62-turbo-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev)
test=(python3 python3-pil imagemagick xvfb xauth xdotool)

want=("${build[@]}")
if [ "${1:-build}" = test ]; then want+=("${test[@]}"); fi

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
