#!/bin/bash
# Fails when a source file includes a header from a folder its own folder may not lean on.
# Headers are included by bare name, so each is looked up first in the including file's
# own folder, then in the others; a folder's rooms (formats/tape, spectrum/snapshot_loader)
# count as the folder. The rules are those of docs/ARCHITECTURE.md.
# Usage: include_rules.sh SOURCE_TREE
set -euo pipefail
cd "$1"

declare -A allowed=(
    [formats]=""
    [spectrum]="formats"
    [emulator]="formats"
    [engine]="formats spectrum"
    [picture]="formats"
    [serial]="engine formats"
    [tools]="engine formats"
    [locale]="engine formats"
    [ui]="engine formats spectrum emulator picture serial locale version"
    [cli]="engine formats spectrum emulator picture serial locale version"
    [version]=""
)
# The headers made from the Spectrum-side programs ("spectrum/NAME.h"): only the PC code of
# those programs and the engine's sends of them know the programs' bytes and addresses.
assembled_readers="spectrum engine"

# Every header by folder and name ("engine/receive.h"); a generated one by its made name.
declare -A headers=()
for floor in "${!allowed[@]}"; do
    [ -d "$floor" ] || continue
    while IFS= read -r header; do
        headers["$floor/$(basename "${header%.in}")"]=1
    done < <(find "$floor" \( -name '*.h' -o -name '*.h.in' \))
done

# The folder a header of this name lives in, the including folder first.
home_of() {
    local name=$1 from=$2 floor
    for floor in "$from" "${!allowed[@]}"; do
        if [ -n "${headers["$floor/$name"]:-}" ]; then
            echo "$floor"
            return
        fi
    done
}

broken=0
for floor in "${!allowed[@]}"; do
    [ -d "$floor" ] || continue
    while IFS= read -r file; do
        while IFS= read -r name; do
            if [[ $name == spectrum/* ]]; then
                if [[ " $assembled_readers " != *" $floor "* ]]; then
                    echo "$file includes the assembled program \"$name\", which $floor/ may not include"
                    broken=1
                fi
                continue
            fi
            home=$(home_of "$(basename "$name")" "$floor")
            [ -z "$home" ] || [ "$home" = "$floor" ] && continue
            if [[ " ${allowed[$floor]} " != *" $home "* ]]; then
                echo "$file includes \"$name\" from $home/, which $floor/ may not include"
                broken=1
            fi
        done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    done < <(find "$floor" \( -name '*.h' -o -name '*.cpp' \) | sort)
done
exit "$broken"
