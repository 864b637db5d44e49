#!/usr/bin/env bash
# Usage: report-windows-check.sh [win32|win64]
# Runs the Windows console program ferrowick-report.exe under Wine on the live registry of a
# throwaway prefix that holds the sample installation's add-ons: every form is written (exit 0)
# with the sample's rows, --help and bad usage answer as documented, a folder (--root) that holds
# no Windows installation (the prefix's own drive C:, whose registry Wine keeps elsewhere) is
# unreadable (exit 3, naming the hive it looked for), and the prefix's registry is the same before
# and after. A folder that holds one is reported by tests/report/unix/WindowsReportFolderTest.cpp. Expects the Windows build in build-windows/ (scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FERROWICK_BUILD_DIR:-build}-windows
case "$build_dir" in /*) ;; *) build_dir="$(pwd)/$build_dir" ;; esac
exe="$build_dir/report/ferrowick-report.exe"
[ -f "$exe" ] || { echo "report-windows-check: $exe was not built" >&2; exit 1; }

. scripts/wine-prefix.sh
. scripts/wine-sample.sh
export DISPLAY=
unset WAYLAND_DISPLAY
wine_prefix_start "${1:-win32}"
wine_sample_load
out=$(mktemp -d)
fail() { echo "report-windows-check: $*" >&2; rm -rf "$out"; exit 1; }

# The registry a report reads, as regedit exports it: what a report must leave as it is. (Wine
# itself rewrites HKEY_LOCAL_MACHINE\System at every start of a program, and the system's
# signature check, WinVerifyTrust, stores the state of its trust provider under the user's
# ...\CurrentVersion\Wintrust on first use: the system's own keys, not ours, left out.)
export_registry() {
  local key n=0
  for key in 'HKEY_LOCAL_MACHINE\Software' 'HKEY_CURRENT_USER'; do
    n=$((n + 1))
    "${in_locale[@]}" wine regedit /E "C:\\export-$n.reg" "$key" >/dev/null 2>&1 || true
    [ -s "$WINEPREFIX/drive_c/export-$n.reg" ] || echo "no export of $key" >&2
    python3 - "$WINEPREFIX/drive_c/export-$n.reg" <<'PY'
import sys
try:
    text = open(sys.argv[1], encoding="utf-16").read()
except OSError:
    sys.exit(0)
skip = False
for line in text.splitlines():
    if line.startswith("["):
        skip = line.upper().startswith(
            "[HKEY_CURRENT_USER\\SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\WINTRUST")
    if not skip:
        print(line)
PY
    rm -f "$WINEPREFIX/drive_c/export-$n.reg"
  done | sha256sum
}
wineserver -w
before=$(export_registry)

for format in text csv json jsonl; do
  set +e
  "${in_locale[@]}" wine "$exe" --format "$format" >"$out/report.$format" 2>"$out/err.$format"
  rc=$?
  set -e
  [ "$rc" -eq 0 ] || fail "--format $format ended with $rc: $(cat "$out/err.$format")"
  grep -q "Acme Search Assistant" "$out/report.$format" || fail "--format $format lacks the sample"
done
grep -q "^Ferrowick report" "$out/report.text" || fail "the text form has no header"
grep -q "the live registry of this computer" "$out/report.text" || fail "the text form names no registry"
if command -v python3 >/dev/null; then
  python3 -m json.tool "$out/report.json" >/dev/null || fail "the JSON does not parse"
  python3 tests/report/readback.py "$out/report.csv" "$out/report.json" "$out/report.jsonl" \
    || fail "the forms hold different rows"
fi
# --output writes the same report into a file.
"${in_locale[@]}" wine "$exe" --format csv --output "C:\\report.csv" >/dev/null 2>&1 \
  || fail "--output failed"
cmp -s <(sed 's/[0-9T:-]*Z,/T/' "$out/report.csv" | cut -d, -f1-12) \
       <(sed 's/[0-9T:-]*Z,/T/' "$WINEPREFIX/drive_c/report.csv" | cut -d, -f1-12) \
  || fail "--output wrote another report"
rm -f "$WINEPREFIX/drive_c/report.csv"

set +e
"${in_locale[@]}" wine "$exe" --help >"$out/help" 2>&1; help=$?
"${in_locale[@]}" wine "$exe" --frobnicate >/dev/null 2>"$out/bad"; bad=$?
"${in_locale[@]}" wine "$exe" --root 'C:\' >/dev/null 2>"$out/root"; root=$?
set -e
[ "$help" -eq 0 ] && grep -q "^Usage: ferrowick-report" "$out/help" || fail "--help: $help"
[ "$bad" -eq 2 ] || fail "an unknown argument ended with $bad"
[ "$root" -eq 3 ] && grep -q 'holds no Windows installation' "$out/root" &&
  grep -qi 'config.SOFTWARE' "$out/root" || fail "--root ended with $root: $(cat "$out/root")"

wineserver -w
after=$(export_registry)
[ "$before" = "$after" ] || fail "the registry changed while the report was read"
rows=$(($(wc -l <"$out/report.jsonl")))
echo "report-windows-check: every form written from the live registry ($rows rows), registry unchanged"
rm -rf "$out"
