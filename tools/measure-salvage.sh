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
g++ -std=c++17 -O2 -I"$tree" -I"$tree/tests" $(pkg-config --cflags minizip) "$root/bench/salvage_recovery.cpp" \
  "$tree"/engine/*.cpp "$tree"/platform/core/*.cpp \
  "$tree/tests/support/ZipBuilder.cpp" "$tree/tests/support/TestData.cpp" \
  $(pkg-config --libs minizip) -lz -lpthread -o "$out/salvage_recovery"
"$out/salvage_recovery" "$root/tests/fixtures/libreoffice.docx" "$root/tests/fixtures/python-docx.docx"
