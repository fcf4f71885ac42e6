#!/usr/bin/env bash
# The content generators write the same bytes on every run, and those bytes are the committed
# files: a change to a generator comes with its regenerated output.
#   generators_reproduce.sh PYTHON SOURCE_ROOT
set -euo pipefail
python=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in first second; do
  "$python" "$root/scripts/make-levels" --out "$work/$run"
  "$python" "$root/scripts/make-textures" --out "$work/$run"
done
diff -r "$work/first" "$work/second"
diff -r "$work/first/Config/Level" "$root/Assets/Resources/Config/Level"
diff -r "$work/first/Textures" "$root/Assets/Resources/Textures"
