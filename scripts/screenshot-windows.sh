#!/usr/bin/env bash
# Takes screenshots of the Windows program under Wine on a virtual X display, one PNG per tab
# (tab1.png ... tab7.png in the given folder), then of the last tab with the window maximised
# and restored again (maximised.png, restored.png), in a throwaway Wine prefix that holds the
# sample installation's add-ons. Builds the program if needed. FERROWICK_WINE_ARCH=win64 takes a
# 64-bit prefix instead, where the 32-bit program runs under WOW64 and lists both registry views;
# FERROWICK_WINE_DPI=144 (or another DPI) shows it at that DPI, on a larger display.
# FERROWICK_WINE_DESKTOP=WxH gives the Wine desktop another size (default 760x600 at 96 DPI), and
# FERROWICK_WINE_WINDOW="left,top,width,height,0" starts the program at that remembered place
# (its window frame, in pixels), as after a run in which the user left it there.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: screenshot-windows.sh OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
build_dir=${FERROWICK_BUILD_DIR:-build}-windows
exe="$(pwd)/$build_dir/winui/ferrowick.exe"
[ -f "$exe" ] || bash scripts/build-windows.sh
. scripts/wine-prefix.sh
. scripts/wine-sample.sh
wine_prefix_start "${FERROWICK_WINE_ARCH:-win32}"
wine_sample_load
dpi=${FERROWICK_WINE_DPI:-96}
DISPLAY= "${in_locale[@]}" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
  /d "$dpi" /f >/dev/null 2>&1
if [ -n "${FERROWICK_WINE_WINDOW:-}" ]; then
  DISPLAY= "${in_locale[@]}" wine reg add 'HKCU\Software\Harwenn\Tollery\Ferrowick\Window' \
    /v Window /t REG_SZ /d "$FERROWICK_WINE_WINDOW" /f >/dev/null 2>&1
fi
wineserver -w
desktop_size=${FERROWICK_WINE_DESKTOP:-"$((760 * dpi / 96))x$((600 * dpi / 96))"}
screen_size="$((${desktop_size%x*} + 40 * dpi / 96))x$((${desktop_size#*x} + 40 * dpi / 96))"

# The program in a Wine desktop window, which draws the window frames itself; Ctrl+Tab moves
# from tab to tab as the user does.
timeout 120 xvfb-run -a -s "-screen 0 ${screen_size}x24" "${in_locale[@]}" bash -c '
  set -e
  wine explorer /desktop=Ferrowick,$3 "$1" >/dev/null 2>&1 &
  desktop=$(timeout 60 xdotool search --sync --name "Wine desktop" | head -1)
  xdotool windowfocus "$desktop"
  sleep 3  # the program starts and paints
  for tab in 1 2 3 4 5 6 7; do
    import -window root "$2/tab$tab.png"
    [ "$tab" = 7 ] || xdotool key ctrl+Tab
    sleep 1
  done
  # The window menu maximises the window and restores it, as the user resizes it.
  xdotool key alt+space
  sleep 1
  xdotool key x
  sleep 2
  import -window root "$2/maximised.png"
  xdotool key alt+space
  sleep 1
  xdotool key r
  sleep 2
  import -window root "$2/restored.png"
  wineserver -k' _ "$exe" "$out" "$desktop_size"
echo "screenshot-windows: $out/tab1.png ... tab7.png, maximised.png, restored.png"
