#!/usr/bin/env bash
# The sound generator writes the same bytes on every run, and those bytes are the committed
# files: a change to scripts/make-audio comes with its regenerated sounds.
#   sounds_reproduce.sh PYTHON SOURCE_ROOT
set -euo pipefail
python=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in first second; do
  "$python" "$root/scripts/make-audio" --out "$work/$run"
done
diff -r "$work/first" "$work/second"
diff -r "$work/first/Audio" "$root/Assets/Resources/Audio"
