#!/usr/bin/env bash
# Content generators write the same bytes on every run, and those bytes are the committed files:
# a change to a generator comes with its regenerated output.
#   generators_reproduce.sh PYTHON SOURCE_ROOT GENERATOR:FOLDER...
# runs each scripts/GENERATOR --out twice and compares FOLDER (under the asset root) with
# Assets/Resources/FOLDER.
set -euo pipefail
python=$1
root=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for pair in "$@"; do
  generator=${pair%%:*}
  folder=${pair#*:}
  for run in first second; do
    "$python" "$root/scripts/$generator" --out "$work/$generator/$run"
  done
  diff -r "$work/$generator/first" "$work/$generator/second"
  diff -r "$work/$generator/first/$folder" "$root/Assets/Resources/$folder"
done
