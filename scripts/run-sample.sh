#!/bin/sh
# The main job: builds, then plays one session of a sample installation with the game
# runtime double. With a display the Play / Mods window waits for you; without one the
# session runs under Xvfb and the GUI driver presses Play. Either way it prints what the
# game runtime received and saves a screenshot of the window (without a display) to
# build/sample/play-mods-window.png.
# Usage: scripts/run-sample.sh [EDITION]   (original-native by default)
# ZARO_SAMPLE_DPI=144 (or another DPI) plays it at that display scale (the Wine prefix's
# LogPixels, removed again afterwards); the screenshot is then play-mods-window-144dpi.png.
set -eu
cd "$(dirname "$0")/.."
edition=${1:-original-native}
dpi=${ZARO_SAMPLE_DPI:-}
case $dpi in
    '') screenshot=play-mods-window ;;
    *[!0-9]*) echo "ZARO_SAMPLE_DPI must be a whole number of dots per inch, such as 144" >&2; exit 2 ;;
    *) screenshot=play-mods-window-${dpi}dpi ;;
esac
./scripts/build.sh
report=build/sample/game-report.txt
rm -f "$report" "build/sample/$screenshot.bmp"
tests/harness/wine-session start build
trap 'tests/harness/wine-session stop build' EXIT
export ZARO_BUILD_DIR="$PWD/build"
scale_key='HKCU\Control Panel\Desktop'
if [ -n "$dpi" ]; then
    # Programs started from now on see this scale.
    tests/harness/wine-run reg add "$scale_key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    trap 'tests/harness/wine-run reg delete "$scale_key" /v LogPixels /f >/dev/null;
          tests/harness/wine-session stop build' EXIT
fi
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    status=0
    env GAME_DOUBLE_REPORT='T:\sample\game-report.txt' \
        tests/harness/wine-run "T:\\sample\\$edition\\launcher-$edition.exe" || status=$?
    echo "launcher exit code: $status"
    [ -f "$report" ] && { echo "the game runtime received:"; cat "$report"; }
    exit $status
fi
status=0
env ZARO_TEST_BUILD_DIR='T:\' ZARO_TEST_SOURCE_DIR=. \
    tests/harness/wine-run build/tests/play_sample_session.exe \
    "$edition" "T:\\sample\\$screenshot.bmp" 'T:\sample\game-report.txt' || status=$?
shot=build/sample/$screenshot
if [ -f "$shot.bmp" ]; then
    convert "$shot.bmp" "$shot.png" && rm "$shot.bmp" && echo "screenshot: $shot.png"
fi
exit $status
