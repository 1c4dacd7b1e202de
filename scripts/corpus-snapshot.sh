#!/usr/bin/env bash
# Writes what KitSample prints for every image of a folder tree (raw bytes and
# JSON lines), so that two builds can be compared byte for byte:
#   scripts/corpus-snapshot.sh KITSAMPLE CORPUS OUT
#   diff -r OUT_BEFORE OUT_AFTER
set -euo pipefail
sample="$1" corpus="$2" out="$3"
mkdir -p "$out"
find "$corpus" -type f \( -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.bmp' \
  -o -iname '*.gif' -o -iname '*.tif' \) | sort | while read -r image; do
  name="${image#"$corpus"/}"
  name="${name//\//__}"
  "$sample" --raw "$image" >"$out/$name.raw" 2>/dev/null || echo "exit $?" >>"$out/$name.raw"
  "$sample" "$image" >"$out/$name.json" 2>/dev/null || echo "exit $?" >>"$out/$name.json"
done
