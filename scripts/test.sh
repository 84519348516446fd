#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (unit, end-to-end and window smoke test).
# Usage: scripts/test.sh [BUILD_DIR [CMAKE_ARGS...]]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
scripts/deps.sh test
scripts/build.sh "$dir" "$@"
(cd "$dir" && ctest --output-on-failure --timeout 600 -j "$(nproc)")
