#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor. Arguments go to brackwen
# (for example: scripts/run.sh --screen 1600x2560 --touch).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
scripts/build.sh build
exec build/brackwen "$@"
