#!/usr/bin/env bash
# Builds, then saves pictures of the start page, the recovery-mode page, the
# About box, the file-list page with twenty files, with a notice over it and
# while busy, the save page with its box ticked and unticked, the preview
# page in both modes (run on a real document from tests/fixtures) and the
# Advanced preview of a package with twenty pictures, under a virtual
# display (Xvfb) into build/screenshots/ (or the folder given as the first
# argument).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/screenshots}"
"$root/tools/install-deps.sh"  # with the virtual display (Xvfb)
"$root/tools/build.sh"
mkdir -p "$out"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
  "$root/build/tools/page_screenshots" "$out" "$root/tests/fixtures/libreoffice.docx"
echo "Screenshots in $out"
