#!/usr/bin/env bash
# The browser build, with Debian's emscripten.
#   scripts/web.sh build         builds build-web/: the page, its script, wasm and fonts, the
#                                manifest with its icons, and the service worker
#   scripts/web.sh serve [PORT]  serves them on 127.0.0.1 (default port 8080)
#   scripts/web.sh test          builds, then runs the browser test in headless Chromium
# SDL2, SDL2_ttf, FreeType, libpng, zlib, libjpeg-turbo and giflib are built for wasm from their
# Debian source packages and kept under build-web/ (sources/, deps/, prefix/), so later builds
# reuse them.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/build-web"
prefix="$out/prefix"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8
# Debian's emscripten finds acorn in the shared Node module folder.
export NODE_PATH=/usr/share/nodejs

site_files=(index.html brackwen.js brackwen.wasm brackwen.data sw.js manifest.webmanifest
            icon-192.png icon-512.png)

log() { echo "web: $*"; }

# Fetches one Debian source package into build-web/sources/, newest version first; a version
# whose files the mirror no longer holds is skipped for the next one.
fetch_source() {
  local name="$1" want="${2:-}" dir
  mkdir -p "$out/sources"
  dir="$(find "$out/sources" -maxdepth 1 -type d -name "$name-[0-9]*" | head -n1)"
  if [ -n "$dir" ] && [ -f "$dir/.brackwen-extracted" ]; then
    echo "$dir"
    return
  fi
  local versions
  if [ -n "$want" ]; then
    versions="$want"
  else
    versions="$(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -u -r -V)"
  fi
  local v
  for v in $versions; do
    # What an interrupted earlier run left half extracted.
    find "$out/sources" -maxdepth 1 -type d -name "$name-[0-9]*" -exec rm -rf {} +
    if (cd "$out/sources" && apt-get source -qq "$name=$v" >"$out/sources/$name.log" 2>&1); then
      dir="$(find "$out/sources" -maxdepth 1 -type d -name "$name-[0-9]*" | head -n1)"
      touch "$dir/.brackwen-extracted"
      echo "$dir"
      return
    fi
    echo "web: $name $v is not on the mirror, trying an older version" >&2
  done
  echo "web: cannot fetch the Debian source of $name (see $out/sources/$name.log)" >&2
  exit 1
}

# Configures, builds and installs one CMake project into the prefix, unless the same source was
# built with the same flags before.
build_library() {
  local name="$1" src="$2"
  shift 2
  local common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
                -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix"
                -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DBUILD_SHARED_LIBS=OFF)
  local stamp="$prefix/.$name.stamp"
  local key
  key="$(basename "$src") ${common[*]} $* $emcc_version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    return
  fi
  log "building $name for wasm"
  local dir="$out/deps/$name"
  rm -rf "$dir"
  mkdir -p "$dir" "$prefix"
  if ! (emcmake cmake -S "$src" -B "$dir" "${common[@]}" "$@" &&
        cmake --build "$dir" --parallel "$jobs" && cmake --install "$dir") >"$dir.log" 2>&1; then
    tail -n 40 "$dir.log" >&2
    echo "web: building $name failed (whole log: $dir.log)" >&2
    exit 1
  fi
  echo "$key" >"$stamp"
}

# zlib's CMake file wants a Windows resource the Debian source leaves out, and renames a header
# in the source tree; its own configure script, in a copy, does neither.
build_zlib() {
  local src="$1" stamp="$prefix/.zlib.stamp" key
  key="$(basename "$src") $emcc_version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    return
  fi
  log "building zlib for wasm"
  local dir="$out/deps/zlib"
  rm -rf "$dir"
  mkdir -p "$out/deps" "$prefix"
  cp -r "$src" "$dir"
  if ! (cd "$dir" && CFLAGS="-O2 -DNDEBUG" emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j "$jobs" libz.a && emmake make install) >"$dir.log" 2>&1; then
    tail -n 40 "$dir.log" >&2
    echo "web: building zlib failed (whole log: $dir.log)" >&2
    exit 1
  fi
  echo "$key" >"$stamp"
}

