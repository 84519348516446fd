#!/usr/bin/env bash
# Checks the levels of the code: which folders each folder's sources may include, that SDL stays
# in the platform backends and app/, and that every source is formatted with .clang-format.
# A folder is a level of its own, sub-folders too: platform/ knows none of its back ends, a back
# end knows platform/, the renderer they share and itself, and app/ knows no browser code outside
# app/web/. Tests are checked too, except that the core's tests may include app/test_app.h and
# the renderer's text measure, since they drive the real scene. Exits non-zero with one line per
# violation.
set -euo pipefail
cd "$(dirname "$0")/.."

core="platform raster model tools editor ui storage ads"
# folder: the folders its sources may include (besides system and library headers); "any" for
# the benchmarks and fuzz targets, which put levels together. A folder with sources that is not
# listed here is a violation: each new folder is given its level.
declare -A allowed=(
    [platform]="platform"
    [platform/render]="platform platform/render"
    [platform/sdl]="platform platform/render platform/sdl"
    [platform/headless]="platform platform/render platform/headless"
    [platform/web]="platform platform/render platform/web"
    [raster]="platform raster"
    [model]="platform model"
    [tools]="platform raster tools"
    [editor]="$core"
    [ui]="$core"
    [storage]="$core"
    [ads]="$core"
    [app]="$core platform/render platform/sdl platform/headless app"
    [app/web]="$core platform/render platform/web app app/web"
    [bench]="any"
    [fuzz]="any"
)
# The core's tests drive the real scene and measure the text it draws with the renderer's font.
core_tests_may="app/test_app.h platform/render/ttf_text_measure.h"
sdl_may="platform/render platform/sdl platform/headless platform/web app app/web"

status=0
while IFS= read -r file; do
    folder=$(dirname "$file")
    if [[ -z "${allowed[$folder]+set}" ]]; then
        echo "$file: $folder/ has no level in scripts/check_levels.sh"
        status=1
        continue
    fi
    [[ "${allowed[$folder]}" == any ]] && continue
    while IFS= read -r line; do
        header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
        [[ " ${allowed[$folder]} " == *" $(dirname "$header") "* ]] && continue
        if [[ "$file" == *_tests.cpp && " $core_tests_may " == *" $header "* &&
              "$folder" =~ ^(editor|ui|storage|ads)$ ]]; then
            continue
        fi
        echo "$file includes $header: $folder/ may use only ${allowed[$folder]}"
        status=1
    done < <(grep -E '^#include "' "$file" || true)
    if grep -qE '#include [<"]SDL' "$file" && [[ " $sdl_may " != *" $folder "* ]]; then
        echo "$file includes SDL: only ${sdl_may// /, } may"
        status=1
    fi
done < <(for top in "${!allowed[@]}"; do [[ "$top" == */* ]] || find "$top" -name '*.h' -o -name '*.cpp'; done | sort)

# Formatting, with the project's .clang-format.
mapfile -t sources < <(git ls-files '*.h' '*.cpp')
if ! clang-format --dry-run -Werror "${sources[@]}" 2>/dev/null; then
    clang-format --dry-run -Werror "${sources[@]}" 2>&1 | grep -E '^[^ ].*error' | sed 's/:.*//' | sort -u |
        sed 's/$/: not formatted with .clang-format/'
    status=1
fi
[ "$status" -eq 0 ] && echo "levels and formatting: fine"
exit "$status"
