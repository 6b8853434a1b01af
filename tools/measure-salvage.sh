#!/usr/bin/env bash
# Builds the recovery measure (bench/salvage_recovery.cpp of this tree)
# against the engine of a checkout and runs it on the real-document fixtures.
#
#   tools/measure-salvage.sh [CHECKOUT]
#
# CHECKOUT defaults to this tree; give another worktree (for instance one at
# an earlier commit) to measure it the same way.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="$(cd "${1:-$root}" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# The engine's sources lie in rooms (engine/salvage/, ...) or, in older
# checkouts, all in engine/; there the measure's room includes are led to
# the flat folder.
shopt -s nullglob
engine_sources=("$tree"/engine/*.cpp "$tree"/engine/*/*.cpp)
shopt -u nullglob
if [ ! -d "$tree/engine/salvage" ]; then
  mkdir -p "$out/include/engine"
  for room in salvage document rebuild; do ln -s "$tree/engine" "$out/include/engine/$room"; done
fi
# The packages it measures come from this tree's test support, so that every
# checkout is measured on the same bytes.
g++ -std=c++17 -O2 -I"$out/include" -I"$tree" -I"$root/tests" $(pkg-config --cflags minizip) \
  "$root/bench/salvage_recovery.cpp" "${engine_sources[@]}" "$tree"/platform/core/*.cpp \
  "$root/tests/support/ZipBuilder.cpp" "$root/tests/support/TestData.cpp" \
  $(pkg-config --libs minizip) -lz -lpthread -o "$out/salvage_recovery"
"$out/salvage_recovery" "$root/tests/fixtures/libreoffice.docx" "$root/tests/fixtures/python-docx.docx"
