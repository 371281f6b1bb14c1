#!/bin/sh
# The main job: builds, then plays one session of a sample installation with the game
# runtime double. With a display the Play / Mods window waits for you; without one the
# session runs under Xvfb and the GUI driver presses Play. Either way it prints what the
# game runtime received and saves a screenshot of the window (without a display) to
# build/sample/play-mods-window.png.
# Usage: scripts/run-sample.sh [EDITION]   (original-native by default)
set -eu
cd "$(dirname "$0")/.."
edition=${1:-original-native}
./scripts/build.sh
report=build/sample/game-report.txt
rm -f "$report" build/sample/play-mods-window.bmp
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    status=0
    tests/harness/wine-session run build env GAME_DOUBLE_REPORT='T:\sample\game-report.txt' \
        tests/harness/wine-run "T:\\sample\\$edition\\launcher-$edition.exe" || status=$?
    echo "launcher exit code: $status"
    [ -f "$report" ] && { echo "the game runtime received:"; cat "$report"; }
    exit $status
fi
status=0
tests/harness/wine-session run build env ZARO_TEST_BUILD_DIR='T:\' ZARO_TEST_SOURCE_DIR=. \
    tests/harness/wine-run build/tests/play_sample_session.exe \
    "$edition" 'T:\sample\play-mods-window.bmp' 'T:\sample\game-report.txt' || status=$?
if [ -f build/sample/play-mods-window.bmp ]; then
    convert build/sample/play-mods-window.bmp build/sample/play-mods-window.png &&
        rm build/sample/play-mods-window.bmp &&
        echo "screenshot: build/sample/play-mods-window.png"
fi
exit $status
