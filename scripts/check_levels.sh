#!/usr/bin/env bash
# Checks the levels of the code: which folders each folder's sources may include, that SDL stays
# in the platform backends and app/, and that every source is formatted with .clang-format.
# Tests are checked too, except that the core's tests may include app/test_app.h, since they
# drive the real scene. Exits non-zero with one line per violation.
set -euo pipefail
cd "$(dirname "$0")/.."

# folder: the folders its sources may include (besides system and library headers).
declare -A allowed=(
    [platform]="platform"
    [raster]="platform raster"
    [model]="platform model"
    [tools]="platform raster tools"
    [editor]="platform raster model tools editor ui storage ads"
    [ui]="platform raster model tools editor ui storage ads"
    [storage]="platform raster model tools editor ui storage ads"
    [ads]="platform raster model tools editor ui storage ads"
)
core_tests_may="app/test_app.h"

status=0
for folder in "${!allowed[@]}"; do
    while IFS= read -r file; do
        while IFS= read -r line; do
            header=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$line")
            top=${header%%/*}
            [[ " ${allowed[$folder]} " == *" $top "* ]] && continue
            if [[ "$file" == *_tests.cpp && "$header" == "$core_tests_may" &&
                  "$folder" =~ ^(editor|ui|storage|ads)$ ]]; then
                continue
            fi
            echo "$file includes $header: $folder/ may use only ${allowed[$folder]}"
            status=1
        done < <(grep -E '^#include "' "$file" || true)
        if grep -qE '#include [<"]SDL' "$file" && [[ "$file" != platform/sdl/* &&
                                                     "$file" != platform/render/* &&
                                                     "$file" != platform/web/* &&
                                                     "$file" != platform/headless/* ]]; then
            echo "$file includes SDL: only platform/sdl, platform/render, platform/headless and platform/web may"
            status=1
        fi
    done < <(find "$folder" -name '*.h' -o -name '*.cpp' | sort)
done

# Formatting, with the project's .clang-format.
mapfile -t sources < <(git ls-files '*.h' '*.cpp')
if ! clang-format --dry-run -Werror "${sources[@]}" 2>/dev/null; then
    clang-format --dry-run -Werror "${sources[@]}" 2>&1 | grep -E '^[^ ].*error' | sed 's/:.*//' | sort -u |
        sed 's/$/: not formatted with .clang-format/'
    status=1
fi
[ "$status" -eq 0 ] && echo "levels and formatting: fine"
exit "$status"
