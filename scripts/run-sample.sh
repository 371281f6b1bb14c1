#!/bin/sh
# Builds, then runs the launcher's unattended installation check on each edition's sample
# installation under Wine.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
tests/harness/wine-session run build sh -c '
    status=0
    for edition in original-native remastered-native original-lus remastered-lus; do
        if tests/harness/wine-run "T:\\sample\\$edition\\launcher-$edition.exe" --verify-application; then
            echo "$edition: installation verified"
        else
            echo "$edition: check failed" >&2; status=1
        fi
    done
    exit $status'
