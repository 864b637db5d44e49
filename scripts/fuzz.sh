#!/usr/bin/env bash
# Fuzzes the PE version-resource reader and the Authenticode check with libFuzzer (clang, ASan,
# UBSan) for a bounded time, on seed corpora of the built test DLLs (signed with a test
# certificate for the second), and the registry export on key trees of hostile names. Any crash,
# leak, sanitizer report or hang fails the run.
# Its own build folder (not the main gcc build): FERROWICK_FUZZ_DIR, default build-fuzz.
# FERROWICK_FUZZ_SECONDS sets the whole running time (default 60), shared by the three targets.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${FERROWICK_FUZZ_DIR:-build-fuzz}
seconds=${FERROWICK_FUZZ_SECONDS:-60}
version_seconds=$(((seconds * 2 + 2) / 5))
export_seconds=$(((seconds * 3 + 5) / 10))
signature_seconds=$((seconds - version_seconds - export_seconds))
mkdir -p "$out/corpus" "$out/signature-corpus" "$out/export-corpus"

flags=(-std=c++20 -g -O1 -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
clang++ "${flags[@]}" \
  tests/fuzz/PeVersionFuzz.cpp platform/version/PeVersionReader.cpp platform/text/Utf8.cpp \
  -o "$out/pe_version_fuzz"
clang++ "${flags[@]}" \
  tests/fuzz/SignatureFuzz.cpp platform/signature/unix/ImageSignature.cpp \
  platform/signature/RootStore.cpp platform/version/PeVersionReader.cpp platform/text/Utf8.cpp \
  -lcrypto -o "$out/signature_fuzz"
# The messages' English is built in from english.lng, as CMake does it for the program.
python3 - languages/english.lng platform/messages/EnglishTexts.cpp.in "$out/EnglishTexts.cpp" <<'PY'
import sys
lng = open(sys.argv[1], encoding="utf-8", newline="").read()
template = open(sys.argv[2], encoding="utf-8").read()
open(sys.argv[3], "w", encoding="utf-8", newline="").write(template.replace("@FERROWICK_ENGLISH_LNG@", lng))
PY
clang++ "${flags[@]}" \
  tests/fuzz/RegistryExportFuzz.cpp platform/export/RegistryExport.cpp \
  platform/messages/Message.cpp "$out/EnglishTexts.cpp" \
  platform/export/unix/Utf16Unix.cpp platform/text/Utf8.cpp platform/text/CaseFold.cpp \
  platform/text/unix/CaseFoldUnix.cpp platform/registry/RegistryBackend.cpp \
  platform/registry/RegistryView.cpp platform/files/FileBytesCommon.cpp \
  platform/files/unix/FileBytesUnix.cpp platform/files/WriteSteps.cpp \
  platform/ini/unix/FileSystemPathUnix.cpp \
  -o "$out/registry_export_fuzz"

bash scripts/make-version-fixtures.sh "$out/seeds"

# Signed seeds: the test DLLs signed with a throwaway certificate, SHA-256 and SHA-1.
mkdir -p "$out/signature-seeds"
keys=$(mktemp -d)
trap 'rm -rf "$keys"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$keys/key.pem" -out "$keys/cert.pem" \
  -subj '/CN=Ferrowick Fuzz Seed' >/dev/null 2>&1
for dll in "$out"/seeds/*.dll; do
  name=$(basename "$dll" .dll)
  for digest in sha256 sha1; do
    rm -f "$out/signature-seeds/$name-$digest.dll"
    osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" -h "$digest" \
      -in "$dll" -out "$out/signature-seeds/$name-$digest.dll" >/dev/null
  done
done

# New inputs go into the corpus folders, which are kept between runs; the seeds are read only.
"$out/pe_version_fuzz" -max_total_time="$version_seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict=tests/fuzz/pe_version.dict -artifact_prefix="$out/" -print_final_stats=1 \
  "$out/corpus" "$out/seeds"
"$out/signature_fuzz" -max_total_time="$signature_seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict=tests/fuzz/signature.dict -artifact_prefix="$out/signature-" -print_final_stats=1 \
  "$out/signature-corpus" "$out/signature-seeds"
"$out/registry_export_fuzz" -max_total_time="$export_seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/export-" -print_final_stats=1 "$out/export-corpus"
echo "fuzzing: no crash in ${seconds} s"
