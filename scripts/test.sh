#!/bin/sh
# Builds everything and runs every test under Wine (ctest starts and stops the Wine session).
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
ctest --preset dev "$@"
