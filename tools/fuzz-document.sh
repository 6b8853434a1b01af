#!/usr/bin/env bash
# Builds the document pipeline's fuzz target (tag scan, pruning and rebuild
# of a raw word/document.xml) with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it. The rebuilt document is checked
# with Qt's XML reader, so Qt's core library is linked (uninstrumented).
#
#   tools/fuzz-document.sh SECONDS [WORKERS]
#
# The corpus is kept in build-fuzz/document-corpus (seeded on the first run
# from tests/fuzz/document-seeds); findings go to build-fuzz/document-findings/.
set -euo pipefail
seconds="${1:?usage: $0 SECONDS [WORKERS]}"
workers="${2:-1}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
mkdir -p "$out/document-corpus" "$out/document-findings"

cxx="${CXX_FUZZ:-clang++-14}"
common=(-std=c++17 -g -O1 -fPIC -I"$root" -I"$root/tests" $(pkg-config --cflags Qt6Core))
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
sources=()
for f in "$root"/engine/document/*.cpp "$root"/engine/rebuild/*.cpp "$root"/platform/core/*.cpp; do
  case "$(basename "$f")" in FolderPacking.cpp|ZipWriter.cpp) continue ;; esac
  sources+=("$f")
done

"$cxx" "${common[@]}" "${sanitize[@]}" -DTEMPLATE_FOLDER="\"$root/res/template\"" \
  "$root/tests/fuzz/document_pipeline_fuzz.cpp" "${sources[@]}" \
  $(pkg-config --libs Qt6Core) -lz -lpthread -o "$out/document_pipeline_fuzz"

if [ -z "$(ls -A "$out/document-corpus")" ]; then
  cp "$root"/tests/fuzz/document-seeds/* "$out/document-corpus/"
fi

cd "$out/document-findings"
args=(-max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048
      -artifact_prefix="$out/document-findings/" -print_final_stats=1)
if [ "$workers" -gt 1 ]; then
  args+=(-fork="$workers")
fi
exec "$out/document_pipeline_fuzz" "${args[@]}" "$out/document-corpus"
