#!/usr/bin/env bash
# Installs the Debian packages Brackwen needs that are missing. `deps.sh build` takes what the
# editor needs to build and run; `deps.sh test` adds what the tests use; `deps.sh web` takes what
# the browser build needs (emscripten, and deb-src entries for the libraries' Debian sources);
# `deps.sh web-test` adds the browser test's Chromium, and puppeteer-core from npm.
set -euo pipefail

build=(g++ cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
       libpng-dev zlib1g-dev libjpeg62-turbo-dev libgif-dev libicu-dev nlohmann-json3-dev
       libgtest-dev libgmock-dev libbenchmark-dev)
test=(python3 python3-pil imagemagick xvfb xauth xdotool)
# Node itself comes with the machine; Debian's nodejs package would replace it.
web=(emscripten node-acorn dpkg-dev g++ cmake ninja-build libicu-dev libpng-dev nlohmann-json3-dev
     fonts-dejavu-core python3 python3-fonttools)
web_test=(python3-pil chromium)

mode="${1:-build}"
case "$mode" in
  build) want=("${build[@]}") ;;
  test) want=("${build[@]}" "${test[@]}") ;;
  web) want=("${web[@]}") ;;
  web-test) want=("${web[@]}" "${web_test[@]}") ;;
  *) echo "usage: $0 [build|test|web|web-test]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
case "$mode" in web | web-test) ;; *) exit 0 ;; esac

# `apt-get source` needs deb-src entries; add them for the Debian suites the binaries come from
# (only Debian's: other archives may have no sources, and apt would fail on them).
if ! apt-get source --print-uris -qq zlib >/dev/null 2>&1; then
  echo "Adding deb-src entries for the configured Debian suites"
  list=/etc/apt/sources.list.d/brackwen-deb-src
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list.sources" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done | $sudo tee "$list.sources" >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    sed -n -E '/debian/s/^deb[[:space:]]+/deb-src /p' /etc/apt/sources.list |
      $sudo tee "$list.list" >/dev/null
  fi
  $sudo apt-get update -qq
fi

[ "$mode" = web-test ] || exit 0

# puppeteer-core drives the browser test; kept beside the build, out of the source tree.
npm_dir="$(cd "$(dirname "$0")/.." && pwd)/build-web/npm"
puppeteer=puppeteer-core@24.43.1
if [ ! -f "$npm_dir/node_modules/puppeteer-core/package.json" ] ||
   [ "$(cat "$npm_dir/.version" 2>/dev/null)" != "$puppeteer" ]; then
  echo "Installing $puppeteer from npm"
  mkdir -p "$npm_dir"
  npm install --prefix "$npm_dir" --no-audit --no-fund --loglevel=error "$puppeteer" >/dev/null
  echo "$puppeteer" > "$npm_dir/.version"
fi