# giflib has a plain Makefile; only its library is built, in a copy, and installed by hand.
build_giflib() {
  local src="$1" stamp="$prefix/.giflib.stamp" key
  key="$(basename "$src") $emcc_version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    return
  fi
  log "building giflib for wasm"
  local dir="$out/deps/giflib"
  rm -rf "$dir"
  mkdir -p "$out/deps" "$prefix/include" "$prefix/lib"
  cp -r "$src" "$dir"
  if ! (cd "$dir" && emmake make -j "$jobs" libgif.a OFLAGS="-O2 -DNDEBUG" &&
        cp libgif.a "$prefix/lib/" && cp gif_lib.h "$prefix/include/") >"$dir.log" 2>&1; then
    tail -n 40 "$dir.log" >&2
    echo "web: building giflib failed (whole log: $dir.log)" >&2
    exit 1
  fi
  echo "$key" >"$stamp"
}

build_dependencies() {
  # Part of each library's stamp. (sed reads to the end: head would break emcc's pipe.)
  emcc_version="$(emcc --version | sed -n 1p)"
  local zlib png jpeg gif freetype sdl ttf
  zlib="$(fetch_source zlib)"
  png="$(fetch_source libpng1.6)"
  jpeg="$(fetch_source libjpeg-turbo)"
  gif="$(fetch_source giflib)"
  freetype="$(fetch_source freetype)"
  sdl="$(fetch_source libsdl2 2.26.5+dfsg-1)"
  ttf="$(fetch_source libsdl2-ttf)"

  build_zlib "$zlib"
  build_library libpng "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
    -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
  # CMake's type-size probe misreads wasm objects; wasm32 sizes are known.
  build_library libjpeg-turbo "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
    -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4 \
    -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  build_giflib "$gif"
  # FreeType's gzip support would bring its own copy of zlib; it takes the one above instead.
  build_library freetype "$freetype" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  build_library sdl2 "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_THREADS=OFF
  build_library sdl2_ttf "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
}

build() {
  local start=$SECONDS
  build_dependencies
  log "building Brackwen for wasm"
  emcmake cmake -S "$root" -B "$out/app" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBRACKWEN_WEB_PREFIX="$prefix" >"$out/app.log" 2>&1 ||
    { cat "$out/app.log" >&2; exit 1; }
  cmake --build "$out/app" --parallel "$jobs"
  local f
  for f in "${site_files[@]}"; do
    cp "$out/app/$f" "$out/$f"
  done
  log "built ${site_files[*]} in $out ($((SECONDS - start)) s)"
  local total=0 packed
  for f in "${site_files[@]}"; do
    packed="$(gzip -9 -c "$out/$f" | wc -c)"
    total=$((total + packed))
    log "$f: $(stat -c %s "$out/$f") bytes, $packed gzipped"
  done
  log "the whole page: $total bytes gzipped"
}

serve() {
  local port="${1:-8080}"
  for f in "${site_files[@]}"; do
    [ -f "$out/$f" ] || { echo "web: $out/$f is missing; run scripts/web.sh build" >&2; exit 1; }
  done
  log "serving http://127.0.0.1:$port/"
  exec /usr/bin/python3 "$root/tests/web/serve.py" "$out" "$port"
}

run_test() {
  local start=$SECONDS
  scripts/deps.sh web-test
  build
  # Debian's python3, where python3-pil installs. The desktop build, when there is one, gives
  # the widget list to compare with.
  BRACKWEN_NATIVE="${BRACKWEN_NATIVE:-$root/build/brackwen}" \
    /usr/bin/python3 "$root/tests/web/browser_test.py" "$out"
  log "build and browser test took $((SECONDS - start)) s"
}

case "${1:-}" in
  build) scripts/deps.sh web && build ;;
  serve) serve "${2:-8080}" ;;
  test) run_test ;;
  *)
    echo "usage: $0 build | serve [PORT] | test" >&2
    exit 2
    ;;
esac
