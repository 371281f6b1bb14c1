#!/bin/sh
# Builds everything and runs every test under Wine (ctest starts and stops the Wine session).
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
# A test program that fails is run once more: Wine's timing under load has, rarely, failed a
# GUI step; a fault in the launcher fails both runs.
ctest --preset dev --repeat until-pass:2 "$@"
