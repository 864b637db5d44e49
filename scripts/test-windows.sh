#!/usr/bin/env bash
# Cross-builds the Windows parts (platform, core, the page and restore logic, the Windows program
# and their tests) with mingw-w64 for 32-bit Windows and runs every test executable under Wine in
# a fresh, throwaway 32-bit prefix: the tests that need no display first, then the interface tests
# of the Windows program on a virtual X display (Xvfb); last, the platform tests again in a 64-bit
# prefix, where the program runs under WOW64.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${FERROWICK_BUILD_DIR:-build}-windows
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
start=$(date +%s)

bash scripts/build-windows.sh

tests=()
for name in platform_tests core_tests program_tests pages_tests restore_tests report_tests winui_headless_tests; do
  if [ -f "$build_dir/tests/$name.exe" ]; then tests+=("$build_dir/tests/$name.exe"); fi
done
frontend="$build_dir/tests/winui_display_tests.exe"
if [ "${#tests[@]}" -eq 0 ] || [ ! -f "$frontend" ]; then
  echo "test-windows: the test executables were not built" >&2
  exit 1
fi

. scripts/wine-prefix.sh
export DISPLAY=                   # nothing to show; Wine must not try a display
unset WAYLAND_DISPLAY
wine_prefix_start || {
  echo "test-windows: no Wine prefix" >&2
  exit 1
}

status=0
for exe in "${tests[@]}"; do
  echo "== wine $(basename "$exe")"
  if ! timeout 900 "${in_locale[@]}" wine "$exe" --gtest_color=no; then
    echo "test-windows: $(basename "$exe") failed" >&2
    status=1
  fi
done

# The interface tests show windows: Wine starts afresh on a display of their own, and ends
# before that display goes.
wineserver -k >/dev/null 2>&1 || true
wineserver -w || true
echo "== wine $(basename "$frontend") (Xvfb)"
if ! timeout 900 xvfb-run -a -s "-screen 0 1280x1024x24" "${in_locale[@]}" bash -c \
  'wine "$1" --gtest_color=no; rc=$?; wineserver -k; exit $rc' _ "$frontend"; then
  echo "test-windows: $(basename "$frontend") failed" >&2
  status=1
fi

# The same 32-bit program on 64-bit Windows: under WOW64 it has two registry views and reaches the
# 64-bit system folder through Sysnative. The platform tests run again in a 64-bit prefix.
wine_prefix_cleanup
if ! wine_prefix_start win64; then
  echo "test-windows: no 64-bit Wine prefix" >&2
  status=1
else
  echo "== wine platform_tests.exe (64-bit prefix)"
  if ! timeout 900 "${in_locale[@]}" wine "$build_dir/tests/platform_tests.exe" --gtest_color=no; then
    echo "test-windows: platform_tests.exe failed in the 64-bit prefix" >&2
    status=1
  fi
fi

# The zip handed out to Windows users holds the program, its language files and its help.
echo "== package-windows.sh"
if ! zip=$(bash scripts/package-windows.sh) ||
  ! python3 - "$zip" <<'PY'; then
import sys, zipfile
names = set(zipfile.ZipFile(sys.argv[1]).namelist())
need = {"ferrowick/ferrowick.exe", "ferrowick/ferrowick-report.exe", "ferrowick/help.chm",
        "ferrowick/languages/english.lng", "ferrowick/README.txt"}
sys.exit("missing from the zip: %s" % sorted(need - names) if need - names else 0)
PY
  echo "test-windows: the Windows zip is incomplete" >&2
  status=1
fi

# ferrowick-report.exe on the live registry of a 32-bit and of a 64-bit prefix.
wine_prefix_cleanup
for arch in win32 win64; do
  echo "== ferrowick-report.exe ($arch prefix)"
  if ! timeout 900 bash scripts/report-windows-check.sh "$arch"; then
    echo "test-windows: ferrowick-report.exe failed in the $arch prefix" >&2
    status=1
  fi
done

# The Linux tests that drive this Windows build (a folder installation blocked and unblocked, its
# report, the open dialog, the snapshot in regedit): in the Linux suite they skip while the Windows
# build is not there yet, so they run here, after it.
linux_build=${FERROWICK_BUILD_DIR:-build}
case "$linux_build" in /*) ;; *) linux_build="$root/$linux_build" ;; esac
if [ -f "$linux_build/CTestTestfile.cmake" ]; then
  echo "== Linux tests of the Windows build"
  if ! (cd "$linux_build" && QT_QPA_PLATFORM=offscreen timeout 900 ctest --output-on-failure \
    -R '^(WineFolderInstallation|WineOpenInstallationDialog|WindowsReportFolder|SnapshotInWine)\.'); then
    echo "test-windows: the Linux tests of the Windows build failed" >&2
    status=1
  fi
fi

echo "test-windows: done in $(($(date +%s) - start)) s"
exit $status
