#!/usr/bin/env bash
# Fuzzes the PE version-resource reader with libFuzzer (clang, ASan, UBSan) for a bounded time on
# a seed corpus of the built test DLLs. Any crash, leak, sanitizer report or hang fails the run.
# Its own build folder (not the main gcc build): FERROWICK_FUZZ_DIR, default build-fuzz.
# FERROWICK_FUZZ_SECONDS sets the running time (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${FERROWICK_FUZZ_DIR:-build-fuzz}
seconds=${FERROWICK_FUZZ_SECONDS:-60}
mkdir -p "$out/corpus"

clang++ -std=c++20 -g -O1 -I. \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  tests/fuzz/PeVersionFuzz.cpp platform/version/PeVersionReader.cpp platform/text/Utf8.cpp \
  -o "$out/pe_version_fuzz"

bash scripts/make-version-fixtures.sh "$out/seeds"

# New inputs go into corpus/, which is kept between runs; the seeds are read only.
"$out/pe_version_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict=tests/fuzz/pe_version.dict -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/corpus" "$out/seeds"
echo "fuzzing: no crash in ${seconds} s"
