#!/usr/bin/env bash
# Builds the salvage extractor's fuzz target with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs it.
#
#   tools/fuzz-zip.sh SECONDS [WORKERS]
#
# The corpus is kept in build-fuzz/zip-corpus (seeded on the first run);
# findings are written to build-fuzz/zip-findings/.
set -euo pipefail
seconds="${1:?usage: $0 SECONDS [WORKERS]}"
workers="${2:-1}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
mkdir -p "$out/zip-corpus" "$out/zip-findings"

cxx="${CXX_FUZZ:-clang++-14}"
common=(-std=c++17 -g -O1 -I"$root" -I"$root/tests")
sanitize=(-fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
sources=("$root"/engine/salvage/*.cpp
         "$root"/platform/core/ByteFile.cpp "$root"/platform/core/FolderHandle.cpp
         "$root"/platform/core/Messages.cpp "$root"/platform/core/Paths.cpp
         "$root"/platform/core/RunningFlag.cpp "$root"/tests/support/FileTree.cpp)

"$cxx" "${common[@]}" "${sanitize[@]}" "$root/tests/fuzz/zip_extract_fuzz.cpp" "${sources[@]}" \
  -lz -lpthread -o "$out/zip_extract_fuzz"

if [ -z "$(ls -A "$out/zip-corpus")" ]; then
  "$cxx" "${common[@]}" -O2 "$root/tests/fuzz/make_zip_seeds.cpp" "$root/tests/support/ZipBuilder.cpp" \
    "$root/tests/support/TestData.cpp" "$root/platform/core/ByteFile.cpp" -lz -o "$out/make_zip_seeds"
  "$out/make_zip_seeds" "$out/zip-corpus"
fi

cd "$out/zip-findings"
args=(-max_total_time="$seconds" -max_len=65536 -timeout=20 -rss_limit_mb=2048
      -artifact_prefix="$out/zip-findings/" -print_final_stats=1)
if [ "$workers" -gt 1 ]; then
  args+=(-fork="$workers")
fi
exec "$out/zip_extract_fuzz" "${args[@]}" "$out/zip-corpus"
